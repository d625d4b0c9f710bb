/*
 * Tells whether a udev rules file of a given name takes effect by walking udev's rule folders in
 * order and letting the first entry found decide.
 */
#include "log/sources/pc/linux/cudevrules.h"

#include "log/sources/pc/linux/csystemroot.h"

#include <QFileInfo>

namespace {

// udev's own order: a file in an earlier folder hides one of the same name in a later one.
constexpr const char* ruleFolders[] = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                       "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
                                       "/lib/udev/rules.d"};

} // namespace

CUdevRules::State CUdevRules::find(const CSystemRoot& system, const QString& fileName,
                                   QString& systemPath)
{
    systemPath.clear();
    for (const char* folder : ruleFolders) {
        const QString path = QLatin1String(folder) + QLatin1Char('/') + fileName;
        const QFileInfo file(system.filePath(path));
        // exists() follows a link, so one with a missing target is seen through isSymLink() alone;
        // it hides later folders as well and ends up as Disabled.
        if (!file.exists() && !file.isSymLink())
            continue;
        systemPath = path;
        if (file.isSymLink() && file.symLinkTarget() == QLatin1String("/dev/null"))
            return Disabled;
        if (file.isFile() && file.size() == 0)
            return Disabled;
        return file.isFile() ? Installed : Disabled;
    }
    return NotInstalled;
}
