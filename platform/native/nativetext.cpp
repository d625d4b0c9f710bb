/*
 * Converts between UTF-8 and UTF-16 one character at a time, replacing what is malformed instead
 * of failing. Both readers of bytes, fromUtf8 and fileNameText, decode through readUtf8 and differ
 * only in what they write for a byte it rejects. fileNameText hides such a byte in an unpaired low
 * surrogate, and fileNameBytes turns it back into the byte, so a name must go back through
 * fileNameBytes and not toUtf8, which would write U+FFFD there.
 */
#include "platform/native/nativetext.h"

#include <cstdint>

namespace Platform {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Writes the shortest form, six bits to each continuation byte: U+20AC becomes E2 82 AC. It does
// not check for surrogates, so callers must pass Replacement in place of an unpaired one.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Above U+FFFF the 20 bits left after subtracting 0x10000 are split ten and ten: U+1F600 leaves
// 0xF600, giving D83D and DE00.
void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

} // namespace

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The bound on i + 1 comes before the reads of the next unit, so a high surrogate at the
        // very end falls through to the replacement branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low surrogate is already used; without this step it would be read again as an
            // unpaired one.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, Replacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

namespace {

/** The length of the well-formed UTF-8 sequence at \a i and its character; 0 when the bytes
 *  there are no character (a stray byte, a cut sequence, an overlong form, a surrogate or a
 *  value past U+10FFFF). */
int readUtf8(std::string_view text, std::size_t i, char32_t& c)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // C0 and C1 could only start overlong two-byte forms, so they are refused here, and the range
    // check after the loop needs no case for length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // Keeps the loop below from reading past the end when the text stops inside a sequence.
    if (i + length > text.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Judged on the finished value: E0 80 80 decodes to 0, an overlong form, and ED A0 80 to the
    // surrogate U+D800. On failure c may hold a partial value, so callers go by the length alone.
    if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || c > 0x10FFFF ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// The block of unpaired low surrogates that carries the bytes of malformed names.
constexpr char16_t EscapedByte = 0xDC00;

} // namespace

std::u16string fromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const int length = readUtf8(text, i, c);
        if (length > 0) {
            appendUtf16(out, c);
            i += length;
        } else {
            appendUtf16(out, Replacement);
            // Only one byte is skipped, so decoding resumes at the next possible lead byte. ED A0
            // 80 therefore gives three U+FFFD, one for each byte.
            ++i;
        }
    }
    return out;
}

std::u16string fileNameText(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t c = 0;
        const int length = readUtf8(bytes, i, c);
        if (length > 0) {
            appendUtf16(out, c);
            i += length;
        } else {
            // Only bytes from 0x80 up are ever malformed, so the escape is U+DC80 to U+DCFF.
            out += static_cast<char16_t>(EscapedByte + static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
    return out;
}

std::string fileNameBytes(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Pairs must be tested before escapes, since the low half of a real pair may lie in U+DC80
        // to U+DCFF. fileNameText never writes an unpaired high surrogate, so an escape it wrote
        // cannot be taken for the second half of a pair.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= EscapedByte + 0x80 && unit <= EscapedByte + 0xFF) {
            out += static_cast<char>(unit - EscapedByte);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, Replacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string fromWide(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace Platform
