// On Linux the arguments are the bytes the program was started with.

#include "platform/arguments.h"
#include "platform/native/nativetext.h"

namespace Platform {

std::vector<std::u16string> programArguments(int argc, char* argv[])
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i] ? fileNameText(argv[i]) : std::u16string());
    return arguments;
}

} // namespace Platform
