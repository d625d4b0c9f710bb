// The Linux answers of the system queries, on this machine: each query either fails or gives
// the fact that Linux itself reports.

#include "platform/systemqueries.h"
#include "tests/support/cscopedenvironment.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Platform;

namespace {

ISystemQueries& queries()
{
    return nativeSystemQueries();
}

// Reads one locale item as a QString. A failed read gives "<failed>", which no expected text
// equals, so a comparison shows the failure instead of an empty string; tests that expect the
// failure pass ok.
QString localeText(std::uint32_t lcid, LocaleItem item, bool* ok = nullptr)
{
    std::u16string text;
    const bool read = queries().localeInfo(lcid, item, text);
    if (ok)
        *ok = read;
    return read ? QString::fromStdU16String(text) : QStringLiteral("<failed>");
}

// Gives the folder for a CSIDL, or an empty string when the query fails. The tests below therefore
// write "fails" as a comparison with QString().
QString shellFolder(std::int32_t csidl)
{
    std::u16string path;
    return queries().shellFolderPath(csidl, path) ? QString::fromStdU16String(path) : QString();
}

// With this as its one argument the test program prints its numbers and ends;
// defaultLanguageNumbers starts it so, and main looks for it.
constexpr const char* printNumbersArgument = "--print-default-numbers";

// Prints the system's default LCID and UI language as this process sees them.
int printDefaultNumbers()
{
    std::uint32_t lcid = 0;
    std::uint16_t langId = 0;
    const bool hasLcid = queries().systemDefaultLcid(lcid);
    const bool hasLangId = queries().systemDefaultUiLanguage(langId);
    // Hexadecimal without leading zeros, "-" for a query that fails: 0x0409 for both prints "lcid
    // 409 ui 409". The temporary byte arrays live until the end of this statement, so their
    // pointers hold during the call.
    std::printf("lcid %s ui %s\n", hasLcid ? QByteArray::number(lcid, 16).constData() : "-",
                hasLangId ? QByteArray::number(langId, 16).constData() : "-");
    return 0;
}

} // namespace

// Qt Test runs the private slots in the order declared here; a slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row.
class tst_LinuxSystemQueries : public QObject
{
    Q_OBJECT

private slots:
    void versionFails();
    void systemInfo();
    void environment();
    void localeOfThisProcess();
    void localeByNumber_data();
    void localeByNumber();
    void unknownLocaleNumberFails();
    void defaultLanguageNumbers_data();
    void defaultLanguageNumbers();
    void timeZoneOfThisMachine();
    void timeZoneFromEnvironment_data();
    void timeZoneFromEnvironment();
    void driveType_data();
    void driveType();
    void primaryGroupIsIdGroup();
    void shellFoldersExistOrFail();
    void shellFoldersFromXdg();
    void plantedUserDirs_data();
    void plantedUserDirs();
    void commonAppData();
};

void tst_LinuxSystemQueries::versionFails()
{
    VersionInfo info;
    // Linux has no Windows version to report, so both version queries must fail rather than invent
    // one, and the server metric reads 0.
    QVERIFY(!queries().versionInfoEx(info));
    QVERIFY(!queries().versionInfo(info));
    QCOMPARE(queries().systemMetric(SystemMetric::ServerR2), 0);
}

void tst_LinuxSystemQueries::systemInfo()
{
    // Qt's CPU names against the Windows processor numbers. A CPU outside this table is expected
    // to be reported as ProcessorUnknown.
    const QHash<QString, std::uint16_t> architectures = {
        {"x86_64", ProcessorAmd64}, {"i386", ProcessorIntel}, {"arm64", ProcessorArm64}};
    SystemInfo native;
    QVERIFY(queries().nativeSystemInfo(native));
    // The native query is about the CPU the machine runs on, whatever this program was built for.
    QCOMPARE(native.processorArchitecture,
             architectures.value(QSysInfo::currentCpuArchitecture(), ProcessorUnknown));
    QVERIFY(native.numberOfProcessors >= 1);
    // A lower limit, not an equality, since some ARM kernels use larger pages, such as 16 or 64
    // KiB.
    QVERIFY(native.pageSize >= 4096);

    SystemInfo own;
    queries().systemInfo(own);
    // The plain query is about the architecture of the build. A 32-bit build on a 64-bit PC
    // expects ProcessorIntel here and ProcessorAmd64 above.
    QCOMPARE(own.processorArchitecture,
             architectures.value(QSysInfo::buildCpuArchitecture(), ProcessorUnknown));
}

