#pragma once

#include <string>
#include <string_view>

namespace Platform {

/** UTF-8 form of UTF-16 text; unpaired surrogates become U+FFFD. */
std::string toUtf8(std::u16string_view text);

/** UTF-16 form of UTF-8 text; malformed bytes become U+FFFD. */
std::u16string fromUtf8(std::string_view text);

/** A file name's bytes (a Linux name, which need not be UTF-8) as text that keeps every one of
 *  them: well-formed UTF-8 reads as its characters, as fromUtf8 reads it, and each byte of a
 *  malformed sequence (0x80 to 0xFF) becomes the unpaired surrogate U+DC00 + byte, so that
 *  fileNameBytes gives the same bytes back. */
std::u16string fileNameText(std::string_view bytes);

/** The bytes of a name that fileNameText made: UTF-8, with each of U+DC80 to U+DCFF standing
 *  alone as its byte; any other unpaired surrogate becomes U+FFFD. */
std::string fileNameBytes(std::u16string_view text);

/** The zero-terminated UTF-16 string \a text as a std::u16string; empty for null. */
std::u16string fromWide(const char16_t* text);

} // namespace Platform
