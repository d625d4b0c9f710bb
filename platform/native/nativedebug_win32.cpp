/*
 * Sends the text, then its line end; null counts as empty text.
 */
#include "platform/native/nativedebug.h"

#include <windows.h>

namespace Platform {

void writeNativeDebugMessage(const char* message)
{
    OutputDebugStringA(message ? message : "");
    OutputDebugStringA("\n");
}

} // namespace Platform
