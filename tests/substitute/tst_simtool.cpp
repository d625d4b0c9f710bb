/*
 * Runs the simulator's command line tool as a separate process and checks its exit code, its
 * output and what it did to the phones folder. Each test gets a fresh fixture with the phone "ada"
 * plugged in, runs one or more commands through runTool(), and then looks at the folders itself.
 * The expected codes are 0 for success, 1 for a refused command and, where bad arguments are
 * tested, 1 or 2. The release and reload commands are judged by the named events they set instead.
 */
#include "middleware/api/middlewareapi.h"
#include "tests/support/middleware/csimulatedphones.h"

#include "platform/native/nativeevent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// The exit code stays -1 unless the tool ended normally, so a crash or a timeout matches none of
// the codes the tests expect.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(CSimulatedPhones::simTool(), arguments);
    Run run;
    // A tool that could not be started also ends up here, not only one that runs past 30 seconds.
    // The output fields then stay empty and the code -1.
    if (!process.waitForFinished(30000)) {
        process.kill();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

/** The diagnova-sim tool: phones folder changes and the middleware's events. */
class tst_SimTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsPluggedAndUnpluggedPhones();
    void unplugAndPlugMoveTheFolder();
    void plugCopiesAPhoneFolder();
    void changeRewritesTheDescription();
    void namesOutsideThePhonesFolderAreRefused_data();
    void namesOutsideThePhonesFolderAreRefused();
    void signalsReleaseAndReload();
    void probeSeesThePhones();

private:
    QString phone(const QString& folder) const { return m_fixture->phonePath(folder); }
    std::unique_ptr<CSimulatedPhones> m_fixture;
};

// Runs before every test function and every data row, so a phone moved or rewritten by one of them
// is whole again for the next.
void tst_SimTool::init()
{
    m_fixture = std::make_unique<CSimulatedPhones>();
    QVERIFY(m_fixture->isValid());
    QVERIFY(m_fixture->plug(QStringLiteral("ada"),
                            CSimulatedPhones::descriptionWithLines(QStringLiteral("004401"),
                                                                   "connection = usb, 1001\n")));
}

void tst_SimTool::cleanup()
{
    m_fixture.reset();
}

void tst_SimTool::listsPluggedAndUnpluggedPhones()
{
    QVERIFY(m_fixture->plug(QStringLiteral("ben"),
                            CSimulatedPhones::descriptionWithLines(QStringLiteral("004402"))));
    // This text is no valid description. The phone has to be left out of the list and named on
    // stderr, which is why two lines are expected below although three phones were plugged in.
    QVERIFY(m_fixture->plug(QStringLiteral("zed"), "broken"));
    QVERIFY(runTool({QStringLiteral("unplug"), QStringLiteral("ben")}).exitCode == 0);

    const Run run = runTool({QStringLiteral("list")});
    QCOMPARE(run.exitCode, 0);
    // Without trimmed() the newline at the end would give split() an empty extra element, and the
    // count would be one too high.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith("ada") && lines[0].contains("plugged") &&
            lines[0].contains("004401") && lines[0].contains("usb:1001"));
    QVERIFY(lines[1].startsWith("ben") && lines[1].contains("unplugged"));
    QVERIFY2(run.err.contains("skipped phone folder \"zed\""), run.err.constData());
}

void tst_SimTool::unplugAndPlugMoveTheFolder()
{
    QCOMPARE(runTool({QStringLiteral("unplug"), QStringLiteral("ada")}).exitCode, 0);
    QVERIFY(!QFileInfo::exists(phone(QStringLiteral("ada"))));
    QVERIFY(QFileInfo::exists(phone(QStringLiteral(".unplugged/ada/phone.conf"))));
    // The folder is on the shelf by now, so a second unplug finds no such phone and ends with 1.
    QCOMPARE(runTool({QStringLiteral("unplug"), QStringLiteral("ada")}).exitCode, 1);

    QCOMPARE(runTool({QStringLiteral("plug"), QStringLiteral("ada")}).exitCode, 0);
    QVERIFY(QFileInfo::exists(phone(QStringLiteral("ada/phone.conf"))));
    QCOMPARE(runTool({QStringLiteral("plug"), QStringLiteral("nobody")}).exitCode, 1);
}

