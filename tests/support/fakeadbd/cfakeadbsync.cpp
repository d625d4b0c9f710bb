/*
 * Plays the phone's end of the sync protocol over a byte stream that may be cut anywhere.
 * received() collects bytes, takes whole packets off the front and hands them to request(), or to
 * sendBlock() while m_sending holds a file. beginSend() enters that second state, and DONE or an
 * unknown id leaves it. The answers to all packets of one call are joined into a single reply,
 * until one of them ends the stream.
 */
#include "tests/support/fakeadbd/cfakeadbsync.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Largest payload receive() puts into one DATA packet; received() allows 1024 bytes more before it
// refuses a packet.
constexpr std::uint32_t MaxBlock = 64 * 1024;

std::uint32_t word(const QByteArray& data, int at)
{
    return qFromLittleEndian<std::uint32_t>(data.constData() + at);
}

} // namespace

CFakeAdbSync::CFakeAdbSync(const CFakeAdbPhone& phone) : m_phone(phone) {}

// Builds the header of four id bytes and a little-endian number, then the payload. The number is
// not checked against the payload, which lets "badblock" announce more than it sends; other
// callers must pass the right length themselves.
QByteArray CFakeAdbSync::packet(const char* id, std::uint32_t value, const QByteArray& payload)
{
    QByteArray data(id, 4);
    char bytes[4];
    qToLittleEndian(value, bytes);
    data.append(bytes, 4);
    return data + payload;
}

CFakeAdbService::Reply CFakeAdbSync::received(const QByteArray& data)
{
    m_buffer += data;
    Reply reply;
    // Eight bytes are a whole header; with fewer, the length cannot be read yet and the bytes wait
    // for the next call.
    while (m_buffer.size() >= 8) {
        const QByteArray id = m_buffer.left(4);
        const std::uint32_t length = word(m_buffer, 4);
        // DONE of a SEND carries a time, not a length.
        const bool hasPayload = !(m_sending && id == "DONE") && id != "QUIT";
        // Checked before the payload is waited for, since otherwise a huge length would keep the
        // buffer growing.
        if (hasPayload && length > MaxBlock + 1024) {
            return {packet("FAIL", 9, "too large"), CloseStream};
        }
        // A DATA packet with length 5 takes 13 bytes; a DONE that ends a SEND takes 8, whatever
        // its number is.
        const qsizetype size = 8 + (hasPayload ? qsizetype(length) : 0);
        if (m_buffer.size() < size) {
            break;
        }
        const QByteArray payload = m_buffer.mid(8, size - 8);
        // The packet goes before it is handled, so the next round starts at the following header,
        // perhaps already in the other state.
        m_buffer.remove(0, size);
        Reply next = m_sending ? sendBlock(id, length, payload) : request(id, payload);
        reply.data += next.data;
        if (next.end != KeepOpen) {
            reply.end = next.end;
            return reply;
        }
    }
    return reply;
}

CFakeAdbService::Reply CFakeAdbSync::request(const QByteArray& id, const QByteArray& payload)
{
    if (id == "STAT") {
        return stat(payload);
    }
    if (id == "RECV") {
        return receive(payload);
    }
    if (id == "SEND") {
        return beginSend(payload);
    }
    if (id == "QUIT") {
        return {QByteArray(), CloseStream};
    }
    return {packet("FAIL", 15, "unknown request"), CloseStream};
}

CFakeAdbService::Reply CFakeAdbSync::stat(const QByteArray& path)
{
    if (m_phone.fault(QStringLiteral("stat")) == QLatin1String("badid")) {
        // As long as a real STAT answer, 16 bytes, so only the id differs.
        return {packet("DENT", 0, QByteArray(8, '\0'))};
    }
    const QFileInfo info(m_phone.hostPath(path));
    // Mode, size and time, four bytes each. They stay zero for a missing file, which is how this
    // protocol says that it does not exist.
    QByteArray words(12, '\0');
    if (!m_phone.hostPath(path).isEmpty() && info.exists()) {
        const std::uint32_t mode = info.isDir() ? 040755 : 0100644;
        qToLittleEndian(mode, words.data());
        qToLittleEndian(std::uint32_t(info.size()), words.data() + 4);
        qToLittleEndian(std::uint32_t(info.lastModified().toSecsSinceEpoch()), words.data() + 8);
    }
    return {QByteArray("STAT", 4) + words};
}

