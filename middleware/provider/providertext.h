#pragma once

#include <string>
#include <string_view>

namespace ProviderText {

/** \a text (UTF-8 from outside: folder names, lines of a description file, device records) as
 *  a message may quote it: control characters (C0, DEL, C1) and bytes that are no UTF-8
 *  appear as \xNN, so nothing quoted can steer the terminal. */
std::string printable(std::string_view text);

} // namespace ProviderText
