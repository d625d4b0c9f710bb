#pragma once

namespace Platform {

/** Writes \a message as one line to the debugging output of the system (the debugger's output
 *  on Windows, the standard error stream elsewhere); for code that has no Qt. */
void writeNativeDebugMessage(const char* message);

} // namespace Platform
