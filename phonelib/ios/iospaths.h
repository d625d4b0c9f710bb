#pragma once

#include <string>

/** Where the program's phone paths lead on an iPhone. The companion application's log folder
 *  "C:\Data\Diagnova" is its Documents folder, reached through house_arrest; "C:\" and
 *  "C:\Data" stand above it. Nothing else of an iPhone is reachable. Names compare without
 *  regard to letter case up to the Documents folder; below it they are the phone's own. */
namespace IosPaths {

enum Kind
{
    /** "." or "..", a colon or a control character in a name: never looked up. */
    Refused,
    /** A path an iPhone does not have. */
    Outside,
    /** "C:\", "C:\Data": folders that stand above the log folder. */
    Above,
    /** The log folder or a path below it; afcPath is its path in the Documents folder. */
    Documents
};

struct Mapped
{
    Kind kind = Refused;
    std::string afcPath;   // "Documents" or "Documents/a/b.xml" (UTF-8)
    std::u16string normal; // "C:\Data\Diagnova\a\b.xml"
    std::u16string name;   // the last name of the path
};

/** \a devicePath, absolute ("C:\a"), rooted ("\a") or relative to \a currentFolder. */
Mapped map(const std::u16string& devicePath, const std::u16string& currentFolder);

/** Whether \a name is the log file name the program asks for the phone \a serialNumber. */
bool isLogName(const std::u16string& name, const std::u16string& serialNumber);

} // namespace IosPaths
