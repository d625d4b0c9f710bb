// The Windows PC log's handlers on this machine: the real platform layer answers, the registry
// stand-in holds the suite's entries, the temporary folder its log files. Every value shown is
// either a fact of this machine or the fallback text for a fact it does not have. (The program
// on Linux shows the Linux PC log, tst_linuxpclogmachine.)

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/sources/pc/cwindowsenvlogsource.h"
#include "tests/log/sources/logtreehelpers.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/testdatadir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <grp.h>
#include <unistd.h>

namespace {

// Works out the expected text for an offset in seconds, apart from the code under test: a sign,
// the hours, and the minutes if there are some. 3600 gives "+1", 19800 gives 330 minutes and
// "+5:30", and -12600 gives "-3:30".
QString offsetText(int seconds)
{
    const int minutes = seconds / 60;
    // The sign is taken from the minutes and the digits from their magnitude. For -1800 seconds
    // the hours are 0, which could not carry a minus, yet the text is correctly "-0:30".
    const int magnitude = minutes < 0 ? -minutes : minutes;
    QString text = minutes < 0 ? QStringLiteral("-") : QStringLiteral("+");
    text += QString::number(magnitude / 60);
    // Whole hours get no minutes part, and minutes are not padded to two digits: 300 seconds give
    // "+0:5", the form that timeZoneOffset_data() in tst_pclogositems.cpp also expects.
    if (magnitude % 60)
        text += QLatin1Char(':') + QString::number(magnitude % 60);
    return text;
}

// The makers on the machine running the test are unknown, so only the form is checked: a fallback
// text, or a list without repeats.
bool isMakerList(const QString& value)
{
    if (value == QLatin1String("Not available") || value == QLatin1String("No devices present"))
        return true;
    const QStringList makers = value.split(QStringLiteral("; "));
    // A set drops equal entries, so the two sizes agree exactly when no maker occurs twice.
    return makers.size() == QSet<QString>(makers.begin(), makers.end()).size();
}

} // namespace

// The log is retrieved once, in initTestCase(), and the test functions then read the finished tree
// without changing it. Members are destroyed in reverse order, so the source goes first, then the
// environment, then the test data its variables point to.
class TestPcLogMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sectionsAndSteps();
    void operatingSystem();
    void hardware();
    void installedSoftware();

private:
    CTestDataDir m_data{QStringLiteral("pclog")};
    CScopedEnvironment m_environment;
    CWindowsEnvLogSource m_source;
    // The step numbers in the order they were reported, copied from the signal spy, which does not
    // outlive initTestCase().
    QList<int> m_steps;
    // Points into the content held by m_source and is not deleted here. It is valid as long as
    // that content is, and a second retrieve() could make it stale.
    const CLogItem* m_root = nullptr;
    // With m_after it encloses the retrieval, so that the time stamp in the log can be checked
    // without a fixed clock.
    QDateTime m_before;
    QDateTime m_after;
};

