/*
 * Builds the log items that describe the system, the user's account, the session, the locale, the
 * time zone and the user's folders. The item functions do not depend on each other and can run in
 * any order; each gathers its values afresh and returns a new item or a section with child items.
 * Files of the system go through systemRoot(), so they may come from another tree, while
 * environment variables, the account and the current time belong to the running process. Helpers
 * turn empty values into "Not available" or "(not set)".
 */
#include "log/sources/pc/linuxositems.h"

#include "log/clogitem.h"
#include "log/cprogressreporter.h"
#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linux/clocalesettings.h"
#include "log/sources/pc/linux/cosrelease.h"
#include "log/sources/pc/linux/csystemroot.h"
#include "log/sources/pc/linux/ctimezonename.h"
#include "log/sources/pc/linux/cuseraccount.h"
#include "log/sources/pc/linux/cuserdirs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <sys/utsname.h>

namespace {

QString notAvailable()
{
    return CProgressReporter::tr("Not available");
}

QString notSet()
{
    return CProgressReporter::tr("(not set)");
}

QString orNotAvailable(const QString& value)
{
    return value.isEmpty() ? notAvailable() : value;
}

const CSystemRoot& systemRoot()
{
    return CSystemRoot::current();
}

QString kernelFile(const char* name)
{
    return CBoundedFile::firstLine(systemRoot().filePath(QLatin1String("/proc/sys/kernel/") +
                                                         QLatin1String(name)));
}

// The running kernel answers uname even where /proc lacks a file (older kernels have no
// /proc/sys/kernel/arch); a prepared tree has only its files.
QString unameMachine()
{
    // uname describes the machine the program runs on, so its answer would be wrong for any root
    // other than "/".
    if (systemRoot().root() != QLatin1String("/"))
        return QString();
    utsname names = {};
    return uname(&names) == 0 ? QString::fromLatin1(names.machine) : QString();
}

// "+1", "-5", "+5:30".
QString utcOffsetText(int seconds)
{
    // Whole minutes are enough, and the division drops leftover seconds: 19800 gives 330, then 5
    // hours and 30 minutes, "+5:30".
    const int minutes = seconds / 60;
    const int magnitude = minutes < 0 ? -minutes : minutes;
    // The sign is written apart from the hours, which would lose it at zero: -1800 gives -30
    // minutes, 0 hours and "-0:30".
    QString text = minutes < 0 ? QStringLiteral("-") : QStringLiteral("+");
    text += QString::number(magnitude / 60);
    if (magnitude % 60 != 0)
        text += QLatin1Char(':') + QString::number(magnitude % 60);
    return text;
}

// "de_DE.UTF-8" without its character set and modifier, as QLocale takes it.
QLocale localeOfName(const QString& name)
{
    // Both cuts are needed, as a modifier can follow the name directly: "sr_RS@latin" has no dot
    // and becomes "sr_RS".
    QString plain = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    return QLocale(plain);
}

bool isPosixLocale(const QString& name)
{
    // The dot in the prefix matters: "C.UTF-8" is the C locale with a character set.
    return name == QLatin1String("C") || name == QLatin1String("POSIX") ||
           name.startsWith(QLatin1String("C."));
}

// "German (Germany)"; empty for the C locale, which names no language.
QString languageOf(const QString& localeName)
{
    if (isPosixLocale(localeName))
        return QString();
    const QLocale locale = localeOfName(localeName);
    // QLocale falls back to the C locale for a name it does not know, so such a name gives an
    // empty text as well.
    if (locale.language() == QLocale::C)
        return QString();
    QString name = QLocale::languageToString(locale.language());
    if (locale.territory() != QLocale::AnyTerritory)
        name += QLatin1String(" (") + QLocale::territoryToString(locale.territory()) +
                QLatin1Char(')');
    return name;
}

QString withInstalledNote(const QString& name, const char* category)
{
    if (CLocaleSettings::isInstalled(name, category))
        return name;
    return CProgressReporter::tr("%1 (not installed; the C locale is used)").arg(name);
}

QString existenceText(const QString& path)
{
    return QFileInfo(path).isDir() ? CProgressReporter::tr("%1 (exists)").arg(path)
                                   : CProgressReporter::tr("%1 (does not exist)").arg(path);
}

// The user folders of xdg-user-dirs, in its order, with the names its folders have in English.
struct CUserFolder
{
    const char* label;
    // The key as user-dirs.dirs writes it, looked up through CUserDirs::path and never translated.
    const char* key;
};
// QT_TRANSLATE_NOOP only marks the texts for the translation tools. Its context has to stay
// CProgressReporter, or the tr() call in userFoldersItem would not find the translations.
constexpr CUserFolder userFolders[] = {
    {QT_TRANSLATE_NOOP("CProgressReporter", "Desktop"), "XDG_DESKTOP_DIR"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Documents"), "XDG_DOCUMENTS_DIR"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Downloads"), "XDG_DOWNLOAD_DIR"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Music"), "XDG_MUSIC_DIR"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Pictures"), "XDG_PICTURES_DIR"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Public"), "XDG_PUBLICSHARE_DIR"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Templates"), "XDG_TEMPLATES_DIR"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Videos"), "XDG_VIDEOS_DIR"},
};

