/*
 * Fixes the organisation and application names that locate the stored settings and checks the
 * files behind them before use. applyIdentity comes first, since a QSettings made without
 * arguments takes its location from those names. keepSettingsReadable then leaves that location
 * alone or redirects it for this run, and isFirstTimeRun reads through whichever is in force.
 */
#include "base/core/appidentity.h"

#include "base/core/filesafety.h"
#include "base/core/printabletext.h"
#include "platform/settingsfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <cstring>

// Part of the settings location as well as a title: changing it leaves values stored under the old
// name unread.
const QString APPLICATION_NAME = QStringLiteral("Trovane Diagnova");

namespace AppIdentity {

QString organisationName()
{
    return QStringLiteral("Trovane");
}

QString organisationDomain()
{
    return QStringLiteral("trovane.com");
}

void applyIdentity()
{
    QCoreApplication::setOrganizationName(organisationName());
    QCoreApplication::setOrganizationDomain(organisationDomain());
    QCoreApplication::setApplicationName(APPLICATION_NAME);
}

namespace {

/** Whether the settings store may open \a path: nothing there, or a regular file (a link to
 *  one too: a user may keep the settings elsewhere) that is not too large. */
bool openableSettingsFile(const std::u16string& path)
{
    Platform::FileRules rules;
    rules.maxSize = MaxSettingsFileSize;
    rules.followLink = true;
    Platform::CCheckedFile file;
    switch (file.open(path, rules)) {
    case Platform::FileRefusal::NotRegular:
    case Platform::FileRefusal::TooLarge:
        return false;
    default:
        return true; // the store itself copes with a file it cannot open
    }
}

} // namespace

QString keepSettingsReadable()
{
    QString refused;
    for (const Platform::SettingsFile& file : Platform::settingsFiles(
             organisationName().toStdU16String(), APPLICATION_NAME.toStdU16String())) {
        // The first refused file ends the search; the lock file is tested for per-user entries
        // alone.
        if (!openableSettingsFile(file.path) ||
            (file.perUser && !openableSettingsFile(file.path + u".lock"))) {
            refused = QString::fromStdU16String(file.path);
            break;
        }
    }
    if (refused.isEmpty())
        return QString();
    const QString privateFolder = FileSafety::privateTempFolder();
    const QString folder = privateFolder + QStringLiteral("/settings");
    if (privateFolder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    // Both scopes move, because QSettings falls back from the user's values to the system's and
    // would still open the refused file there. Objects created earlier keep their old path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder);
    return QCoreApplication::translate("AppIdentity",
                                       "the settings file %1 (or its lock file) is not a regular "
                                       "file of at most 1 MiB; this run keeps its settings in %2.")
        .arg(PrintableText::escaped(QDir::toNativeSeparators(refused)),
             PrintableText::escaped(QDir::toNativeSeparators(folder)));
}

} // namespace AppIdentity

bool isFirstTimeRun(int argc, char* argv[])
{
    // The switch counts in first position alone; with no arguments the stored setting decides.
    if (argc > 1 && argv[1] && std::strcmp(argv[1], AppIdentity::firstTimeRunSwitch) == 0)
        return true;
    QSettings settings;
    return settings.value(QLatin1String(AppIdentity::firstTimeRunKey), false).toBool();
}
