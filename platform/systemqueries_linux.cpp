// The system queries on Linux. Each answers from the closest Linux fact, or fails where Linux
// has none, so that the PC log shows its own "not available" text:
//
//   version (both forms)    fails: there is no Windows version
//   native system info      the machine's architecture (uname), processors, page size
//   system info             the same, with the architecture this program was built for
//   system metric ServerR2  0: not a Windows server
//   environment variable    the process environment; an empty value counts as not set, as
//                           on Windows
//   locale items            Qt's locale data (CLDR) for the locale of the process
//                           (LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT: Linux has one
//                           locale per process) or for a locale number of the table below;
//                           formats in Windows pattern letters; the separators are the ones
//                           those formats use; there is no list separator
//   UI language, LCID       the process's message and main locale, when the table knows
//                           their number
//   time zone               the system time zone (QTimeZone); its name is the Windows zone
//                           name where one is known, else the IANA name; daylight saving
//                           counts when it is in force or the next change starts it
//   drive type              the file system holding the folder (statfs); a trailing
//                           backslash, the root marker of a Windows drive, is dropped;
//                           removable media read as fixed
//   primary group           the name of the process's effective group (getgrgid_r)
//   shell folders           XDG user folders and base folders (QStandardPaths), only when
//                           they exist; CSIDL_COMMON_APPDATA is DIAGNOVA_COMMON_APPDATA or
//                           /var/lib, its name's bytes kept (fileNameText); folders without
//                           a Linux counterpart fail

#include "platform/filesystem.h"
#include "platform/native/nativetext.h"
#include "platform/systemqueries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimeZone>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Platform {

