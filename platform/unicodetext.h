#pragma once

#include <string>
#include <string_view>

namespace Platform {

/** UTF-8 to UTF-16 for the plain C++ parts of the platform layer; a damaged sequence becomes
 *  U+FFFD. */
std::u16string utf8ToUtf16(std::string_view text);

/** UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. */
std::string utf16ToUtf8(std::u16string_view text);

/** Compares two texts without regard to letter case, the way registry names compare: the
 *  letters of ASCII and Latin-1 fold, everything else compares as is. */
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);

} // namespace Platform
