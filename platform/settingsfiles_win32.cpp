// The settings live in the registry on Windows: no file to look at.

#include "platform/settingsfiles.h"

namespace Platform {

std::vector<SettingsFile> settingsFiles(const std::u16string&, const std::u16string&)
{
    return {};
}

} // namespace Platform
