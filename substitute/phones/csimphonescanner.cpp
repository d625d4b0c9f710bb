/*
 * Turns the sub-folders of a phones folder into parsed phones, and works out where that folder
 * lies. A scan first gathers the candidate folders, then reads and parses their descriptions in
 * path order, so the first holder of a serial number or device ID wins and later ones are skipped.
 * Skipped folders go through report, which compares the reason and the file's text with what
 * m_reported holds for that folder. The map lives from one scan to the next, so repeated messages
 * are held back only when the same scanner object is used again.
 */
#include "substitute/phones/csimphonescanner.h"

#include "middleware/provider/providertext.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <system_error>

namespace {

// An unset and an empty variable both give an empty path, which lets callers fall back with one
// test. The wide call on Windows keeps characters outside the code page; the name is widened char
// by char, so it must be ASCII.
std::filesystem::path environmentPath(const char* name)
{
#if defined(_WIN32)
    std::wstring wideName(name, name + std::char_traits<char>::length(name));
    if (const wchar_t* value = _wgetenv(wideName.c_str()); value && *value) {
        return std::filesystem::path(value);
    }
#else
    if (const char* value = std::getenv(name); value && *value) {
        return std::filesystem::path(value);
    }
#endif
    return std::filesystem::path();
}

} // namespace

std::vector<CSimPhone> CSimPhoneScanner::scan(const std::filesystem::path& phonesFolder)
{
    std::vector<CSimPhone> phones;
    std::error_code error;
    // Directory order is unspecified; the sorted set makes the winner among duplicates the same on
    // every scan.
    std::set<std::filesystem::path> folders;
    m_folders.clear();
    // A missing or unreadable phones folder ends the loop at once and simply gives no phones.
    for (std::filesystem::directory_iterator it(phonesFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().u8string();
        if (name.empty() || name[0] == '.' || !it->is_directory(error)) {
            continue;
        }
        m_folders.push_back(it->path());
        if (std::filesystem::is_regular_file(it->path() / CSimPhone::descriptionFileName(),
                                             error)) {
            folders.insert(it->path());
        }
    }

    std::set<std::u16string> serials;
    std::set<std::uint32_t> deviceIds;
    std::map<std::string, std::string> stillReported;
    for (const auto& folder : folders) {
        const std::string name = folder.filename().u8string();
        std::string text;
        if (!CSimPhone::readDescriptionFile(folder, text)) {
            report(name, "", "the description file cannot be read or is too large");
        } else {
            CSimPhone phone;
            std::string why;
            bool usable = phone.parse(text, why);
            if (usable && serials.count(phone.serialNumber())) {
                usable = false;
                why = "another phone has the same serial number";
            }
            for (const auto& connection : phone.connections()) {
                // With device ID 7 in folders a and b, a is accepted and b is skipped. IDs
                // repeated within one phone are not compared here, because its own are added only
                // after this loop.
                if (usable && deviceIds.count(connection.deviceId)) {
                    usable = false;
                    why = "device ID " + std::to_string(connection.deviceId) +
                          " is used by another phone";
                }
            }
            if (usable) {
                // Only an accepted phone claims its serial number and IDs, so a skipped one never
                // blocks a later folder.
                serials.insert(phone.serialNumber());
                for (const auto& connection : phone.connections()) {
                    deviceIds.insert(connection.deviceId);
                }
                phone.setFolder(folder);
                phones.push_back(phone);
                m_reported.erase(name);
                continue;
            }
            report(name, text, why);
        }
        // report has just made sure that this entry exists. Only folders skipped in this scan are
        // carried over.
        stillReported[name] = m_reported[name];
    }
    // A folder that went away may be reported again when it comes back damaged.
    m_reported.swap(stillReported);
    return phones;
}

void CSimPhoneScanner::report(const std::string& folderName, const std::string& text,
                              const std::string& why)
{
    // The text is part of the key, so an edit that leaves the same fault in place is reported
    // again.
    const std::string key = why + '\n' + text;
    auto known = m_reported.find(folderName);
    if (known != m_reported.end() && known->second == key) {
        return;
    }
    m_reported[folderName] = key;
    std::fprintf(stderr, "diagnova-sim: skipped phone folder \"%s\": %s\n",
                 ProviderText::printable(folderName).c_str(), ProviderText::printable(why).c_str());
    std::fflush(stderr);
}

std::filesystem::path CSimPhoneScanner::phonesFolder()
{
    std::filesystem::path folder = environmentPath("DIAGNOVA_SIM_PHONES");
    if (!folder.empty()) {
        return folder;
    }
#if defined(_WIN32)
    folder = environmentPath("LOCALAPPDATA");
    return folder.empty() ? std::filesystem::path() : folder / "DiagnovaSim" / "phones";
#else
    folder = environmentPath("XDG_DATA_HOME");
    if (folder.empty()) {
        const std::filesystem::path home = environmentPath("HOME");
        if (home.empty()) {
            return std::filesystem::path();
        }
        folder = home / ".local" / "share";
    }
    return folder / "diagnova-sim" / "phones";
#endif
}