// The variables that decide where the program finds and leaves files and which display it
// uses.
constexpr const char* environmentNames[] = {
    QT_TRANSLATE_NOOP("CProgressReporter", "HOME"),
    QT_TRANSLATE_NOOP("CProgressReporter", "TMPDIR"),
    QT_TRANSLATE_NOOP("CProgressReporter", "XDG_RUNTIME_DIR"),
    QT_TRANSLATE_NOOP("CProgressReporter", "XDG_CONFIG_HOME"),
    QT_TRANSLATE_NOOP("CProgressReporter", "XDG_DATA_HOME"),
    QT_TRANSLATE_NOOP("CProgressReporter", "DISPLAY"),
    QT_TRANSLATE_NOOP("CProgressReporter", "WAYLAND_DISPLAY"),
};

QString environmentText(const char* name)
{
    // A variable that is set but empty is shown the same as one that is not set.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? notSet() : value;
}

} // namespace

CLogItem* distributionItem()
{
    COsRelease release;
    return new CLogItem(CProgressReporter::tr("Distribution"),
                        release.read(systemRoot()) ? release.prettyName() : notAvailable());
}

CLogItem* kernelItem()
{
    const QString type = kernelFile("ostype");
    const QString release = kernelFile("osrelease");
    QString value;
    // The release decides: with "Linux" and "6.1.0" the text is "Linux 6.1.0", without a type just
    // "6.1.0", and a type alone is not shown, which leads to "Not available".
    if (!release.isEmpty())
        value = type.isEmpty() ? release : type + QLatin1Char(' ') + release;
    return new CLogItem(CProgressReporter::tr("Kernel"), orNotAvailable(value));
}

CLogItem* architectureItem()
{
    QString machine = kernelFile("arch");
    // The file also answers for a prepared tree; uname steps in when it gives nothing.
    if (machine.isEmpty())
        machine = unameMachine();
    return new CLogItem(CProgressReporter::tr("Architecture"), orNotAvailable(machine));
}

CLogItem* desktopItem()
{
    // "ubuntu:GNOME": the desktops the session belongs to, most specific first.
    QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // Makes a list for people of it: "ubuntu:GNOME" becomes "ubuntu, GNOME". DESKTOP_SESSION is
    // taken as it stands.
    desktops.replace(QLatin1Char(':'), QLatin1String(", "));
    if (desktops.isEmpty())
        desktops = qEnvironmentVariable("DESKTOP_SESSION");
    return new CLogItem(CProgressReporter::tr("Desktop"), desktops.isEmpty() ? notSet() : desktops);
}

CLogItem* sessionTypeItem()
{
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE");
    QString value;
    // A session manager's word wins over the display variables, and a type without a text of its
    // own is shown raw. WAYLAND_DISPLAY is asked before DISPLAY because a Wayland session commonly
    // sets both, the second for X11 programs run through Xwayland.
    if (type == QLatin1String("x11"))
        value = CProgressReporter::tr("X11");
    else if (type == QLatin1String("wayland"))
        value = CProgressReporter::tr("Wayland");
    else if (type == QLatin1String("tty"))
        value = CProgressReporter::tr("Text console");
    else if (!type.isEmpty())
        value = type;
    // Without a session manager's word, the display the program would open tells.
    else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        value = CProgressReporter::tr("Wayland (from WAYLAND_DISPLAY)");
    else if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        value = CProgressReporter::tr("X11 (from DISPLAY)");
    else
        value = notSet();
    return new CLogItem(CProgressReporter::tr("Session type"), value);
}