// Runs once before the other functions. If a check fails here, Qt Test skips them, which is why
// they use m_root without testing it again.
void TestPcLogMachine::initTestCase()
{
    QVERIFY(m_data.isValid());
    // Both variables are set before the thread starts, since the environment is shared by all
    // threads and the retrieval depends on them. encodeName() turns the paths into the bytes that
    // file functions expect.
    m_environment.set("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(m_data.filePath("registry.ini")));
    m_environment.set("TMPDIR", QFile::encodeName(m_data.filePath("temp")));

    // As in the program, on a thread of its own.
    QSignalSpy progress(&m_source, &CProgressReporter::progressChanged);
    // One second early because the stamp in the log has whole seconds. A retrieval starting at
    // 10.7 s may be stamped 10 s, which would otherwise lie before m_before.
    m_before = QDateTime::currentDateTimeUtc().addSecs(-1);
    std::unique_ptr<QThread> thread(QThread::create([this] { m_source.retrieve(); }));
    thread->start();
    // Waits at most a minute, so a hanging retrieval fails the test instead of blocking it. After
    // it the worker has ended, and both the spy and the tree can be read here without locking.
    QVERIFY(thread->wait(60000));
    m_after = QDateTime::currentDateTimeUtc();
    // The step number is the first argument of the signal. as_const() keeps the loop from
    // detaching the spy's list.
    for (const QList<QVariant>& arguments : std::as_const(progress))
        m_steps.append(arguments.at(0).toInt());
    QVERIFY(m_source.content()->isValid());
    m_root = m_source.content()->rootItem();
    QVERIFY(m_root);
}

// Comparing with the full list 1 to 17 catches a step that is left out, repeated or out of order,
// which a plain count would miss. A handler that adds a step changes both numbers here.
void TestPcLogMachine::sectionsAndSteps()
{
    QCOMPARE(m_source.stepCount(), 17);
    QList<int> expected;
    for (int i = 1; i <= 17; ++i)
        expected.append(i);
    QCOMPARE(m_steps, expected);
    QCOMPARE(childNames(m_root),
             QStringList({"Operating system", "Hardware", "Installed software"}));
}

// Facts of the machine are asked for a second time through Qt or the system and compared with the
// log. Where Linux has no such fact, the fallback text is expected.
void TestPcLogMachine::operatingSystem()
{
    const CLogItem* os = childNamed(m_root, "Operating system");
    QCOMPARE(childNames(os).size(), 8);
    // Linux has no Windows version.
    QCOMPARE(childValue(os, "Windows version"), QStringLiteral("Not available"));
    QCOMPARE(childValue(os, "Windows Service Pack"), QStringLiteral("Not available"));
    QVERIFY(!childValue(os, "Operating system language").isEmpty());

    // The group of the process's effective group id. The returned record belongs to the C library
    // and may be overwritten by a later lookup, so it is used right away.
    const group* primary = getgrgid(getegid());
    QVERIFY(primary);
    QCOMPARE(childValue(os, "Primary user group"), QString::fromLocal8Bit(primary->gr_name));

    const CLogItem* folders = childNamed(os, "Windows shell folders");
    QCOMPARE(childNames(folders).size(), 22);
    // A named const copy, so the loop neither detaches the list nor runs over a temporary.
    const QList<CLogItem*> folderItems = folders->children();
    for (const CLogItem* folder : folderItems) {
        // Which folders exist depends on the machine, so each one may be unset, but a path that is
        // shown has to lead to a real directory. The message names the folder that failed.
        QVERIFY2(folder->value() == QLatin1String("(not set)") ||
                     QFileInfo(folder->value()).isDir(),
                 qPrintable(folder->name() + ": " + folder->value()));
    }
    // No Windows folder such as the cookies has a place on Linux.
    QCOMPARE(childValue(folders, "Cookies"), QStringLiteral("(not set)"));

    const CLogItem* locale = childNamed(os, "Windows locale information");
    QCOMPARE(childNames(locale).size(), 9);
    QCOMPARE(childValue(locale, "Decimal symbol"), QLocale::system().decimalPoint());
    QCOMPARE(childValue(locale, "List separator"), QStringLiteral("Not available"));
    QCOMPARE(childValue(locale, "Measurement system"),
             QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                 ? QStringLiteral("U.S.")
                 : QStringLiteral("Metric system (S.I.)"));

    const CLogItem* environment = childNamed(os, "Environment variables");
    // The expected value comes from this process's own environment. A variable that is empty is
    // treated like one that is not set.
    for (const char* name : {"PROCESSOR_ARCHITECTURE", "TEMP", "TMP", "WINDIR"}) {
        const QString value = qEnvironmentVariable(name);
        QCOMPARE(childValue(environment, name),
                 value.isEmpty() ? QStringLiteral("Not available") : value);
    }
    const CLogItem* home = childNamed(environment, "Home directory");
    QCOMPARE(childNames(home).size(), 4);
    // With a home drive set, the three answers would depend on the machine, so they are compared
    // just for the usual Linux case without one.
    if (qEnvironmentVariableIsEmpty("HOMEDRIVE")) {
        QCOMPARE(childValue(home, "HOMEDRIVE variable"), QStringLiteral("Not available"));
        QCOMPARE(childValue(home, "HOMEDRIVE drive type"), QStringLiteral("invalid root path"));
        QCOMPARE(childValue(home, "Does home directory exist"), QStringLiteral("no"));
    }

    const CLogItem* zone = childNamed(os, "Time zone information");
    const QTimeZone system = QTimeZone::systemTimeZone();
    // Without a valid zone the item carries the fallback text itself and has no children to
    // compare, so the test ends here.
    if (!system.isValid()) {
        QCOMPARE(zone->value(), QStringLiteral("Not available"));
        return;
    }
    // The stand-in registry holds no zone names.
    QCOMPARE(childValue(zone, "Time zone"), QStringLiteral("Not available"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The standard offset, without the daylight part: a zone one hour ahead of UTC shows "+1" in
    // summer too, and the line below tells whether daylight saving is on.
    QCOMPARE(childValue(zone, "UTC offset"), offsetText(system.standardTimeOffset(now)));
    QCOMPARE(childValue(zone, "Daylight saving adjustment"),
             system.isDaylightTime(now) ? QStringLiteral("on") : QStringLiteral("off"));
    QDateTime stamp = QDateTime::fromString(childValue(zone, "UTC timestamp"), Qt::ISODate);
    // The text names no zone and is therefore parsed as local time. This keeps the clock reading
    // and declares it to be UTC; without it the comparison would be off by the local offset.
    stamp.setTimeZone(QTimeZone::utc());
    QVERIFY(stamp >= m_before && stamp <= m_after);
}

// Checks which items the section has and in what order, then the form of the maker lists, since
// their content depends on the machine.
void TestPcLogMachine::hardware()
{
    const CLogItem* hardware = childNamed(m_root, "Hardware");
    QCOMPARE(childNames(hardware),
             QStringList({"USB manufacturer", "Infrared manufacturer", "Bluetooth manufacturer",
                          "Bluetooth information"}));
    for (const char* label :
         {"USB manufacturer", "Infrared manufacturer", "Bluetooth manufacturer"})
        QVERIFY2(isMakerList(childValue(hardware, label)), label);
    // The middleware is not bound in this test.
    const CLogItem* bluetooth = childNamed(hardware, "Bluetooth information");
    QCOMPARE(childNames(bluetooth), QStringList({"Bluetooth state"}));
    QCOMPARE(childValue(bluetooth, "Bluetooth state"), QStringLiteral("Off"));
}

// The values come from the suite's registry file and temporary folder named in initTestCase(), so
// exact texts can be expected here, unlike for the machine's own facts.
void TestPcLogMachine::installedSoftware()
{
    const CLogItem* software = childNamed(m_root, "Installed software");
    QCOMPARE(childNames(software), QStringList({"Trovane Syncora", "Tethra version",
                                                "Wirelet version", "Trovane Syncora files"}));
    const CLogItem* suite = childNamed(software, "Trovane Syncora");
    QCOMPARE(childValue(suite, "Version"), QStringLiteral("7.1.18.0"));
    QCOMPARE(childValue(suite, "Language"), QStringLiteral("English (United States)"));
    QCOMPARE(childValue(software, "Tethra version"), QStringLiteral("7.1.22.0"));
    QCOMPARE(childValue(software, "Wirelet version"), QStringLiteral("7.0.5.0"));

    const CLogItem* files = childNamed(software, "Trovane Syncora files");
    QCOMPARE(childNames(files), QStringList({"Tethra.log", "HuxRegPermissions.log"}));
    // The layout of a log file in the tree: its full path, a line of 25 dashes, an empty line,
    // then the text of the file.
    QCOMPARE(childValue(files, "Tethra.log"),
             m_data.filePath("temp/Tethra.log") + "\n" + QString(25, QLatin1Char('-')) +
                 "\n\nTethra 7.1.22.0 started\nconnection over USB ready\n");
    // The item has a plain name while the path inside shows the dated file that was picked up.
    // Just the first line is compared, not the content.
    QVERIFY(childValue(files, "HuxRegPermissions.log")
                .startsWith(m_data.filePath("temp/HuxRegPermissions_20240101.log") + "\n"));
}

QTEST_GUILESS_MAIN(TestPcLogMachine)
#include "tst_pclogmachine.moc"
