#pragma once

#include "tests/support/fakeadbd/cfakeadbphone.h"

#include <QByteArray>

#include <memory>

/** One service stream the adb server opened on a fake phone ("shell:...", "sync:"). It turns
 *  what the server writes into what the phone answers, and says how the stream goes on once
 *  the answer is out: stays open, closes, stalls (keeps silent for ever) or loses the whole
 *  connection (the phone goes away). */
class CFakeAdbService
{
public:
    enum End
    {
        KeepOpen,
        CloseStream,
        Stall,
        DropConnection
    };
    struct Reply
    {
        QByteArray data;
        End end = KeepOpen;
    };

    virtual ~CFakeAdbService() = default;
    /** The answer when the stream opens. */
    virtual Reply opened() = 0;
    /** The answer to more bytes from the server. */
    virtual Reply received(const QByteArray& data) = 0;

    /** The service \a name on \a phone; null for a service the fake does not offer. */
    static std::unique_ptr<CFakeAdbService> create(const QByteArray& name,
                                                   const CFakeAdbPhone& phone);
};