void tst_SimTool::plugCopiesAPhoneFolder()
{
    // The source lies in the scratch folder, not among the phones. Its last part, "cleo", becomes
    // the name of the plugged folder.
    const QString source = m_fixture->scratchPath() + QStringLiteral("/cleo");
    QVERIFY(QDir().mkpath(source + QStringLiteral("/fs/C/Data")));
    QFile description(source + QStringLiteral("/phone.conf"));
    QVERIFY(description.open(QIODevice::WriteOnly));
    description.write(CSimulatedPhones::descriptionWithLines(QStringLiteral("004403")));
    description.close();
    QFile data(source + QStringLiteral("/fs/C/Data/x.xml"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write("<x/>");
    data.close();

    QCOMPARE(runTool({QStringLiteral("plug"), source}).exitCode, 0);
    QCOMPARE(readFile(phone(QStringLiteral("cleo/fs/C/Data/x.xml"))), QByteArray("<x/>"));
    QVERIFY(QFileInfo::exists(source));                              // a copy, the original stays
    QCOMPARE(runTool({QStringLiteral("plug"), source}).exitCode, 1); // plugged in already
}

void tst_SimTool::changeRewritesTheDescription()
{
    // Covers three rules in one run: a given key replaces its old line, a key given twice yields
    // two lines in the order of the arguments, and an empty value removes the key. The old "usb,
    // 1001" must therefore be gone and the serial, which was not named, kept.
    QCOMPARE(runTool({QStringLiteral("change"), QStringLiteral("ada"),
                      QStringLiteral("friendlyName=Ada's new phone"),
                      QStringLiteral("connection=bluetooth, 7"),
                      QStringLiteral("connection=usb, 8"), QStringLiteral("description=")})
                 .exitCode,
             0);
    const QByteArray text = readFile(phone(QStringLiteral("ada/phone.conf")));
    QVERIFY(text.contains("friendlyName = Ada's new phone\n"));
    QVERIFY(text.contains("connection = bluetooth, 7\nconnection = usb, 8\n"));
    QVERIFY(!text.contains("usb, 1001"));
    QVERIFY(!text.contains("description"));
    QVERIFY(text.contains("serial = 004401"));

    // A change that would damage the description is refused and changes nothing.
    const Run refused = runTool({QStringLiteral("change"), QStringLiteral("ada"),
                                 QStringLiteral("connection=carrier pigeon")});
    QCOMPARE(refused.exitCode, 1);
    // The whole text is compared, so even a partly applied change would show.
    QCOMPARE(readFile(phone(QStringLiteral("ada/phone.conf"))), text);
}

void tst_SimTool::namesOutsideThePhonesFolderAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unplug parent") << QStringList{QStringLiteral("unplug"), QStringLiteral("..")};
    QTest::newRow("unplug path") << QStringList{QStringLiteral("unplug"), QStringLiteral("../ada")};
    QTest::newRow("change path") << QStringList{
        QStringLiteral("change"), QStringLiteral("../phones/ada"), QStringLiteral("model=x")};
    // The shelf for unplugged phones lies inside the phones folder itself, but it must not be
    // moved as though it were a phone.
    QTest::newRow("unplug shelf") << QStringList{QStringLiteral("unplug"),
                                                 QStringLiteral(".unplugged")};
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("explode")};
}

void tst_SimTool::namesOutsideThePhonesFolderAreRefused()
{
    QFETCH(QStringList, arguments);
    const QByteArray before = readFile(phone(QStringLiteral("ada/phone.conf")));
    const Run run = runTool(arguments);
    // Either code will do, but not 0 and not the -1 of a crash or timeout.
    QVERIFY(run.exitCode == 1 || run.exitCode == 2);
    QCOMPARE(readFile(phone(QStringLiteral("ada/phone.conf"))), before);
}

void tst_SimTool::signalsReleaseAndReload()
{
    // The event is created before the tool runs and held open until it has been checked. A wait of
    // 0 ms only looks at its state: timed out before the command, index 0, the one event passed,
    // after it.
    for (const auto& [command, name] :
         {std::pair<QString, const char16_t*>{QStringLiteral("release"), MwReleaseEventName},
          std::pair<QString, const char16_t*>{QStringLiteral("reload"), MwReloadEventName}}) {
        const Platform::NativeEvent event = Platform::createNamedNativeEvent(name);
        QVERIFY(event);
        QCOMPARE(Platform::waitForNativeEvents(&event, 1, 0), Platform::WaitTimedOut);
        QCOMPARE(runTool({command}).exitCode, 0);
        QCOMPARE(Platform::waitForNativeEvents(&event, 1, 0), 0);
        // Reset before closing, so that the signal does not stay set should the event still be
        // open elsewhere.
        Platform::resetNativeEvent(event);
        Platform::closeNativeEvent(event);
    }
}

void tst_SimTool::probeSeesThePhones()
{
    // The fixture's registry has to name the library before the tool starts, as the probe looks
    // for the middleware there.
    QVERIFY(m_fixture->writeRegistry(
        CSimulatedPhones::registryNaming(CSimulatedPhones::substituteLibrary())));
    const Run run = runTool({QStringLiteral("probe")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("1 device(s)") && run.out.contains("004401"), run.out.constData());
}

QTEST_GUILESS_MAIN(tst_SimTool)
#include "tst_simtool.moc"