void tst_LinuxSystemQueries::environment()
{
    CScopedEnvironment environment;
    // Letters outside ASCII show that the UTF-8 bytes of the environment are decoded into UTF-16,
    // not widened byte by byte.
    environment.set("DIAGNOVA_TEST_VALUE", QStringLiteral("Grüße, 1").toUtf8());
    environment.set("DIAGNOVA_TEST_EMPTY", QByteArray());
    qunsetenv("DIAGNOVA_TEST_UNSET");

    std::u16string value;
    QVERIFY(queries().environmentVariable(u"DIAGNOVA_TEST_VALUE", value));
    QCOMPARE(QString::fromStdU16String(value), QStringLiteral("Grüße, 1"));
    QVERIFY(queries().environmentVariable(u"PATH", value));
    QCOMPARE(QString::fromStdU16String(value), qEnvironmentVariable("PATH"));
    // Empty reads as not set, as on Windows.
    QVERIFY(!queries().environmentVariable(u"DIAGNOVA_TEST_EMPTY", value));
    QVERIFY(!queries().environmentVariable(u"DIAGNOVA_TEST_UNSET", value));
    // Neither an empty name nor one with an equals sign can name a variable, so both must be
    // answered as not set.
    QVERIFY(!queries().environmentVariable(u"", value));
    QVERIFY(!queries().environmentVariable(u"A=B", value));
}

void tst_LinuxSystemQueries::localeOfThisProcess()
{
    const QLocale system = QLocale::system();
    // User and system default must both give the locale of this process; Linux keeps no second set
    // for the system.
    QCOMPARE(localeText(LocaleUserDefault, LocaleItem::DecimalSymbol), system.decimalPoint());
    QCOMPARE(localeText(LocaleSystemDefault, LocaleItem::DecimalSymbol), system.decimalPoint());
    QCOMPARE(localeText(LocaleUserDefault, LocaleItem::ShortDateFormat),
             system.dateFormat(QLocale::ShortFormat));
    // Only the start is compared, because the territory follows in brackets, as in "German
    // (Germany)".
    QVERIFY(localeText(LocaleUserDefault, LocaleItem::LanguageName)
                .startsWith(QLocale::languageToString(system.language())));
    bool ok = true;
    localeText(LocaleUserDefault, LocaleItem::ListSeparator, &ok);
    QVERIFY(!ok); // Linux locales have none

    // Starts at 7, which is neither answer, so a query that reports success without writing the
    // number is noticed.
    std::uint32_t measure = 7;
    QVERIFY(queries().localeNumber(LocaleUserDefault, LocaleNumber::MeasurementSystem, measure));
    // 1 stands for US measures and 0 for the rest. Qt's separate British system therefore counts
    // as 0, as in the en-GB row below.
    QCOMPARE(measure, system.measurementSystem() == QLocale::ImperialUSSystem ? 1u : 0u);
}

