/*
 * Makes text from outside fit to quote in a message, in one pass from front to back. printable()
 * copies visible ASCII as it is, lets sequenceLength() accept or reject a sequence that starts at
 * 0x80 or above, and hands the remaining bytes to escape(). No state is kept between calls.
 */
#include "middleware/provider/providertext.h"

#include <cstdio>

namespace ProviderText {

namespace {

void escape(std::string& out, unsigned char byte)
{
    // Room for the backslash, the x, two hex digits and the closing null.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
}

// Length of the well-formed UTF-8 sequence at the start of \a text, or 0.
std::size_t sequenceLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned long least = 0;
    unsigned long code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Some well-formed sequences are refused too: C2 9B decodes to 0x9B, a control character, so
    // printable() writes \xC2\x9B. Comparing with least refuses overlong forms, such as E0 80 80,
    // which decodes to 0.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1 = code >= 0x80 && code <= 0x9F;
    return (code < least || code > 0x10FFFF || surrogate || c1) ? 0 : length;
}

} // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += char(byte);
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = byte >= 0x80 ? sequenceLength(text) : 0;
        if (length) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        } else {
            // Only one byte is dropped, so a valid sequence right after a stray byte is still
            // recognised.
            escape(out, byte);
            text.remove_prefix(1);
        }
    }
    return out;
}

} // namespace ProviderText
