/*
 * Translates Windows-style paths into paths in the phone's Documents folder, with C:\Data\Diagnova
 * as the root of that folder. map() splits the path into checked names, rebuilds a normal form and
 * then classifies it by its first two names. A refused path returns early with the kind Mapped
 * starts with. Because split() accepts no dot names, a path cannot climb out of the folder after
 * it has been classified.
 */
#include "phonelib/ios/iospaths.h"

#include "platform/native/nativetext.h"

#include <vector>

namespace IosPaths {

namespace {

bool isSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// Folds ASCII letters only, so the comparison does not depend on a locale; other letters have to
// match exactly.
char16_t folded(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool same(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i])) {
            return false;
        }
    }
    return true;
}

// Appends the names of \a path to \a names; false for a name that is refused.
bool split(const std::u16string& path, std::vector<std::u16string>& names)
{
    std::u16string name;
    // Ends the current name. An empty one is skipped, so doubled, leading and trailing separators
    // do no harm.
    const auto finish = [&] {
        if (name.empty()) {
            return true;
        }
        if (name == u"." || name == u"..") {
            return false;
        }
        names.push_back(name);
        name.clear();
        return true;
    };
    for (const char16_t c : path) {
        if (isSeparator(c)) {
            if (!finish()) {
                return false;
            }
            continue;
        }
        // The drive has been taken off already, so a colon here is not part of a valid name.
        if (c == u':' || c < 0x20 || c == 0x7F) {
            return false;
        }
        name += c;
    }
    // The last name has no separator after it and is finished here.
    return finish();
}

// "C:" at the start of \a path: true with \a rest after it.
bool hasDrive(const std::u16string& path, std::u16string& rest, bool& isC)
{
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))) {
        isC = folded(path[0]) == u'c';
        rest = path.substr(2);
        return true;
    }
    return false;
}

} // namespace

// C:\Data\Diagnova\logs\a.xml gives the kind Documents, the afcPath Documents/logs/a.xml and the
// name a.xml.
Mapped map(const std::u16string& devicePath, const std::u16string& currentFolder)
{
    Mapped mapped;
    std::vector<std::u16string> names;
    std::u16string rest;
    bool isC = false;
    if (hasDrive(devicePath, rest, isC)) {
        // "C:x" is relative to the drive's current folder on Windows; a phone has none.
        if (!rest.empty() && !isSeparator(rest[0])) {
            return mapped;
        }
        if (!isC) {
            mapped.kind = Outside;
            return mapped;
        }
    } else {
        std::u16string currentRest;
        bool currentIsC = false;
        // A path without a drive takes the current folder's drive, even when it starts with a
        // separator, so that drive has to be C.
        if (!hasDrive(currentFolder, currentRest, currentIsC) || !currentIsC) {
            mapped.kind = Outside;
            return mapped;
        }
        // A relative or empty path continues the current folder: C:\Data with Diagnova gives the
        // names Data and Diagnova. A path with a leading separator starts at the root.
        if (devicePath.empty() || !isSeparator(devicePath[0])) {
            if (!split(currentRest, names)) {
                return mapped;
            }
        }
        rest = devicePath;
    }
    if (!split(rest, names)) {
        return mapped;
    }
    mapped.normal = u"C:";
    for (const auto& name : names) {
        mapped.normal += u'\\';
        mapped.normal += name;
    }
    // The bare root needs its backslash, since "C:" alone would mean the drive's current folder.
    if (names.empty()) {
        mapped.normal += u'\\';
    }
    mapped.name = names.empty() ? std::u16string() : names.back();
    if (names.size() >= 1 && !same(names[0], u"Data")) {
        mapped.kind = Outside;
        return mapped;
    }
    if (names.size() >= 2 && !same(names[1], u"Diagnova")) {
        mapped.kind = Outside;
        return mapped;
    }
    if (names.size() < 2) {
        mapped.kind = Above;
        return mapped;
    }
    mapped.kind = Documents;
    mapped.afcPath = "Documents";
    // Skips Data and Diagnova, which Documents stands for. The names keep the case they were given
    // in.
    for (std::size_t i = 2; i < names.size(); ++i) {
        mapped.afcPath += '/';
        mapped.afcPath += Platform::toUtf8(names[i]);
    }
    return mapped;
}

// Letter case is ignored in the whole name, the serial number included.
bool isLogName(const std::u16string& name, const std::u16string& serialNumber)
{
    return same(name, u"diagnova_log_" + serialNumber + u".xml");
}

} // namespace IosPaths