void tst_LinuxSystemQueries::localeByNumber_data()
{
    QTest::addColumn<uint>("lcid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<QString>("timeSeparator");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("dateSeparator");
    QTest::addColumn<uint>("measure");

    // Formats are expected in Windows picture letters: tt marks AM or PM, where Qt's own formats
    // use AP. A two-digit year stays two digits.
    QTest::newRow("en-US") << 0x0409u << "English (United States)"
                           << "."
                           << "h:mm:ss tt"
                           << ":"
                           << "M/d/yy"
                           << "/" << 1u;
    QTest::newRow("de-DE") << 0x0407u << "German (Germany)"
                           << ","
                           << "HH:mm:ss"
                           << ":"
                           << "dd.MM.yy"
                           << "." << 0u;
    QTest::newRow("en-GB") << 0x0809u << "English (United Kingdom)"
                           << "."
                           << "HH:mm:ss"
                           << ":"
                           << "dd/MM/yyyy"
                           << "/" << 0u;
    // Finnish writes the time with full stops, so this row fails if the time separator is a fixed
    // colon instead of being taken from the locale.
    QTest::newRow("fi-FI") << 0x040Bu << "Finnish (Finland)"
                           << ","
                           << "H.mm.ss"
                           << "."
                           << "d.M.yyyy"
                           << "." << 0u;
}

void tst_LinuxSystemQueries::localeByNumber()
{
    QFETCH(uint, lcid);
    QFETCH(QString, name);
    QFETCH(QString, decimal);
    QFETCH(QString, timeFormat);
    QFETCH(QString, timeSeparator);
    QFETCH(QString, shortDate);
    QFETCH(QString, dateSeparator);
    QFETCH(uint, measure);

    QCOMPARE(localeText(lcid, LocaleItem::LanguageName), name);
    QCOMPARE(localeText(lcid, LocaleItem::DecimalSymbol), decimal);
    QCOMPARE(localeText(lcid, LocaleItem::TimeFormat), timeFormat);
    QCOMPARE(localeText(lcid, LocaleItem::TimeSeparator), timeSeparator);
    QCOMPARE(localeText(lcid, LocaleItem::ShortDateFormat), shortDate);
    QCOMPARE(localeText(lcid, LocaleItem::DateSeparator), dateSeparator);
    // Again a start value that no row expects.
    std::uint32_t number = 7;
    QVERIFY(queries().localeNumber(lcid, LocaleNumber::MeasurementSystem, number));
    QCOMPARE(number, measure);
}

void tst_LinuxSystemQueries::unknownLocaleNumberFails()
{
    bool ok = true;
    // The text query and the number query must both refuse an LCID that has no locale, instead of
    // falling back to the locale of the process.
    localeText(0x7F7F, LocaleItem::LanguageName, &ok);
    QVERIFY(!ok);
    std::uint32_t number = 0;
    QVERIFY(!queries().localeNumber(0x7F7F, LocaleNumber::MeasurementSystem, number));
}

void tst_LinuxSystemQueries::defaultLanguageNumbers_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("numbers");
    QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << "lcid 409 ui 409";
    QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8") << "lcid 407 ui 407";
    // Austria shows that the territory counts and not only the language: 0x0C07 is language 7 with
    // sublanguage 3, while 0x0407 for Germany has sublanguage 1.
    QTest::newRow("de_AT") << QByteArray("de_AT.UTF-8") << "lcid c07 ui c07";
    // Neither this locale nor Esperanto has a number to give, so both queries must fail and print
    // "-".
    QTest::newRow("C") << QByteArray("C") << "lcid - ui -";
    QTest::newRow("Esperanto") << QByteArray("eo.UTF-8") << "lcid - ui -";
}

void tst_LinuxSystemQueries::defaultLanguageNumbers()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, numbers);

    // Qt reads the process's locale once, so each locale needs a process of its own.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LANGUAGE can decide the language of the user interface even when LC_ALL is set, so a value
    // inherited from the tester's session would change the second number.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    // LC_ALL outranks LANG and the single LC_ categories, so nothing else in the inherited
    // environment decides the locale.
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    child.setProcessEnvironment(environment);
    // Starts this same program again. The one argument makes its main print and end before any
    // test runs, so the child starts no further children.
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(printNumbersArgument)});
    QVERIFY(child.waitForFinished());
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), numbers);
}

void tst_LinuxSystemQueries::timeZoneOfThisMachine()
{
    TimeZoneInfo info;
    const TimeZoneState state = queries().timeZoneInformation(info);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Without a usable system zone there is nothing to compare, and the query has to say so
    // through its state.
    if (!zone.isValid()) {
        QCOMPARE(state, TimeZoneState::Invalid);
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Windows counts the bias in minutes from local time to UTC, the reverse of Qt's offset in
    // seconds to the east: 3600 becomes -60. Only the standard offset goes in; daylight saving has
    // a field of its own.
    QCOMPARE(info.bias, -zone.standardTimeOffset(now) / 60);
    // The name is the Windows one where Qt's table has it, otherwise the IANA name.
    const QByteArray windowsId = QTimeZone::ianaIdToWindowsId(zone.id());
    QCOMPARE(QString::fromStdU16String(info.standardName),
             QString::fromLatin1(windowsId.isEmpty() ? zone.id() : windowsId));
    // Qt's hasDaylightTime also holds for zones that had daylight saving only in the past. Outside
    // daylight time such a zone may be reported as Standard or Unknown, and the last branch
    // accepts both.
    if (zone.isDaylightTime(now))
        QCOMPARE(state, TimeZoneState::Daylight);
    else if (!zone.hasDaylightTime())
        QCOMPARE(state, TimeZoneState::Unknown);
    else
        QVERIFY(state == TimeZoneState::Standard || state == TimeZoneState::Unknown);
}

void tst_LinuxSystemQueries::timeZoneFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("tz");
    // Several names are allowed for a zone, since the table that translates IANA names depends on
    // the Qt in use.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("bias");
    QTest::addColumn<int>("daylightBias");
    QTest::addColumn<bool>("hasDaylight");

    // A zone that Qt's table knows only under another IANA name keeps its own name.
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << QStringList{"W. Europe Standard Time"}
                            << -60 << -60 << true;
    // Five and a half hours east of UTC: 330 minutes, with the sign turned.
    QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata")
                             << QStringList{"India Standard Time", "Asia/Kolkata"} << -330 << 0
                             << false;
    // West of UTC the bias is positive. In summer both parts add up: 300 - 60 = 240 minutes, four
    // hours behind UTC.
    QTest::newRow("New York") << QByteArray("America/New_York")
                              << QStringList{"Eastern Standard Time"} << 300 << -60 << true;
    // Daylight saving long given up.
    QTest::newRow("Moscow") << QByteArray("Europe/Moscow") << QStringList{"Russian Standard Time"}
                            << -180 << 0 << false;
    // Three and a half hours behind UTC, so a bias rounded to whole hours would fail here.
    QTest::newRow("Newfoundland") << QByteArray("America/St_Johns")
                                  << QStringList{"Newfoundland Standard Time"} << 210 << -60
                                  << true;
}

