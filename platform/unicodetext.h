#pragma once

#include <string>
#include <string_view>

namespace Platform {

/** Compares two texts without regard to letter case, the way registry names compare: the
 *  letters of ASCII and Latin-1 fold, everything else compares as is. */
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);

/** \a text with its letters folded the way equalsIgnoringCase compares them, for keys of
 *  names that compare without regard to case. */
std::u16string foldedCase(std::u16string_view text);

} // namespace Platform
