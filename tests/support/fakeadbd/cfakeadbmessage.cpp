/*
 * Turns messages into bytes and back, all header words little-endian; take() is called repeatedly
 * on a growing buffer and leaves it untouched until a whole message is there.
 */
#include "tests/support/fakeadbd/cfakeadbmessage.h"

#include <QtEndian>

QByteArray CFakeAdbMessage::encode() const
{
    std::uint32_t check = 0;
    for (const char c : payload) {
        // Summed as unsigned bytes: where char is signed, 0xff would otherwise count as -1 instead
        // of 255.
        check += static_cast<unsigned char>(c);
    }
    QByteArray data(HeaderSize, '\0');
    const std::uint32_t words[6] = {command, arg0, arg1, std::uint32_t(payload.size()), check,
                                    command ^ 0xffffffffu};
    for (int i = 0; i < 6; ++i) {
        qToLittleEndian(words[i], data.data() + 4 * i);
    }
    return data + payload;
}

bool CFakeAdbMessage::take(QByteArray& buffer, CFakeAdbMessage& message, bool& broken)
{
    broken = false;
    if (buffer.size() < HeaderSize) {
        return false;
    }
    std::uint32_t words[6];
    for (int i = 0; i < 6; ++i) {
        words[i] = qFromLittleEndian<std::uint32_t>(buffer.constData() + 4 * i);
    }
    // The server may send up to its own maximum (1 MiB in adb 29) before it learns ours.
    if (words[5] != (words[0] ^ 0xffffffffu) || words[3] > 1024 * 1024) {
        broken = true;
        return false;
    }
    if (buffer.size() < HeaderSize + qsizetype(words[3])) {
        return false;
    }
    message.command = words[0];
    message.arg0 = words[1];
    message.arg1 = words[2];
    message.payload = buffer.mid(HeaderSize, words[3]);
    buffer.remove(0, HeaderSize + words[3]);
    return true;
}