void tst_LinuxSystemQueries::timeZoneFromEnvironment()
{
    QFETCH(QByteArray, tz);
    QFETCH(QStringList, names);
    QFETCH(int, bias);
    QFETCH(int, daylightBias);
    QFETCH(bool, hasDaylight);

    // Asked before TZ is changed: without data for the zone the expected values could not be met.
    if (!QTimeZone(tz).isValid())
        QSKIP("this machine has no time zone data for the zone");
    CScopedEnvironment environment;
    environment.set("TZ", tz);
    // Makes sure that Qt takes the zone from TZ; otherwise the query would describe the machine's
    // own zone and the comparison would mean nothing.
    if (QTimeZone::systemTimeZoneId() != tz)
        QSKIP("Qt does not follow TZ here");

    TimeZoneInfo info;
    const TimeZoneState state = queries().timeZoneInformation(info);
    // The name found is printed on failure, because a bare "false" would not tell which name came
    // back.
    QVERIFY2(names.contains(QString::fromStdU16String(info.standardName)),
             qPrintable(QString::fromStdU16String(info.standardName)));
    QCOMPARE(info.bias, bias);
    QCOMPARE(info.daylightBias, daylightBias);
    // The expected state is worked out for the moment of the run, so the zones with daylight
    // saving pass in summer and in winter.
    const bool inDaylight = QTimeZone(tz).isDaylightTime(QDateTime::currentDateTimeUtc());
    QCOMPARE(state, !hasDaylight ? TimeZoneState::Unknown
                    : inDaylight ? TimeZoneState::Daylight
                                 : TimeZoneState::Standard);
}

void tst_LinuxSystemQueries::driveType_data()
{
    QTest::addColumn<QString>("root");
    // A list, because the right answer for some rows depends on the machine.
    QTest::addColumn<QList<uint>>("allowed");

    // The root folder may lie on a disk, in memory, on a removable medium or on the network, for
    // instance in a container or a live system. What it may not be is unknown or missing.
    const QList<uint> local = {DriveFixed, DriveRamDisk, DriveRemovable, DriveRemote};
    QTest::newRow("root") << "/" << local;
    // Callers may end a root with a backslash, as Windows does; it must not become part of the
    // Linux path.
    QTest::newRow("root with backslash") << "/\\" << local;
    QTest::newRow("missing") << "/no/such/folder\\" << QList<uint>{DriveNoRootDirectory};
    QTest::newRow("not a path") << "Not available\\" << QList<uint>{DriveNoRootDirectory};
    QTest::newRow("empty") << "" << QList<uint>{DriveNoRootDirectory};
    // Only a folder can be a root. Where this file does not exist the answer is the same.
    QTest::newRow("a file") << "/etc/hostname" << QList<uint>{DriveNoRootDirectory};
    // The row is added only where the folder exists, as not every system or container has it.
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
        QTest::newRow("shared memory") << "/dev/shm" << QList<uint>{DriveRamDisk};
}

void tst_LinuxSystemQueries::driveType()
{
    QFETCH(QString, root);
    QFETCH(QList<uint>, allowed);
    const std::uint32_t type = queries().driveType(root.toStdU16String());
    QVERIFY2(allowed.contains(type), qPrintable(QString::number(type)));
}

