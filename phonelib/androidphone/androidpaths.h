#pragma once

#include <cstdint>
#include <string>

/** Where the program's phone paths lie on an Android phone. The companion application keeps
 *  its log in the phone's shared Documents/Diagnova folder; the program asks for it as
 *  "C:\Data\Diagnova\diagnova_log_<serial>.xml", the serial as the phone reports it. So the
 *  folders C:\, C:\Data and C:\Data\Diagnova exist on every Android phone, the files of
 *  C:\Data\Diagnova are those of Documents/Diagnova, and nothing else is reachable. */
namespace AndroidPaths {

/** The companion's folder below the phone's shared storage. */
inline constexpr char CompanionFolder[] = "Documents/Diagnova";

/** The normal form of \a folder (absolute, or relative to \a currentFolder) in
 *  \a normalFolder, or a ProviderError code: NotFound for any other folder, PathRefused for a
 *  path with "..", "." or characters a phone path cannot hold. */
std::int32_t checkFolder(const std::u16string& folder, const std::u16string& currentFolder,
                         std::u16string& normalFolder);

/** The name within the companion's folder of the phone file \a devicePath (absolute, or
 *  relative to \a currentFolder), or a ProviderError code as checkFolder() gives it. */
std::int32_t companionFile(const std::u16string& devicePath, const std::u16string& currentFolder,
                           std::string& name);

/** The companion log's name for a phone with the serial number \a serial. */
std::string logName(const std::u16string& serial);

} // namespace AndroidPaths
