#pragma once

#include <string>

namespace Platform {

/** The settings file that stands in for the registry on Linux: the file the environment
 *  variable DIAGNOVA_REGISTRY_FILE names, else /etc/diagnova/registry.ini. It may not exist.
 *  Linux only. */
std::string registryStandInPath();

} // namespace Platform