void tst_LinuxSystemQueries::primaryGroupIsIdGroup()
{
    QProcess id;
    // The command id -gn prints the name of the effective group and a newline, which the trimming
    // below takes off.
    id.start(QStringLiteral("id"), {QStringLiteral("-gn")});
    QVERIFY(id.waitForFinished());
    const QString expected = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();

    std::u16string name;
    QVERIFY(queries().primaryGroupName(name));
    QCOMPARE(QString::fromStdU16String(name), expected);
}

void tst_LinuxSystemQueries::shellFoldersExistOrFail()
{
    // A sweep over many folder numbers, ending in two that are not folder numbers at all, -1 and
    // 0x7FFF. Which of them are set depends on the user's account, so only the form of an answer
    // is checked.
    const QList<int> folders = {0x1A, 0x21, 0x00, 0x06, 0x13, 0x05, 0x1B, 0x08,  0x09,
                                0x0B, 0x15, 0x02, 0x07, 0x1C, 0x20, 0x22, 0x27,  0x14,
                                0x0D, 0x3B, 0x0E, 0x30, 0x23, 0x28, -1,   0x7FFF};
    for (int csidl : folders) {
        const QString path = shellFolder(csidl);
        if (path.isEmpty())
            continue;
        // A path that is given must be absolute and must be an existing folder; a query that
        // cannot promise this has to fail.
        QVERIFY2(QDir::isAbsolutePath(path) && QFileInfo(path).isDir(), qPrintable(path));
        // Callers append their own separator, so the path must not end in one; only the root
        // itself consists of it.
        QVERIFY2(path == QLatin1String("/") || !path.endsWith(QLatin1Char('/')), qPrintable(path));
    }
    // No Linux counterpart: always unset.
    for (int csidl : {0x06, 0x08, 0x09, 0x0B, 0x13, 0x1B, 0x21, 0x22, 0x30, 0x3B})
        QVERIFY2(shellFolder(csidl).isEmpty(), qPrintable(QString::number(csidl)));
}

