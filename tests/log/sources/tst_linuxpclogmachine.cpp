// The Linux PC log of this machine, checked against what the system's own tools say: uname,
// the shell reading /etc/os-release, locale, date, id and dpkg-query. The substitute middleware
// is loaded, so the log names the library file the loader opened.

#include "middleware/api/middlewareapi.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/sources/pc/clinuxenvlogsource.h"
#include "tests/log/sources/logtreehelpers.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

/** The standard output of \a program with \a arguments, trimmed; empty when it fails. */
QString output(const QString& program, const QStringList& arguments = {})
{
    // A program that cannot start, runs longer than 20 seconds, crashes or returns a non-zero code
    // gives the same empty string as one that printed nothing, so callers that need the difference
    // must check for emptiness themselves.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    // Trimming removes the final newline that the tools print, which would otherwise make the
    // exact comparisons fail.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool hasProgram(const char* name)
{
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

/** "NAME=value" and "NAME=\"value\"" lines of the locale tool, by name, without quotes. */
QHash<QString, QString> assignments(const QString& text)
{
    QHash<QString, QString> values;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines where nothing stands before it, so no value is stored
        // under an empty name.
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1);
        // The size check keeps a lone quote intact: it both starts and ends with a quote, yet is
        // no pair.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(equals), value);
    }
    return values;
}

/** The locale's name without the note that it is not installed. */
QString localeName(const QString& shown)
{
    // A text that begins with a parenthesis, such as "(not set)", is a whole value and stays as it
    // is. Otherwise everything from the first " (" on is cut off.
    return shown.startsWith(QLatin1Char('(')) ? shown : shown.section(QStringLiteral(" ("), 0, 0);
}

/** date's "+0100" and "-0330" as the log writes offsets: "+1", "-3:30". */
QString offsetOfDate(const QString& numeric)
{
    // The form is a sign, two digits of hours and two of minutes. Anything else, including the
    // empty result of a failed call, gives an empty string.
    if (numeric.size() != 5)
        return QString();
    // Converting to numbers drops leading zeros: "-0330" gives 3 and 30 and becomes "-3:30", while
    // "+0100" gives 1 and 0 and becomes "+1" without a minutes part.
    const int hours = numeric.mid(1, 2).toInt();
    const int minutes = numeric.mid(3, 2).toInt();
    QString text = numeric.left(1) + QString::number(hours);
    if (minutes)
        text += QLatin1Char(':') + QString::number(minutes);
    // Zero has one spelling, "+0", so "-0000" is turned round; "-0030" keeps its sign as "-0:30".
    return text == QLatin1String("-0") ? QStringLiteral("+0") : text;
}

} // namespace

// Qt Test runs initTestCase() first and cleanupTestCase() last. The log is read once in between
// those two, and the tests only read that one tree, so they do not depend on each other's order.
class TestLinuxPcLogMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void distributionAndKernel();
    void accountAndLocale();
    void timeZone();
    void devices();
    void phoneSoftware();
    void middlewareLibrary();

private:
    std::unique_ptr<CSimulatedPhones> m_phones;
    std::unique_ptr<CLinuxEnvLogSource> m_source;
    // Points into the content of m_source and is not owned here, so it must not be used after
    // m_source is reset.
    const CLogItem* m_root = nullptr;
};

void TestLinuxPcLogMachine::initTestCase()
{
    m_phones = std::make_unique<CSimulatedPhones>();
    QVERIFY(m_phones->isValid());
    // The phone is plugged in before the middleware is initialized and the log is read;
    // middlewareLibrary() later expects exactly this name in the log.
    QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"),
                               QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900")));
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    m_source = std::make_unique<CLinuxEnvLogSource>();
    // The content is checked directly after this call, with no event loop in between, so the test
    // relies on the tree being complete when retrieve() returns.
    m_source->retrieve();
    QVERIFY(m_source->content()->isValid());
    m_root = m_source->content()->rootItem();
    QVERIFY(m_root);
}

void TestLinuxPcLogMachine::cleanupTestCase()
{
    // Teardown runs in the reverse order of the setup: the log source goes first, then the
    // middleware is terminated, and the simulated phones are released last.
    m_source.reset();
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    m_phones.reset();
}

void TestLinuxPcLogMachine::distributionAndKernel()
{
    const CLogItem* os = childNamed(m_root, "Operating system");
    // The shell reads os-release as the format defines it.
    const QString pretty = output(QStringLiteral("sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral(". /etc/os-release && printf %s \"$PRETTY_NAME\"")});
    // A failed shell call would leave an empty string; stopping here keeps that from being
    // compared as if it were the distribution's name.
    QVERIFY(!pretty.isEmpty());
    QCOMPARE(childValue(os, "Distribution"), pretty);
    QCOMPARE(childValue(os, "Kernel"), output(QStringLiteral("uname"), {"-s", "-r"}));
    QCOMPARE(childValue(os, "Architecture"), output(QStringLiteral("uname"), {"-m"}));
    QCOMPARE(childValue(os, "Host name"), output(QStringLiteral("uname"), {"-n"}));
}

