#include "phonelib/androidphone/androidpaths.h"

#include "middleware/provider/providerresults.h"

#include "platform/native/nativetext.h"

#include <vector>

namespace AndroidPaths {

namespace {

char16_t lower(char16_t c)
{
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
    if (full.size() < 2 || full[1] != u':' || lower(full[0]) != u'c') {
        // Only drive C exists on the phone as the program sees it.
        error = (full.size() >= 2 && full[1] == u':') ? ProviderErrorNotFound
                                                      : ProviderErrorPathRefused;
        return false;
    }
    parts.clear();
    std::u16string part;
    for (std::size_t i = 2; i <= full.size(); ++i) {
        const char16_t c = i < full.size() ? full[i] : u'\\';
        if (c == u'\\' || c == u'/') {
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

std::int32_t checkFolder(const std::u16string& folder, const std::u16string& currentFolder,
                         std::u16string& normalFolder)
{
    std::vector<std::u16string> parts;
    std::int32_t error = 0;
    if (!split(folder, currentFolder, parts, error)) {
        return error;
    }
    static const char16_t* const known[] = {u"Data", u"Diagnova"};
    if (parts.size() > 2) {
        return ProviderErrorNotFound;
    }
    normalFolder = u"C:\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!sameName(parts[i], known[i])) {
            return ProviderErrorNotFound;
        }
        normalFolder += (i ? u"\\" : u"") + std::u16string(known[i]);
    }
    return 0;
}

std::int32_t companionFile(const std::u16string& devicePath, const std::u16string& currentFolder,
                           std::string& name)
{
    std::vector<std::u16string> parts;
    std::int32_t error = 0;
    if (!split(devicePath, currentFolder, parts, error)) {
        return error;
    }
    if (parts.size() != 3 || !sameName(parts[0], u"Data") || !sameName(parts[1], u"Diagnova")) {
        return ProviderErrorNotFound;
    }
    name = Platform::toUtf8(parts[2]);
    return 0;
}

std::string logName(const std::u16string& serial)
{
    return "diagnova_log_" + Platform::toUtf8(serial) + ".xml";
}

} // namespace AndroidPaths