void tst_LinuxSystemQueries::shellFoldersFromXdg()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    CScopedEnvironment environment;
    environment.set("HOME", QFile::encodeName(home.path()));
    // With these three unset, the defaults of the XDG base directory specification apply, which
    // lie under the HOME set above. Values from the tester's session would lead out of the
    // temporary folder.
    environment.unset("XDG_CONFIG_HOME");
    environment.unset("XDG_DATA_HOME");
    environment.unset("XDG_CACHE_HOME");

    // The folders come first, since a folder that does not exist is not given. "Bilder" is left
    // out here although the file below names it.
    QDir dir(home.path());
    for (const char* folder : {".config/autostart", ".local/share/applications", ".cache",
                               "Schreibtisch", "Dokumente", "Vorlagen", "Musik"})
        QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
    QFile dirs(dir.filePath(QStringLiteral(".config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // The file holds the text $HOME as it stands, and the reader has to put the home folder in.
    // The German names show that the paths come from this file and not from built-in English
    // defaults.
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
               "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n"
               "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
               "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();

    const QString h = home.path();
    QCOMPARE(shellFolder(0x00), h + "/Schreibtisch");
    QCOMPARE(shellFolder(0x05), h + "/Dokumente");
    QCOMPARE(shellFolder(0x15), h + "/Vorlagen");
    QCOMPARE(shellFolder(0x0D), h + "/Musik");
    QCOMPARE(shellFolder(0x27), QString()); // set, but the folder does not exist
    // From here on the answers do not come from user-dirs.dirs but from the base folders and fixed
    // places beneath them.
    QCOMPARE(shellFolder(0x1A), h + "/.config");
    QCOMPARE(shellFolder(0x1C), h + "/.local/share");
    QCOMPARE(shellFolder(0x20), h + "/.cache");
    QCOMPARE(shellFolder(0x07), h + "/.config/autostart");
    QCOMPARE(shellFolder(0x02), h + "/.local/share/applications");
    QCOMPARE(shellFolder(0x28), h);
}

void tst_LinuxSystemQueries::plantedUserDirs_data()
{
    QTest::addColumn<QString>("plant");
    // Whether the entry in the planted file may count. Where it is false, the query must still
    // return, with no folder.
    QTest::addColumn<bool>("read");
    QTest::newRow("a FIFO") << "fifo" << false;
    QTest::newRow("a link to a FIFO") << "link to a fifo" << false;
    QTest::newRow("a link to a device") << "link to a device" << false;
    QTest::newRow("larger than any such file") << "large" << false;
    // The user's own configuration: a link there is the user's choice.
    QTest::newRow("a link to a regular file") << "link to a file" << true;
}

// Puts something unusual in the place of user-dirs.dirs, asks for the templates folder on a second
// thread, and checks both that the query returns and what it gives.
void tst_LinuxSystemQueries::plantedUserDirs()
{
    QFETCH(QString, plant);
    QFETCH(bool, read);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    CScopedEnvironment environment;
    environment.set("HOME", QFile::encodeName(home.path()));
    environment.unset("XDG_CONFIG_HOME");
    QDir dir(home.path());
    QVERIFY(dir.mkpath(QStringLiteral(".config")));
    // The folder exists in each row, so an empty answer means that the file was not used, not that
    // its target was missing.
    QVERIFY(dir.mkpath(QStringLiteral("Vorlagen")));
    const QString file = dir.filePath(QStringLiteral(".config/user-dirs.dirs"));
    const QByteArray name = QFile::encodeName(file);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QByteArray content = "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n";
    if (plant == QLatin1String("fifo")) {
        // Nobody opens this FIFO for writing, so a plain open for reading would wait.
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (plant == QLatin1String("link to a fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, file));
    } else if (plant == QLatin1String("link to a device")) {
        // Reading /dev/zero brings no end of file, so a reader that wanted the whole content would
        // not finish.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else if (plant == QLatin1String("large")) {
        QFile big(file);
        // The valid entry stands at the very start and zero bytes fill the file up to 8 MiB. A
        // reader that took only the first part would find the folder, so an empty answer shows
        // that the size led to the refusal.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.write(content) > 0);
        QVERIFY(big.resize(8 << 20));
    } else {
        QFile kept(dir.filePath(QStringLiteral("kept.dirs")));
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write(content) == content.size());
        kept.close();
        QVERIFY(QFile::link(kept.fileName(), file));
    }

    // On a thread of its own: an open that waited for a FIFO's writer would never return.
    std::atomic<bool> done{false};
    // Written by the query thread and read here only after the join, so the string needs no lock
    // of its own.
    QString templates;
    std::thread query([&] {
        templates = shellFolder(0x15);
        done = true;
    });
    // Ten seconds is the limit for calling the query stuck; normally the loop ends after a few
    // steps of 10 ms.
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QThread::msleep(10);
    const bool finished = done;
    if (!finished) {
        // Frees a stuck query, since opening a FIFO for writing lets the waiting open for reading
        // go on. With O_NONBLOCK this open fails at once when nobody waits, and so it cannot hang
        // in turn. Both places are tried because the FIFO may stand under either name.
        for (const QByteArray& waiting : {name, QFile::encodeName(fifo)}) {
            const int writer = ::open(waiting.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    // Joined before any check that could leave the function: destroying a thread that is still
    // joinable ends the program, and the lambda uses local variables by reference.
    query.join();
    QVERIFY2(finished, "the query waited on the planted file");
    QCOMPARE(templates, read ? home.path() + QStringLiteral("/Vorlagen") : QString());
}

void tst_LinuxSystemQueries::commonAppData()
{
    CScopedEnvironment environment;
    QTemporaryDir shared;
    // The slash at the end is on purpose: the answer must come without it.
    environment.set("DIAGNOVA_COMMON_APPDATA", QFile::encodeName(shared.path() + "/"));
    QCOMPARE(shellFolder(0x23), shared.path());
    // A set variable that names a missing folder makes the query fail. It does not fall back to
    // /var/lib, which applies only once the variable is unset below.
    environment.set("DIAGNOVA_COMMON_APPDATA", QFile::encodeName(shared.path() + "/missing"));
    QCOMPARE(shellFolder(0x23), QString());
    environment.unset("DIAGNOVA_COMMON_APPDATA");
    QCOMPARE(shellFolder(0x23), QFileInfo(QStringLiteral("/var/lib")).isDir()
                                    ? QStringLiteral("/var/lib")
                                    : QString());
}

// Written out instead of a QTEST macro, because the program has a second use as the child of
// defaultLanguageNumbers. The application object comes first, since applicationFilePath needs it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Checked before Qt Test sees the arguments, as it would reject this one as unknown.
    if (argc == 2 && qstrcmp(argv[1], printNumbersArgument) == 0)
        return printDefaultNumbers();
    tst_LinuxSystemQueries test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_linuxsystemqueries.moc"