void TestLinuxPcLogMachine::accountAndLocale()
{
    const CLogItem* os = childNamed(m_root, "Operating system");
    QCOMPARE(childValue(os, "User name"), output(QStringLiteral("id"), {"-un"}));
    QCOMPARE(childValue(os, "Primary user group"), output(QStringLiteral("id"), {"-gn"}));
    // The log separates groups with a comma and a space, id with a space. Comparing them as sets
    // ignores the order and repeated names.
    const QStringList groups = childValue(os, "Groups").split(QStringLiteral(", "));
    const QStringList idGroups = output(QStringLiteral("id"), {"-Gn"}).split(QLatin1Char(' '));
    QCOMPARE(QSet<QString>(groups.begin(), groups.end()),
             QSet<QString>(idGroups.begin(), idGroups.end()));

    const CLogItem* locale = childNamed(os, "Locale settings");
    const QHash<QString, QString> tool = assignments(output(QStringLiteral("locale")));
    // Without this check a failed locale call would look like an empty LANG, and the comparisons
    // below would expect "(not set)".
    QVERIFY(tool.contains(QStringLiteral("LANG")));
    const QString lang = tool.value(QStringLiteral("LANG"));
    QCOMPARE(localeName(childValue(locale, "LANG")), lang.isEmpty() ? QStringLiteral("(not set)") : lang);
    // Each category the locale tool names is shown, or follows LANG.
    for (auto it = tool.constBegin(); it != tool.constEnd(); ++it) {
        // LC_ALL is an override for all categories rather than a category, so it is left out along
        // with LANG and other names.
        if (!it.key().startsWith(QLatin1String("LC_")) || it.key() == QLatin1String("LC_ALL"))
            continue;
        const QString shown = childValue(locale, it.key());
        // A category without an entry of its own must have LANG's value in the tool's output, or
        // "POSIX" when LANG is empty.
        if (shown == QLatin1String("<missing>"))
            QCOMPARE(it.value(), lang.isEmpty() ? QStringLiteral("POSIX") : lang);
        else
            QCOMPARE(localeName(shown), it.value());
    }
    // The formats as the locale tool reads them from the same locale data.
    const QHash<QString, QString> numeric =
        assignments(output(QStringLiteral("locale"), {"-k", "decimal_point", "thousands_sep"}));
    // With -k the tool prints each keyword with its value, as in d_fmt="%d.%m.%Y", which is the
    // form assignments() takes apart.
    const QHash<QString, QString> time =
        assignments(output(QStringLiteral("locale"), {"-k", "d_fmt", "t_fmt"}));
    QCOMPARE(childValue(locale, "Decimal symbol"), numeric.value(QStringLiteral("decimal_point")));
    const QString separator = numeric.value(QStringLiteral("thousands_sep"));
    QCOMPARE(childValue(locale, "Thousands separator"),
             separator.isEmpty() ? QStringLiteral("(none)") : separator);
    QCOMPARE(childValue(locale, "Date format"), time.value(QStringLiteral("d_fmt")));
    QCOMPARE(childValue(locale, "Time format"), time.value(QStringLiteral("t_fmt")));
    QCOMPARE(childValue(locale, "Character set"), output(QStringLiteral("locale"), {"charmap"}));
    const QString measurement =
        assignments(output(QStringLiteral("locale"), {"-k", "measurement"})).value("measurement");
    QCOMPARE(childValue(locale, "Measurement system"),
             measurement == QLatin1String("2") ? QStringLiteral("U.S.")
                                               : QStringLiteral("Metric system (S.I.)"));
}

void TestLinuxPcLogMachine::timeZone()
{
    const CLogItem* zone = childNamed(childNamed(m_root, "Operating system"), "Time zone information");
    const QString name = childValue(zone, "Time zone");
    // TZ takes precedence over /etc/localtime, so the link can confirm the name only while TZ is
    // unset or empty. For a target ending in "/zoneinfo/Europe/Berlin" the name "Europe/Berlin"
    // passes; the added slash makes the match begin at a path component.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo(QStringLiteral("/etc/localtime")).isSymLink()) {
        const QString target = QFileInfo(QStringLiteral("/etc/localtime")).symLinkTarget();
        QVERIFY2(target.endsWith(QLatin1Char('/') + name), qPrintable(target + " " + name));
    }
    if (name == QLatin1String("Not available"))
        return;
    // date and the log read the clock a moment apart; a change of the offset in between would
    // show here once in years.
    QCOMPARE(childValue(zone, "UTC offset"), offsetOfDate(output(QStringLiteral("date"), {"+%z"})));
}

