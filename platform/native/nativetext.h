#pragma once

#include <string>
#include <string_view>

namespace Platform {

/** UTF-8 form of UTF-16 text; unpaired surrogates become U+FFFD. */
std::string toUtf8(std::u16string_view text);

/** UTF-16 form of UTF-8 text; malformed bytes become U+FFFD. */
std::u16string fromUtf8(std::string_view text);

/** The zero-terminated UTF-16 string \a text as a std::u16string; empty for null. */
std::u16string fromWide(const char16_t* text);

} // namespace Platform
