#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** Where the program's phone paths lie on an Android phone. The companion application keeps
 *  its log in the phone's shared Documents/Diagnova folder; the program asks for it as
 *  "C:\Data\Diagnova\diagnova_log_<serial>.xml", the serial as the phone reports it. So the
 *  folders C:\, C:\Data and C:\Data\Diagnova exist on every Android phone, the files and
 *  folders below C:\Data\Diagnova are those below Documents/Diagnova, and nothing else is
 *  reachable. Inside the companion's folder a path is given as its parts joined by "/"
 *  ("deep/er/file.txt"), at most 16 deep. */
namespace AndroidPaths {

/** The companion's folder below the phone's shared storage. */
inline constexpr char CompanionFolder[] = "Documents/Diagnova";

/** The normal form of \a folder (absolute, or relative to \a currentFolder) in
 *  \a normalFolder, or a ProviderError code: NotFound for a folder outside the companion's,
 *  PathRefused for a path with "..", "." or characters a phone path cannot hold. A folder below
 *  the companion's gives its path there in \a inside (empty for C:\, C:\Data and
 *  C:\Data\Diagnova, which always exist): the caller asks the phone whether it exists. */
std::int32_t checkFolder(const std::u16string& folder, const std::u16string& currentFolder,
                         std::u16string& normalFolder, std::string& inside);

/** The path within the companion's folder of the phone file \a devicePath (absolute, or
 *  relative to \a currentFolder), or a ProviderError code as checkFolder() gives it. */
std::int32_t companionFile(const std::u16string& devicePath, const std::u16string& currentFolder,
                           std::string& path);

/** The parts of a path within the companion's folder ("deep/er/file.txt"). */
std::vector<std::string> parts(const std::string& path);

/** The companion log's name for a phone with the serial number \a serial. */
std::string logName(const std::u16string& serial);

} // namespace AndroidPaths