namespace {

QString fromU16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// Windows locale numbers of common locales with their names in Qt. The first entry of a
// locale is the one reported for it.
struct CLocaleNumber
{
    std::uint32_t lcid;
    const char* name;
};

constexpr CLocaleNumber localeNumbers[] = {
    {0x0401, "ar_SA"}, {0x0402, "bg_BG"},  {0x0403, "ca_ES"}, {0x0404, "zh_TW"}, {0x0405, "cs_CZ"},
    {0x0406, "da_DK"}, {0x0407, "de_DE"},  {0x0408, "el_GR"}, {0x0409, "en_US"}, {0x0C0A, "es_ES"},
    {0x040A, "es_ES"}, {0x040B, "fi_FI"},  {0x040C, "fr_FR"}, {0x040D, "he_IL"}, {0x040E, "hu_HU"},
    {0x040F, "is_IS"}, {0x0410, "it_IT"},  {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"},
    {0x0414, "nb_NO"}, {0x0415, "pl_PL"},  {0x0416, "pt_BR"}, {0x0418, "ro_RO"}, {0x0419, "ru_RU"},
    {0x041A, "hr_HR"}, {0x041B, "sk_SK"},  {0x041C, "sq_AL"}, {0x041D, "sv_SE"}, {0x041E, "th_TH"},
    {0x041F, "tr_TR"}, {0x0420, "ur_PK"},  {0x0421, "id_ID"}, {0x0422, "uk_UA"}, {0x0423, "be_BY"},
    {0x0424, "sl_SI"}, {0x0425, "et_EE"},  {0x0426, "lv_LV"}, {0x0427, "lt_LT"}, {0x0429, "fa_IR"},
    {0x042A, "vi_VN"}, {0x042B, "hy_AM"},  {0x042D, "eu_ES"}, {0x042F, "mk_MK"}, {0x0436, "af_ZA"},
    {0x0437, "ka_GE"}, {0x0439, "hi_IN"},  {0x043E, "ms_MY"}, {0x043F, "kk_KZ"}, {0x0441, "sw_KE"},
    {0x0456, "gl_ES"}, {0x0464, "fil_PH"}, {0x0804, "zh_CN"}, {0x0807, "de_CH"}, {0x0809, "en_GB"},
    {0x080A, "es_MX"}, {0x080C, "fr_BE"},  {0x0810, "it_CH"}, {0x0813, "nl_BE"}, {0x0814, "nn_NO"},
    {0x0816, "pt_PT"}, {0x081D, "sv_FI"},  {0x0C04, "zh_HK"}, {0x0C07, "de_AT"}, {0x0C09, "en_AU"},
    {0x0C0C, "fr_CA"}, {0x1004, "zh_SG"},  {0x1009, "en_CA"}, {0x100C, "fr_CH"}, {0x1409, "en_NZ"},
    {0x1809, "en_IE"}, {0x1C09, "en_ZA"},  {0x2C0A, "es_AR"}, {0x4009, "en_IN"},
};

bool localeOf(std::uint32_t lcid, QLocale& locale)
{
    if (lcid == LocaleUserDefault || lcid == LocaleSystemDefault) {
        locale = QLocale::system();
        return true;
    }
    for (const auto& entry : localeNumbers) {
        if (entry.lcid == lcid) {
            locale = QLocale(QString::fromLatin1(entry.name));
            return true;
        }
    }
    return false;
}

bool numberOf(const QLocale& locale, std::uint32_t& lcid)
{
    for (const auto& entry : localeNumbers) {
        const QLocale known(QString::fromLatin1(entry.name));
        if (known.language() == locale.language() && known.territory() == locale.territory()) {
            lcid = entry.lcid;
            return true;
        }
    }
    return false;
}

bool isPatternLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Qt's time pattern in Windows pattern letters: "h" is 12-hour and "H" 24-hour, "tt" the
// AM/PM mark; Windows has no zone or millisecond field.
QString windowsTimeFormat(const QString& format)
{
    bool twelveHour = false;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            twelveHour = true;
    }

    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            const int end = format.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? format.size() : end + 1;
            out += format.mid(i, stop - i);
            i = stop;
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        const QChar lower = c.toLower();
        if (c == QLatin1Char('h')) {
            out += QString(qMin(run, 2), twelveHour ? QLatin1Char('h') : QLatin1Char('H'));
        } else if (c == QLatin1Char('H')) {
            out += QString(qMin(run, 2), QLatin1Char('H'));
        } else if (lower == QLatin1Char('a')) {
            out += QLatin1String("tt");
            if (i + run < format.size() && format.at(i + run).toLower() == QLatin1Char('p'))
                ++run;
        } else if (c == QLatin1Char('t') || c == QLatin1Char('z')) {
            while (!out.isEmpty() && (out.back().isSpace() ||
                                      (c == QLatin1Char('z') && !isPatternLetter(out.back()))))
                out.chop(1);
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out.trimmed();
}

// The text between the first two fields of a pattern, without quotes.
QString separatorOf(const QString& format)
{
    int i = 0;
    while (i < format.size() && !isPatternLetter(format.at(i)))
        ++i;
    while (i < format.size() && isPatternLetter(format.at(i)))
        ++i;
    QString separator;
    while (i < format.size() && !isPatternLetter(format.at(i))) {
        if (format.at(i) != QLatin1Char('\''))
            separator += format.at(i);
        ++i;
    }
    return i < format.size() ? separator : QString();
}

QString languageName(const QLocale& locale)
{
    QString name = QLocale::languageToString(locale.language());
    if (locale.territory() != QLocale::AnyTerritory)
        name +=
            QLatin1String(" (") + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
    return name;
}

std::uint16_t machineArchitecture(const QString& machine)
{
    if (machine == QLatin1String("x86_64") || machine == QLatin1String("amd64"))
        return ProcessorAmd64;
    if (machine.size() == 4 && machine.startsWith(QLatin1Char('i')) &&
        machine.endsWith(QLatin1String("86")))
        return ProcessorIntel;
    if (machine == QLatin1String("aarch64") || machine == QLatin1String("arm64"))
        return ProcessorArm64;
    if (machine.startsWith(QLatin1String("arm")))
        return ProcessorArm;
    if (machine == QLatin1String("ia64"))
        return ProcessorItanium;
    return ProcessorUnknown;
}

void fillCounts(SystemInfo& info)
{
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const long page = sysconf(_SC_PAGESIZE);
    info.numberOfProcessors = processors > 0 ? static_cast<std::uint32_t>(processors) : 0;
    info.pageSize = page > 0 ? static_cast<std::uint32_t>(page) : 0;
}

// user-dirs.dirs holds a dozen short lines.
constexpr std::uint64_t maxUserDirsSize = 64 * 1024;

// An XDG user folder that QStandardPaths does not offer, from user-dirs.dirs.
QString xdgUserFolder(const char* key)
{
    // Opened the checked way: a FIFO or a device at its name must not hold the PC log.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QLatin1String("/user-dirs.dirs");
    CCheckedFile file;
    if (file.open(path.toStdU16String(), FileRules{maxUserDirsSize, OwnerRule::Anyone, true}) !=
        FileRefusal::None)
        return QString();
    QByteArray content;
    char buffer[4096];
    std::size_t count = 0;
    while (file.read(buffer, sizeof buffer, count) == FileRefusal::None && count > 0)
        content.append(buffer, qsizetype(count));
    const QByteArray prefix = QByteArray(key) + '=';
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith(prefix))
            continue;
        QString value = QFile::decodeName(line.mid(prefix.size()));
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (value.startsWith(QLatin1String("$HOME")))
            value = QDir::homePath() + value.mid(5);
        return QDir::isAbsolutePath(value) ? value : QString();
    }
    return QString();
}

