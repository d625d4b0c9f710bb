#pragma once

#include <QByteArray>

#include <cstdint>

/** One message of adb's transport protocol between the adb server and a phone: a 24-byte
 *  header (command, two arguments, payload length and checksum, the command's complement)
 *  and the payload. */
class CFakeAdbMessage
{
public:
    enum Command : std::uint32_t
    {
        Connect = 0x4e584e43, // CNXN
        Auth = 0x48545541,    // AUTH
        Open = 0x4e45504f,    // OPEN
        Okay = 0x59414b4f,    // OKAY
        Close = 0x45534c43,   // CLSE
        Write = 0x45545257    // WRTE
    };
    enum AuthType : std::uint32_t
    {
        AuthToken = 1,
        AuthSignature = 2,
        AuthPublicKey = 3
    };
    /** The protocol version that leaves out payload checksums, and the payload we accept. */
    static constexpr std::uint32_t Version = 0x01000001;
    static constexpr std::uint32_t MaxPayload = 256 * 1024;
    static constexpr int HeaderSize = 24;

    std::uint32_t command = 0;
    std::uint32_t arg0 = 0;
    std::uint32_t arg1 = 0;
    QByteArray payload;

    QByteArray encode() const;
    /** Takes one whole message from the front of \a buffer; false while it is incomplete, and
     *  with \a broken set when the header is not one (the connection is then dropped). */
    static bool take(QByteArray& buffer, CFakeAdbMessage& message, bool& broken);
};
