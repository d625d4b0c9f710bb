/*
 * Prints one line to stderr; a null message gives an empty line.
 */
#include "platform/native/nativedebug.h"

#include <cstdio>

namespace Platform {

void writeNativeDebugMessage(const char* message)
{
    std::fprintf(stderr, "%s\n", message ? message : "");
}

} // namespace Platform