CLogItem* uiLanguageItem()
{
    const QString messages = CLocaleSettings::effectiveName("LC_MESSAGES");
    // The C library reads LANGUAGE only when the messages' locale is not the C locale.
    QString chosen = messages;
    const QString languages = qEnvironmentVariable("LANGUAGE");
    // LANGUAGE is a list in order of preference, and its first entry counts here: "de:en" gives
    // "de".
    if (!isPosixLocale(messages) && !languages.isEmpty())
        chosen = languages.section(QLatin1Char(':'), 0, 0);
    // languageOf gives an empty text for the C locale and for names QLocale does not know; the raw
    // name is then shown as untranslated.
    const QString language = languageOf(chosen);
    const QString value =
        language.isEmpty()
            ? CProgressReporter::tr("%1 (untranslated)").arg(chosen)
            : CProgressReporter::tr("%1 (%2)").arg(language, chosen);
    return new CLogItem(CProgressReporter::tr("User interface language"), value);
}

CLogItem* userNameItem()
{
    return new CLogItem(CProgressReporter::tr("User name"),
                        orNotAvailable(CUserAccount::ofProcess().userName()));
}

CLogItem* hostNameItem()
{
    return new CLogItem(CProgressReporter::tr("Host name"), orNotAvailable(kernelFile("hostname")));
}

CLogItem* linuxPrimaryGroupItem()
{
    return new CLogItem(CProgressReporter::tr("Primary user group"),
                        orNotAvailable(CUserAccount::ofProcess().primaryGroup()));
}

CLogItem* groupsItem()
{
    // ofProcess puts at least the primary group in the list, by number when it has no name, so the
    // joined text is not empty.
    return new CLogItem(CProgressReporter::tr("Groups"),
                        orNotAvailable(CUserAccount::ofProcess().groups().join(QLatin1String(", "))));
}

CLogItem* localeSettingsItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("Locale settings"));
    const QString lang = qEnvironmentVariable("LANG");
    // LANG and LC_ALL belong to no single category, so the installed check is made with LC_CTYPE
    // for both.
    section->appendChild(new CLogItem(CProgressReporter::tr("LANG"),
                                      lang.isEmpty() ? notSet() : withInstalledNote(lang, "LC_CTYPE")));
    section->appendChild(new CLogItem(CProgressReporter::tr("LANGUAGE"), environmentText("LANGUAGE")));
    const QString all = qEnvironmentVariable("LC_ALL");
    section->appendChild(new CLogItem(CProgressReporter::tr("LC_ALL"),
                                      all.isEmpty() ? notSet() : withInstalledNote(all, "LC_CTYPE")));
    // The categories that do not simply follow LANG, as the locale tool would show them.
    const QString fromLang = lang.isEmpty() ? QStringLiteral("POSIX") : lang;
    // With LANG at "de_DE.UTF-8", a category whose effective name is "en_GB.UTF-8" gets a line and
    // one at "de_DE.UTF-8" does not. Names are compared as text, so two spellings of one locale
    // count as different.
    for (int i = 0; i < CLocaleSettings::categoryCount(); ++i) {
        const char* category = CLocaleSettings::categoryName(i);
        const QString name = CLocaleSettings::effectiveName(category);
        if (name != fromLang)
            section->appendChild(new CLogItem(CProgressReporter::tr(category),
                                              withInstalledNote(name, category)));
    }

    CLocaleSettings::Formats formats;
    const bool known = CLocaleSettings::formats(
        CLocaleSettings::effectiveName("LC_NUMERIC"), CLocaleSettings::effectiveName("LC_TIME"),
        CLocaleSettings::effectiveName("LC_CTYPE"),
        CLocaleSettings::effectiveName("LC_MEASUREMENT"), formats);
    // Keeps two cases apart: formats that could not be had are not available, while an empty one
    // is a real answer, such as a locale without a thousands separator.
    const auto format = [&](const QString& value) {
        if (!known)
            return notAvailable();
        return value.isEmpty() ? CProgressReporter::tr("(none)") : value;
    };
    section->appendChild(new CLogItem(CProgressReporter::tr("Decimal symbol"), format(formats.decimalPoint)));
    section->appendChild(
        new CLogItem(CProgressReporter::tr("Thousands separator"), format(formats.thousandsSeparator)));
    section->appendChild(new CLogItem(CProgressReporter::tr("Date format"), format(formats.dateFormat)));
    section->appendChild(new CLogItem(CProgressReporter::tr("Time format"), format(formats.timeFormat)));
    section->appendChild(new CLogItem(CProgressReporter::tr("Character set"), format(formats.characterSet)));
    QString measurement = notAvailable();
    // Values other than 1 and 2, like a failed lookup, leave "Not available" in place.
    if (known && formats.measurement == 1)
        measurement = CProgressReporter::tr("Metric system (S.I.)");
    else if (known && formats.measurement == 2)
        measurement = CProgressReporter::tr("U.S.");
    section->appendChild(new CLogItem(CProgressReporter::tr("Measurement system"), measurement));
    return section;
}