QString firstExisting(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

QString shellFolder(std::int32_t csidl)
{
    using SP = QStandardPaths;
    switch (csidl) {
    case 0x00: // Desktop
    case 0x10: // desktop folder in the file system
        return SP::writableLocation(SP::DesktopLocation);
    case 0x02: // Programs: the user's application menu entries
        return SP::writableLocation(SP::ApplicationsLocation);
    case 0x05: // Personal
        return SP::writableLocation(SP::DocumentsLocation);
    case 0x07: // Startup: programs started at log-in
        return SP::writableLocation(SP::GenericConfigLocation) + QLatin1String("/autostart");
    case 0x0D: // My Music
        return SP::writableLocation(SP::MusicLocation);
    case 0x0E: // My Video
        return SP::writableLocation(SP::MoviesLocation);
    case 0x14: // Fonts
        return firstExisting(SP::standardLocations(SP::FontsLocation));
    case 0x15: // Templates
        return xdgUserFolder("XDG_TEMPLATES_DIR");
    case 0x1A: // AppData: the user's settings
        return SP::writableLocation(SP::GenericConfigLocation);
    case 0x1C: // Local AppData: the user's data
        return SP::writableLocation(SP::GenericDataLocation);
    case 0x20: // Cache
        return SP::writableLocation(SP::GenericCacheLocation);
    case 0x27: // My Pictures
        return SP::writableLocation(SP::PicturesLocation);
    case 0x28: // the user's profile
        return SP::writableLocation(SP::HomeLocation);
    default:
        return QString();
    }
}

// Common AppData, the data shared by all users. Its name keeps its bytes, so that a folder
// whose name is not UTF-8 is still found (a QString read from the environment would hold
// U+FFFD instead).
bool commonAppDataFolder(std::u16string& path)
{
    const char* chosen = std::getenv("DIAGNOVA_COMMON_APPDATA");
    std::string folder = chosen && *chosen ? chosen : "/var/lib";
    if (folder.front() != '/') {
        char current[PATH_MAX];
        if (!::getcwd(current, sizeof current))
            return false;
        folder = std::string(current) + '/' + folder;
    }
    struct stat status = {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    path = QDir::cleanPath(fromU16(fileNameText(folder))).toStdU16String();
    return true;
}

class CLinuxSystemQueries final : public ISystemQueries
{
public:
    bool versionInfoEx(VersionInfo&) override { return false; }
    bool versionInfo(VersionInfo&) override { return false; }

    bool nativeSystemInfo(SystemInfo& info) override
    {
        utsname names = {};
        if (uname(&names) != 0)
            return false;
        info.processorArchitecture = machineArchitecture(QString::fromLatin1(names.machine));
        fillCounts(info);
        return true;
    }

    void systemInfo(SystemInfo& info) override
    {
#if defined(__x86_64__)
        info.processorArchitecture = ProcessorAmd64;
#elif defined(__i386__)
        info.processorArchitecture = ProcessorIntel;
#elif defined(__aarch64__)
        info.processorArchitecture = ProcessorArm64;
#elif defined(__arm__)
        info.processorArchitecture = ProcessorArm;
#else
        info.processorArchitecture = ProcessorUnknown;
#endif
        fillCounts(info);
    }

    std::int32_t systemMetric(SystemMetric) override
    {
        return 0;
    }

    bool environmentVariable(const std::u16string& name, std::u16string& value) override
    {
        const QByteArray key = fromU16(name).toLocal8Bit();
        if (key.isEmpty() || key.contains('='))
            return false;
        const QString found = qEnvironmentVariable(key.constData());
        if (found.isEmpty())
            return false;
        value = found.toStdU16String();
        return true;
    }

    bool localeInfo(std::uint32_t lcid, LocaleItem item, std::u16string& text) override
    {
        QLocale locale;
        if (!localeOf(lcid, locale))
            return false;
        QString answer;
        switch (item) {
        case LocaleItem::LanguageName:
            answer = languageName(locale);
            break;
        case LocaleItem::DecimalSymbol:
            answer = locale.decimalPoint();
            break;
        case LocaleItem::ListSeparator:
            return false;
        case LocaleItem::TimeSeparator:
            answer = separatorOf(windowsTimeFormat(locale.timeFormat(QLocale::LongFormat)));
            break;
        case LocaleItem::TimeFormat:
            answer = windowsTimeFormat(locale.timeFormat(QLocale::LongFormat));
            break;
        case LocaleItem::DateSeparator:
            answer = separatorOf(locale.dateFormat(QLocale::ShortFormat));
            break;
        case LocaleItem::ShortDateFormat:
            answer = locale.dateFormat(QLocale::ShortFormat);
            break;
        }
        if (answer.isEmpty())
            return false;
        text = answer.toStdU16String();
        return true;
    }

    bool localeNumber(std::uint32_t lcid, LocaleNumber item, std::uint32_t& number) override
    {
        QLocale locale;
        if (!localeOf(lcid, locale))
            return false;
        switch (item) {
        case LocaleNumber::MeasurementSystem:
            // Only the U.S. system counts as not metric, as on Windows.
            number = locale.measurementSystem() == QLocale::ImperialUSSystem ? 1 : 0;
            return true;
        }
        return false;
    }

    bool systemDefaultUiLanguage(std::uint16_t& langId) override
    {
        const QStringList languages = QLocale::system().uiLanguages();
        std::uint32_t lcid = 0;
        if (languages.isEmpty() || !numberOf(QLocale(languages.first()), lcid))
            return false;
        langId = static_cast<std::uint16_t>(lcid);
        return true;
    }

    bool systemDefaultLcid(std::uint32_t& lcid) override
    {
        return numberOf(QLocale::system(), lcid);
    }

    TimeZoneState timeZoneInformation(TimeZoneInfo& info) override
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (!zone.isValid())
            return TimeZoneState::Invalid;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        info.bias = -zone.standardTimeOffset(now) / 60;
        info.standardBias = 0;

        const QByteArray windowsId = QTimeZone::ianaIdToWindowsId(zone.id());
        info.standardName =
            QString::fromLatin1(windowsId.isEmpty() ? zone.id() : windowsId).toStdU16String();
        info.daylightName.clear();
        info.daylightBias = 0;

        // Daylight saving counts when it is in force now or the zone's next change starts
        // it: zones that gave it up keep it only in their history.
        int shift = 0;
        bool rulesKnown = true;
        if (zone.isDaylightTime(now)) {
            shift = zone.daylightTimeOffset(now);
        } else if (zone.hasTransitions()) {
            const QTimeZone::OffsetData next = zone.nextTransition(now);
            if (next.atUtc.isValid() && next.daylightTimeOffset > 0 &&
                next.daylightTimeOffset != QTimeZone::OffsetData().daylightTimeOffset)
                shift = next.daylightTimeOffset;
        } else {
            rulesKnown = false;
        }
        if (!rulesKnown)
            return zone.hasDaylightTime() ? TimeZoneState::Standard : TimeZoneState::Unknown;
        if (shift <= 0)
            return TimeZoneState::Unknown;
        info.daylightBias = -shift / 60;
        info.daylightName =
            zone.displayName(QTimeZone::DaylightTime, QTimeZone::LongName, QLocale::c())
                .toStdU16String();
        return zone.isDaylightTime(now) ? TimeZoneState::Daylight : TimeZoneState::Standard;
    }

    std::uint32_t driveType(const std::u16string& rootPath) override
    {
        QString path = fromU16(rootPath);
        if (path.endsWith(QLatin1Char('\\')))
            path.chop(1);
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return DriveNoRootDirectory;
        struct statfs system = {};
        if (statfs(QFile::encodeName(path).constData(), &system) != 0)
            return DriveUnknown;
        switch (static_cast<unsigned long>(system.f_type)) {
        case 0x6969:     // NFS
        case 0x517B:     // SMB
        case 0xFE534D42: // SMB2
        case 0xFF534D42: // CIFS
        case 0x564C:     // NCP
        case 0x73757245: // Coda
        case 0x5346414F: // AFS
        case 0x01021997: // 9P
            return DriveRemote;
        case 0x9660:     // ISO 9660
        case 0x15013346: // UDF
            return DriveCdRom;
        case 0x01021994: // tmpfs
        case 0x858458F6: // ramfs
            return DriveRamDisk;
        default:
            return DriveFixed;
        }
    }

    bool primaryGroupName(std::u16string& name) override
    {
        const long suggested = sysconf(_SC_GETGR_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
        group entry = {};
        group* found = nullptr;
        for (;;) {
            const int error = getgrgid_r(getegid(), &entry, buffer.data(), buffer.size(), &found);
            if (error == ERANGE && buffer.size() < (1u << 20)) {
                buffer.resize(buffer.size() * 2);
                continue;
            }
            if (error != 0 || !found || !found->gr_name)
                return false;
            break;
        }
        name = QString::fromLocal8Bit(found->gr_name).toStdU16String();
        return !name.empty();
    }

    bool shellFolderPath(std::int32_t csidl, std::u16string& path) override
    {
        if (csidl == 0x23)
            return commonAppDataFolder(path);
        const QString folder = shellFolder(csidl);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return false;
        const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        path = QDir::toNativeSeparators(clean).toStdU16String();
        return true;
    }
};

} // namespace

ISystemQueries& nativeSystemQueries()
{
    static CLinuxSystemQueries queries;
    return queries;
}

} // namespace Platform