void TestLinuxPcLogMachine::devices()
{
    const CLogItem* hardware = childNamed(m_root, "Hardware");
    // USB devices are the entries of the USB bus without a ":" (those are interfaces).
    const QStringList entries = QDir(QStringLiteral("/sys/bus/usb/devices"))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Entries "usb1", "1-2" and "1-2:1.0" count as two devices, root hubs included. The log was
    // read in initTestCase() and the directory is read now, so the numbers agree only if nothing
    // was plugged or unplugged meanwhile.
    int devices = 0;
    for (const QString& entry : entries)
        devices += entry.contains(QLatin1Char(':')) ? 0 : 1;
    const CLogItem* usb = childNamed(hardware, "USB devices");
    QVERIFY(usb);
    if (devices == 0)
        QCOMPARE(usb->value(), QStringLiteral("No devices present"));
    else
        QCOMPARE(int(usb->children().size()), devices);

    // The wildcard also lets through names such as "hci0:12", which belong to connections; the
    // expression keeps only "hci" followed by digits. A missing directory gives an empty list.
    const QStringList adapters =
        QDir(QStringLiteral("/sys/class/bluetooth"))
            .entryList({QStringLiteral("hci*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)
            .filter(QRegularExpression(QStringLiteral("^hci[0-9]+$")));
    const CLogItem* bluetooth = childNamed(hardware, "Bluetooth adapters");
    QVERIFY(bluetooth);
    if (adapters.isEmpty())
        QCOMPARE(bluetooth->value(), QStringLiteral("No devices present"));
    else
        for (const QString& adapter : adapters)
            QVERIFY2(childNamed(bluetooth, adapter), qPrintable(adapter));
}

void TestLinuxPcLogMachine::phoneSoftware()
{
    const CLogItem* software =
        childNamed(childNamed(m_root, "Installed software"), "Phone connection software");
    QVERIFY(software);
    // The skip leaves the whole function, so the usbmuxd service is not compared either.
    if (!hasProgram("dpkg-query"))
        QSKIP("no package database on this machine");
    // The label is the entry's name in the log, the package is what dpkg-query is asked for; they
    // differ where the package name carries a library version.
    const struct
    {
        const char* label;
        const char* package;
    } packages[] = {{"usbmuxd", "usbmuxd"},
                    {"libimobiledevice", "libimobiledevice6"},
                    {"libmtp", "libmtp9"},
                    {"adb", "adb"}};
    for (const auto& entry : packages) {
        const QString status = output(QStringLiteral("dpkg-query"),
                                      {"-W", "-f=${db:Status-Status} ${Version}", entry.package});
        const QString shown = childValue(software, entry.label);
        // The prefix is ten characters long, hence mid(10): "installed 1.1.1-5" is expected as
        // "1.1.1-5 (package usbmuxd)". An unknown package makes dpkg-query fail and gives an empty
        // status, and a removed one with remaining settings reports "config-files"; both count as
        // not installed.
        if (status.startsWith(QLatin1String("installed ")))
            QCOMPARE(shown, status.mid(10) + QStringLiteral(" (package ") + entry.package + ")");
        else
            QCOMPARE(shown, QStringLiteral("Not installed"));
    }
    if (hasProgram("pgrep")) {
        // pgrep prints process numbers for an exact name match and returns a non-zero code without
        // one, which output() turns into an empty string.
        const bool running = !output(QStringLiteral("pgrep"), {"-x", "usbmuxd"}).isEmpty();
        QCOMPARE(childValue(software, "usbmuxd service").startsWith(QLatin1String("Running")),
                 running);
    }
}

// Both library paths are resolved to canonical form before they are compared, so symbolic links or
// a different spelling of the same file do not matter.
void TestLinuxPcLogMachine::middlewareLibrary()
{
    const CLogItem* library =
        childNamed(childNamed(m_root, "Installed software"), "Middleware library");
    QVERIFY(library);
    // The file the loader opened: the one the registry stand-in names.
    QCOMPARE(QFileInfo(childValue(library, "Path")).canonicalFilePath(),
             QFileInfo(CSimulatedPhones::substituteLibrary()).canonicalFilePath());
    QCOMPARE(childValue(library, "Kind"), QStringLiteral("Substitute middleware (simulated phones)"));
    // For the substitute this entry must be absent from the log, not merely empty.
    QCOMPARE(childValue(library, "Library named there"), QStringLiteral("<missing>"));
    const CLogItem* demo = childNamed(childNamed(m_root, "Installed software"), "Demo set");
    QVERIFY(demo);
    QCOMPARE(childValue(demo, "Simulated phones"), QStringLiteral("ada-t900"));
}

// The test needs no display, as this main creates no GUI application. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLinuxPcLogMachine)
#include "tst_linuxpclogmachine.moc"