CLogItem* linuxTimeZoneItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("Time zone information"));
    const QString name = CTimeZoneName::of(systemRoot());
    const QTimeZone zone(name.toUtf8());
    section->appendChild(new CLogItem(CProgressReporter::tr("Time zone"), orNotAvailable(name)));
    // One reading of the clock serves the offset, the daylight saving state and the timestamp, so
    // they agree even when a change falls in between.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The name is tested as well as the zone, so that no offset appears beneath a time zone shown
    // as not available.
    if (!name.isEmpty() && zone.isValid()) {
        section->appendChild(new CLogItem(CProgressReporter::tr("UTC offset"),
                                          utcOffsetText(zone.offsetFromUtc(now))));
        QString saving;
        if (zone.isDaylightTime(now)) {
            saving = CProgressReporter::tr("in force now");
        } else {
            // A zone that still changes its clocks has a next change that starts it.
            const QTimeZone::OffsetData next = zone.nextTransition(now);
            // atUtc is invalid when no later change is known. An offset above 0 means the next
            // change starts daylight saving time, and its moment is shown in the zone's own time.
            if (next.atUtc.isValid() && next.daylightTimeOffset > 0)
                saving = CProgressReporter::tr("not in force now; begins %1")
                             .arg(next.atUtc.toTimeZone(zone).toString(Qt::ISODate));
            else
                saving = CProgressReporter::tr("not used");
        }
        section->appendChild(new CLogItem(CProgressReporter::tr("Daylight saving time"), saving));
    } else {
        section->appendChild(new CLogItem(CProgressReporter::tr("UTC offset"), notAvailable()));
        section->appendChild(new CLogItem(CProgressReporter::tr("Daylight saving time"), notAvailable()));
    }
    section->appendChild(new CLogItem(CProgressReporter::tr("UTC timestamp"),
                                      now.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))));
    return section;
}

CLogItem* userFoldersItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("User folders"));
    const QString home = qEnvironmentVariable("HOME");
    CUserDirs dirs;
    // Without HOME the read is skipped, since "$HOME/..." values and the default folder would
    // resolve against nothing.
    const bool read = !home.isEmpty() && dirs.read(home, qEnvironmentVariable("XDG_CONFIG_HOME"));
    for (const CUserFolder& folder : userFolders) {
        // When the file was not read, every folder is still listed, as not set.
        const QString path = read ? dirs.path(QLatin1String(folder.key)) : QString();
        section->appendChild(new CLogItem(CProgressReporter::tr(folder.label),
                                          path.isEmpty() ? notSet() : existenceText(path)));
    }
    return section;
}

CLogItem* linuxEnvironmentItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("Environment variables"));
    for (const char* name : environmentNames)
        section->appendChild(new CLogItem(CProgressReporter::tr(name), environmentText(name)));
    const QString home = qEnvironmentVariable("HOME");
    section->appendChild(new CLogItem(CProgressReporter::tr("Does home directory exist"),
                                      !home.isEmpty() && QFileInfo(home).isDir()
                                          ? CProgressReporter::tr("yes")
                                          : CProgressReporter::tr("no")));
    // Where the program leaves the report it hands to a drag: TMPDIR, else /tmp, as the
    // framework takes it (which has none when that folder does not exist).
    QString temp = qEnvironmentVariable("TMPDIR");
    if (temp.isEmpty())
        temp = QStringLiteral("/tmp");
    // Removes a trailing slash and the like, so "/var/tmp/" is shown as "/var/tmp".
    temp = QDir::cleanPath(temp);
    const QFileInfo tempInfo(temp);
    QString tempText;
    // Existence is tested first, because a missing folder would otherwise be reported as not
    // writable.
    if (!tempInfo.isDir())
        tempText = CProgressReporter::tr("%1 (does not exist)").arg(temp);
    else if (!tempInfo.isWritable())
        tempText = CProgressReporter::tr("%1 (not writable)").arg(temp);
    else
        tempText = CProgressReporter::tr("%1 (writable)").arg(temp);
    section->appendChild(new CLogItem(CProgressReporter::tr("Temporary folder"), tempText));
    return section;
}
