#pragma once

#include <string>
#include <vector>

namespace Platform {

/** One file the settings store reads. */
struct SettingsFile
{
    std::u16string path;
    /** The user's own settings, which the store also writes (and locks beside it). */
    bool perUser = false;
};

/** The files the framework's settings store (QSettings in its native format) reads for the
 *  organisation and application given, the user's first, the system's after them; empty where
 *  the settings live elsewhere (the registry on Windows). They are looked at before anything
 *  reads the settings, since the store opens them without any check. One realisation per
 *  system: settingsfiles_linux.cpp, settingsfiles_win32.cpp. */
std::vector<SettingsFile> settingsFiles(const std::u16string& organisation,
                                        const std::u16string& application);

} // namespace Platform
