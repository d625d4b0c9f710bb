// Where QSettings keeps its native settings on Linux: one file per organisation and one per
// application in the user's configuration folder (XDG_CONFIG_HOME, else ~/.config), then the
// same two in the system's settings folder.

#include "platform/settingsfiles.h"

#include <QLibraryInfo>
#include <QStandardPaths>
#include <QString>

namespace Platform {

std::vector<SettingsFile> settingsFiles(const std::u16string& organisation,
                                        const std::u16string& application)
{
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString system = QLibraryInfo::path(QLibraryInfo::SettingsPath);
    const QString org = QString::fromStdU16String(organisation);
    const QString app = QString::fromStdU16String(application);
    std::vector<SettingsFile> files;
    for (const QString& folder : {user, system}) {
        const bool perUser = folder == user;
        const QString application = folder + u'/' + org + u'/' + app + QStringLiteral(".conf");
        const QString organisationWide = folder + u'/' + org + QStringLiteral(".conf");
        files.push_back({application.toStdU16String(), perUser});
        files.push_back({organisationWide.toStdU16String(), perUser});
    }
    return files;
}

} // namespace Platform
