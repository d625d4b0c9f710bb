#pragma once

#include "substitute/phones/csimphone.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

/** Reads the phones folder: every sub-folder whose name does not start with '.' and that holds
 *  a description file is a plugged phone. A damaged description, a second phone with the same
 *  serial number and a device ID that another phone already uses are skipped with a message on
 *  stderr, once for each content of the file; the other phones still appear. */
class CSimPhoneScanner
{
public:
    /** The phones in the folder, ordered by folder name. */
    std::vector<CSimPhone> scan(const std::filesystem::path& phonesFolder);
    /** Every folder the last scan looked at (not starting with '.'), a phone or not. */
    const std::vector<std::filesystem::path>& folders() const { return m_folders; }

    /** The phones folder: DIAGNOVA_SIM_PHONES, else a folder of the user's data folder
     *  (~/.local/share/diagnova-sim/phones, %LOCALAPPDATA%\DiagnovaSim\phones). */
    static std::filesystem::path phonesFolder();

private:
    void report(const std::string& folderName, const std::string& text, const std::string& why);

    // What was reported last for each folder, so a damaged file is named once, not every scan.
    std::map<std::string, std::string> m_reported;
    std::vector<std::filesystem::path> m_folders;
};
