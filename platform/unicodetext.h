#pragma once

#include <string_view>

namespace Platform {

/** Compares two texts without regard to letter case, the way registry names compare: the
 *  letters of ASCII and Latin-1 fold, everything else compares as is. */
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);

} // namespace Platform
