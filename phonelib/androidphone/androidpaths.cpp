/*
 * Translates the program's "C:\..." paths into paths within the companion's folder. checkFolder()
 * and companionFile() both have split() cut the path into its parts, then compare the first two
 * with the fixed folder names and join the rest with "/". They return 0 or a ProviderError code,
 * and their output texts are meaningful only with 0. No phone is asked here, so a result does not
 * say that the file or folder exists.
 */
#include "phonelib/androidphone/androidpaths.h"

#include "middleware/provider/providerresults.h"

#include "platform/native/nativetext.h"

#include <algorithm>
#include <vector>

namespace AndroidPaths {

namespace {

// Folders below the companion's, as deep as a path may go.
constexpr std::size_t MaxDepth = 16;

char16_t lower(char16_t c)
{
    // Folds A to Z only; other letters, such as umlauts, have to match exactly.
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool sameName(const std::u16string& a, const char16_t* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    // Both texts must end together, otherwise "Dat" would match "Data".
    return i == a.size() && !b[i];
}

// The parts of \a path below the drive ("C:\Data\x" -> Data, x), absolute or relative to
// \a current; false with \a error for a path that is none.
bool split(const std::u16string& path, const std::u16string& current,
           std::vector<std::u16string>& parts, std::int32_t& error)
{
    std::u16string full = path;
    const bool absolute = full.size() >= 2 && full[1] == u':';
    if (!absolute) {
        full = current + u"\\" + path;
    }
    // A relative path has got the current folder in front by now. "D:\x" has a drive that does not
    // exist and gives NotFound, while a text still without a drive gives PathRefused.
    if (full.size() < 2 || full[1] != u':' || lower(full[0]) != u'c') {
        // Only drive C exists on the phone as the program sees it.
        error = (full.size() >= 2 && full[1] == u':') ? ProviderErrorNotFound
                                                      : ProviderErrorPathRefused;
        return false;
    }
    parts.clear();
    std::u16string part;
    // Starts behind "C:" and runs one step past the end, where a pretended backslash completes the
    // last part. Empty parts are dropped, so "C:\Data\\x\" gives Data and x.
    for (std::size_t i = 2; i <= full.size(); ++i) {
        const char16_t c = i < full.size() ? full[i] : u'\\';
        if (c == u'\\' || c == u'/') {
            // Refused rather than resolved: a ".." passed on to the phone could lead out of the
            // companion's folder.
            if (part == u"." || part == u"..") {
                error = ProviderErrorPathRefused;
                return false;
            }
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
            continue;
        }
        if (c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|') {
            error = ProviderErrorPathRefused;
            return false;
        }
        part += c;
    }
    return true;
}

} // namespace

// The parts below the companion's folder, joined by "/", when \a parts lie inside it.
static bool companionPath(const std::vector<std::u16string>& parts, std::string& path)
{
    // With exactly these two parts the result is true and path is empty, meaning the companion's
    // folder itself.
    if (parts.size() < 2 || !sameName(parts[0], u"Data") || !sameName(parts[1], u"Diagnova")) {
        return false;
    }
    path.clear();
    for (std::size_t i = 2; i < parts.size(); ++i) {
        path += (i > 2 ? "/" : "") + Platform::toUtf8(parts[i]);
    }
    return true;
}

std::int32_t checkFolder(const std::u16string& folder, const std::u16string& currentFolder,
                         std::u16string& normalFolder, std::string& inside)
{
    std::vector<std::u16string> parts;
    std::int32_t error = 0;
    if (!split(folder, currentFolder, parts, error)) {
        return error;
    }
    // Two fixed folders and up to 16 below them, so at most 18 parts.
    if (parts.size() > 2 + MaxDepth) {
        return ProviderErrorNotFound;
    }
    static const char16_t* const known[] = {u"Data", u"Diagnova"};
    normalFolder = u"C:";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i < 2 && !sameName(parts[i], known[i])) {
            return ProviderErrorNotFound;
        }
        // The fixed folders get their own spelling and deeper ones keep the caller's:
        // "c:/data/DIAGNOVA/Logs" becomes "C:\Data\Diagnova\Logs".
        normalFolder += u"\\" + (i < 2 ? std::u16string(known[i]) : parts[i]);
    }
    // The drive alone needs its backslash: "C:\" is the root, while "C:" would name no folder.
    if (parts.empty()) {
        normalFolder += u"\\";
    }
    inside.clear();
    if (parts.size() > 2) {
        companionPath(parts, inside);
    }
    return 0;
}

std::int32_t companionFile(const std::u16string& devicePath, const std::u16string& currentFolder,
                           std::string& path)
{
    std::vector<std::u16string> parts;
    std::int32_t error = 0;
    if (!split(devicePath, currentFolder, parts, error)) {
        return error;
    }
    // A file has at least one part below the two folders. Its name may come on top of the 16
    // folder levels, which makes 19 parts at most.
    if (parts.size() < 3 || parts.size() > 2 + MaxDepth + 1 || !companionPath(parts, path)) {
        return ProviderErrorNotFound;
    }
    return 0;
}

std::vector<std::string> parts(const std::string& path)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash find() gives npos, which min() turns into the end of the text.
        // The start then moves past the end and stops the loop. "a//b/" gives a and b, and an
        // empty path gives no parts.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            result.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

std::string logName(const std::u16string& serial)
{
    return "diagnova_log_" + Platform::toUtf8(serial) + ".xml";
}

} // namespace AndroidPaths