CFakeAdbService::Reply CFakeAdbSync::receive(const QByteArray& path)
{
    const QStringList fault = m_phone.fault(QStringLiteral("pull")).split(QLatin1Char(' '));
    if (fault.value(0) == QLatin1String("fail")) {
        const QByteArray reason = "open failed: Permission denied";
        // The stream stays open after this FAIL, so the server may send another request.
        return {packet("FAIL", std::uint32_t(reason.size()), reason)};
    }
    QFile file(m_phone.hostPath(path));
    if (m_phone.hostPath(path).isEmpty() || !file.open(QIODevice::ReadOnly)) {
        const QByteArray reason = "open failed: No such file or directory";
        return {packet("FAIL", std::uint32_t(reason.size()), reason)};
    }
    const QByteArray content = file.readAll();
    if (fault.value(0) == QLatin1String("badblock")) {
        // The header announces 0x7fffffff bytes, at most 16 follow, and then the stream falls
        // silent.
        return {packet("DATA", 0x7fffffff, content.left(16)), Stall};
    }
    Reply reply;
    // -1 means no early end; 0 is a real limit, which sends no data at all.
    qsizetype stopAt = -1;
    if (fault.value(0) == QLatin1String("stop")) {
        stopAt = fault.value(1).toLongLong();
    } else if (fault.value(0) == QLatin1String("stall")) {
        stopAt = qMin<qsizetype>(content.size(), MaxBlock);
    }
    for (qsizetype at = 0; at < content.size(); at += MaxBlock) {
        QByteArray block = content.mid(at, MaxBlock);
        // With "stop 1000" and a file of 3000 bytes, the first block is cut to 1000 and the
        // connection drops. With "stall" and 100000 bytes, the first 65536 go out whole and the
        // second block is cut to nothing.
        if (stopAt >= 0 && at + block.size() > stopAt) {
            block.truncate(qMax<qsizetype>(0, stopAt - at));
            if (!block.isEmpty()) {
                reply.data += packet("DATA", std::uint32_t(block.size()), block);
            }
            reply.end = fault.value(0) == QLatin1String("stall") ? Stall : DropConnection;
            return reply;
        }
        reply.data += packet("DATA", std::uint32_t(block.size()), block);
    }
    // Reached when the limit is not below the file's size: all the data is out, but DONE is held
    // back.
    if (stopAt >= 0) {
        reply.end = fault.value(0) == QLatin1String("stall") ? Stall : DropConnection;
        return reply;
    }
    reply.data += packet("DONE", 0);
    return reply;
}

CFakeAdbService::Reply CFakeAdbSync::beginSend(const QByteArray& target)
{
    // The mode follows the last comma, so a path may hold commas itself: "/sdcard/a,b.txt,33188"
    // is the file "/sdcard/a,b.txt". The mode is not used.
    const qsizetype comma = target.lastIndexOf(',');
    const QString host = m_phone.hostPath(comma < 0 ? target : target.left(comma));
    m_sendFails = host.isEmpty() || m_phone.fault(QStringLiteral("push")) == QLatin1String("fail");
    if (!host.isEmpty()) {
        QDir().mkpath(QFileInfo(host).path());
    }
    // Set even when the SEND is bound to fail: a non-null m_sending is what makes received() treat
    // the coming packets as DATA and DONE. The failure is reported at DONE.
    m_sending = std::make_unique<QFile>(host);
    if (!m_sendFails && !m_sending->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_sendFails = true;
    }
    return Reply();
}

CFakeAdbService::Reply CFakeAdbSync::sendBlock(const QByteArray& id, std::uint32_t,
                                              const QByteArray& payload)
{
    if (id == "DATA") {
        if (!m_sendFails) {
            m_sending->write(payload);
        }
        return Reply();
    }
    if (id != "DONE") {
        m_sending.reset();
        return {packet("FAIL", 15, "unknown request"), CloseStream};
    }
    // Closed before OKAY is built, so buffered bytes are on their way to the file before the
    // server hears of success.
    m_sending->close();
    m_sending.reset();
    if (m_sendFails) {
        const QByteArray reason = "couldn't create file: Read-only file system";
        return {packet("FAIL", std::uint32_t(reason.size()), reason)};
    }
    return {packet("OKAY", 0)};
}
