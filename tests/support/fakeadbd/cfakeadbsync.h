#pragma once

#include "tests/support/fakeadbd/cfakeadbservice.h"

#include <QFile>

#include <memory>

/** The phone's side of adb's file transfer protocol: STAT (version 1), RECV, SEND with its DATA
 *  blocks and DONE, QUIT. Faults of the phone folder: "stat = badid" answers STAT with another
 *  id; "pull = fail", "stop N" (the phone goes after N bytes), "stall" (silent after the first
 *  block), "badblock" (a block longer than the protocol allows); "push = fail". */
class CFakeAdbSync : public CFakeAdbService
{
public:
    explicit CFakeAdbSync(const CFakeAdbPhone& phone);

    Reply opened() override { return Reply(); }
    Reply received(const QByteArray& data) override;

private:
    Reply request(const QByteArray& id, const QByteArray& payload);
    Reply stat(const QByteArray& path);
    Reply receive(const QByteArray& path);
    Reply beginSend(const QByteArray& target);
    Reply sendBlock(const QByteArray& id, std::uint32_t length, const QByteArray& payload);
    static QByteArray packet(const char* id, std::uint32_t value, const QByteArray& payload = {});

    const CFakeAdbPhone& m_phone;
    QByteArray m_buffer;
    std::unique_ptr<QFile> m_sending; // the file of a SEND in progress
    bool m_sendFails = false;
};
