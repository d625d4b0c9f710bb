// On Windows the narrow arguments hold the text in the ANSI code page, which loses what it
// cannot spell; the wide command line holds every name.

#include "platform/arguments.h"
#include "platform/native/nativetext.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

namespace Platform {

std::vector<std::u16string> programArguments(int argc, char* argv[])
{
    std::vector<std::u16string> arguments;
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments.emplace_back(reinterpret_cast<const char16_t*>(wide[i]));
        ::LocalFree(wide);
        return arguments;
    }
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i] ? fromUtf8(argv[i]) : std::u16string());
    return arguments;
}

} // namespace Platform
