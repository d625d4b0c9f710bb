#pragma once

#include "tests/support/fakeadbd/cfakeadbservice.h"

#include <QByteArrayList>

/** The phone's shell without adb's shell protocol: runs one command and closes, its output
 *  standing for both standard output and error. Knows getprop, dumpsys battery, df, pm install
 *  and rm -f; anything else is "not found", as the phone's shell says it. */
class CFakeAdbShell : public CFakeAdbService
{
public:
    CFakeAdbShell(const QByteArray& command, const CFakeAdbPhone& phone);

    Reply opened() override;
    Reply received(const QByteArray&) override { return Reply(); }

    /** The words of \a command, single quotes taken away. */
    static QByteArrayList words(const QByteArray& command);

private:
    Reply getprop(const QByteArrayList& arguments);
    Reply install(const QByteArrayList& arguments);
    Reply remove(const QByteArrayList& arguments);
    /** The reply of the fault set for \a what; false when none is set. */
    bool playFault(const QString& what, Reply& reply) const;

    QByteArray m_command;
    const CFakeAdbPhone& m_phone;
};
