// The updater log on real files: the flash log in a temporary folder of the test's own and the
// service layer's logs below a common application data folder of its own.

#include "log/clogcontent.h"
#include "log/sources/files/findnewestfile.h"
#include "log/sources/updater/cupdexlogsource.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/progresssteps.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Relative to the test data folder. The environment variable set in init() points only at
// "appdata", so the source has to find the rest of the path itself.
const QString servolaFolder = QStringLiteral("appdata/Trovane/Servola/Logs");
// These texts must match the files in the test data; change both together. The escape \xe9 is the
// Latin-1 code of an e with an acute accent, and it ends there only because a space follows: a hex
// digit would be taken as part of it.
const QString flashText = QString::fromLatin1("Flashing T-900, caf\xe9 edition\n"
                                              "step 1 of 2 done\nstep 2 of 2 done\n");
const QString servolaText = QStringLiteral("Servola service started\nupdate check finished\n");

// The heading expected above each file's text: the path in native notation between two rules, then
// an empty line.
QString banner(const QString& path)
{
    return "----------\n" + QDir::toNativeSeparators(path) + "\n----------\n\n";
}

} // namespace

// Each test starts from the same state, one flash log and one service layer log, and removes or
// changes what its case needs. The folders are real, so init() builds them anew for every test.
class TestUpdexLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void titleAndSteps();
    void bothLogs();
    void onlyServiceLayerLog();
    void onlyFlashLog();
    void emptyFlashLog();
    void noLogAtAll();
    void newestServiceLayerLog();
    void sameTimeLaterNameWins();
    void folderNamedLikeALog();
    void noCommonAppDataFolder();
    void linkedFlashLogNotFollowed();
    void pauseProcessesEvents();
    void fillsTheContentItIsGiven();

    void findNewestFileTies();

private:
    QString flashLog() const { return m_temp->filePath("adl_flash.log"); }
    QString servolaLog(const QString& name) const
    {
        return m_data->filePath(servolaFolder + "/" + name);
    }
    /** Leaves only \a name (or nothing) in the service layer's log folder. */
    void keepServolaLog(const QString& name);

    // Held by pointer so that init() can make fresh ones for each test and cleanup() can choose
    // the order in which they go.
    std::unique_ptr<CTestDataDir> m_data;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<CScopedEnvironment> m_environment;
};

void TestUpdexLog::init()
{
    m_data = std::make_unique<CTestDataDir>("updexlog");
    QVERIFY(m_data->isValid());
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    // This moves the file out of m_data, which is one reason why m_data cannot be shared between
    // tests. QFile::rename() does not overwrite, so the target must not exist yet.
    QVERIFY(QFile::rename(m_data->filePath("adl_flash.log"), flashLog()));
    m_environment = std::make_unique<CScopedEnvironment>();
    m_environment->set("TMPDIR", QFile::encodeName(m_temp->path()));
    m_environment->set("DIAGNOVA_COMMON_APPDATA", QFile::encodeName(m_data->filePath("appdata")));
    // With a single log left, the outcome does not depend on the modification times of the test
    // data, which are not set here.
    keepServolaLog("servola_20240102.log");
}

void TestUpdexLog::cleanup()
{
    // The environment goes first, so its variables do not name folders that have already been
    // deleted.
    m_environment.reset();
    m_temp.reset();
    m_data.reset();
}

void TestUpdexLog::keepServolaLog(const QString& name)
{
    QDir folder(m_data->filePath(servolaFolder));
    // The names are collected before anything is removed, so the loop does not depend on the
    // changing folder. A null name matches no entry, so then every file goes; subfolders are not
    // listed and stay.
    const QStringList entries = folder.entryList(QDir::Files);
    for (const QString& entry : entries) {
        if (entry != name)
            QVERIFY(folder.remove(entry));
    }
}

void TestUpdexLog::titleAndSteps()
{
    CUpdexLogSource source;
    QCOMPARE(source.title(), QStringLiteral("Updex log"));
    QVERIFY(!source.isStructured());
    QVERIFY(source.content()->isDocument());
    QCOMPARE(source.content()->name(), QStringLiteral("Updex log"));
    QCOMPARE(source.stepCount(), 2);
}

void TestUpdexLog::bothLogs()
{
    CUpdexLogSource source;
    source.retrieve();
    QVERIFY(source.content()->isValid());
    QVERIFY(source.content()->document());
    // Each file contributes its banner, its text and a line break. The additional "\n" in the
    // middle belongs to the service layer's part and separates it from what comes before.
    QCOMPARE(*source.content()->document(), banner(flashLog()) + flashText + "\n" + "\n" +
                                                banner(servolaLog("servola_20240102.log")) +
                                                servolaText + "\n");
}

void TestUpdexLog::onlyServiceLayerLog()
{
    QVERIFY(QFile::remove(flashLog()));
    CUpdexLogSource source;
    source.retrieve();
    QVERIFY(source.content()->isValid());
    const QString document = *source.content()->document();
    // The separating line break is written even with no flash log before it, so the document
    // starts with an empty line.
    QVERIFY(document.startsWith("\n----------\n"));
    QCOMPARE(document, "\n" + banner(servolaLog("servola_20240102.log")) + servolaText + "\n");
}

void TestUpdexLog::onlyFlashLog()
{
    keepServolaLog(QString());
    CUpdexLogSource source;
    source.retrieve();
    QVERIFY(source.content()->isValid());
    // Without a service layer log its separator is missing too: a single line break follows the
    // flash text.
    QCOMPARE(*source.content()->document(), banner(flashLog()) + flashText + "\n");
}

void TestUpdexLog::emptyFlashLog()
{
    QVERIFY(writeFile(flashLog(), QByteArray()));
    // Removes the folder itself, not just its files, so a missing folder is covered as well. An
    // empty flash log still counts as present: it gets its banner, and the content is valid.
    QVERIFY(QDir(m_data->filePath("appdata/Trovane/Servola")).removeRecursively());
    CUpdexLogSource source;
    source.retrieve();
    QVERIFY(source.content()->isValid());
    QCOMPARE(*source.content()->document(), banner(flashLog()) + "\n");
}

void TestUpdexLog::noLogAtAll()
{
    CUpdexLogSource source;
    source.retrieve();
    QVERIFY(source.content()->isValid());
    // Kept as a pointer: the comparison at the end is by address and shows that the very same
    // document object is still there.
    const QString* previous = source.content()->document();

    QVERIFY(QFile::remove(flashLog()));
    keepServolaLog(QString());
    QSignalSpy progress(&source, &CProgressReporter::progressChanged);
    source.retrieve();
    // Both steps are reported even when neither file is found, so the progress still reaches its
    // end.
    QCOMPARE(progressSteps(progress), QList<int>({1, 2}));
    CLogContent* content = source.content();
    QVERIFY(!content->isValid());
    QVERIFY(!content->isEmpty());
    QCOMPARE(content->statusTitle(), QStringLiteral("Updex log not present"));
    QCOMPARE(content->statusDescription(),
             QStringLiteral("Updex has not been run on this computer."));
    // The earlier document stays, unseen.
    QCOMPARE(content->document(), previous);
}

void TestUpdexLog::newestServiceLayerLog()
{
    keepServolaLog(QString());
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    QVERIFY(writeFile(servolaLog("a.log"), "newest\n"));
    QVERIFY(writeFile(servolaLog("z.log"), "older\n"));
    QVERIFY(writeFile(servolaLog("m.txt"), "not a log\n"));
    // The times are set after writing, since writing would change them again. They contradict the
    // names: a.log is 120 seconds newer than z.log, and m.txt, newer still, must be dropped for
    // its ending.
    QVERIFY(setModified(servolaLog("a.log"), base.addSecs(120)));
    QVERIFY(setModified(servolaLog("z.log"), base));
    QVERIFY(setModified(servolaLog("m.txt"), base.addSecs(600)));
    QVERIFY(QFile::remove(flashLog()));

    CUpdexLogSource source;
    source.retrieve();
    QCOMPARE(*source.content()->document(), "\n" + banner(servolaLog("a.log")) + "newest\n\n");
}

void TestUpdexLog::sameTimeLaterNameWins()
{
    keepServolaLog(QString());
    const QDateTime time = QDateTime::currentDateTimeUtc().addDays(-1);
    // Without regard to letter case "a" sorts before "B"; by code "B" would come first.
    QVERIFY(writeFile(servolaLog("a.log"), "first\n"));
    QVERIFY(writeFile(servolaLog("B.log"), "second\n"));
    // Equal times leave the choice to the name. The text "second" can only come from B.log, so it
    // tells which order was used.
    QVERIFY(setModified(servolaLog("a.log"), time));
    QVERIFY(setModified(servolaLog("B.log"), time));
    QVERIFY(QFile::remove(flashLog()));

    CUpdexLogSource source;
    source.retrieve();
    QCOMPARE(*source.content()->document(), "\n" + banner(servolaLog("B.log")) + "second\n\n");
}

void TestUpdexLog::folderNamedLikeALog()
{
    // The newest entry is a folder: it is passed over, and the log behind it is shown.
    QVERIFY(QDir().mkpath(servolaLog("latest.log")));
    // The log is dated back a day so that the folder just made is certainly the newer entry.
    QVERIFY(setModified(servolaLog("servola_20240102.log"),
                        QDateTime::currentDateTimeUtc().addDays(-1)));
    QVERIFY(QFile::remove(flashLog()));
    CUpdexLogSource source;
    source.retrieve();
    QVERIFY(source.content()->isValid());
    QCOMPARE(*source.content()->document(),
             "\n" + banner(servolaLog("servola_20240102.log")) + servolaText + "\n");
}

void TestUpdexLog::noCommonAppDataFolder()
{
    // Replaces the value from init() with a path that is never created. The result has to be the
    // same as for a folder without logs.
    m_environment->set("DIAGNOVA_COMMON_APPDATA", QFile::encodeName(m_temp->filePath("missing")));
    CUpdexLogSource source;
    source.retrieve();
    QCOMPARE(*source.content()->document(), banner(flashLog()) + flashText + "\n");
}

void TestUpdexLog::linkedFlashLogNotFollowed()
{
    // The temporary folder is shared: a link planted there is not read.
    QVERIFY(QFile::rename(flashLog(), m_data->filePath("private.txt")));
    // The link leads to a readable file with the full flash text, and no service layer log is left
    // to make the content valid. Only the refusal to follow the link explains the result.
    QVERIFY(QFile::link(m_data->filePath("private.txt"), flashLog()));
    keepServolaLog(QString());
    CUpdexLogSource source;
    source.retrieve();
    QVERIFY(!source.content()->isValid());
    QCOMPARE(source.content()->statusTitle(), QStringLiteral("Updex log not present"));
}

void TestUpdexLog::pauseProcessesEvents()
{
    CUpdexLogSource source;
    source.setStepOffset(20);
    QSignalSpy progress(&source, &CProgressReporter::progressChanged);
    QList<int> stepsAtTimer;
    // The timer can fire only if retrieve() processes events, as nothing else here does; otherwise
    // stepsAtTimer stays empty. With an offset of 20, the list {21} means that the first step was
    // reported and the second was not.
    QTimer::singleShot(50, &source, [&] { stepsAtTimer = progressSteps(progress); });
    source.retrieve();
    // The timer fired between the two files.
    QCOMPARE(stepsAtTimer, QList<int>({21}));
    QCOMPARE(progressSteps(progress), QList<int>({21, 22}));
}

void TestUpdexLog::fillsTheContentItIsGiven()
{
    CUpdexLogSource source;
    // False goes with a source that produces a text document instead of a tree of items.
    CLogContent standIn(false, source.title());
    source.setThreadContent(&standIn);
    source.retrieve();
    source.setThreadContent(nullptr);
    QVERIFY(standIn.isValid());
    QVERIFY(standIn.document());
    QVERIFY(source.content()->isEmpty());
    QVERIFY(!source.content()->document());
}

void TestUpdexLog::findNewestFileTies()
{
    QTemporaryDir folder;
    QDir dir(folder.path());
    dir.setNameFilters({"*.log"});
    // An empty folder gives an empty string, whichever way ties are decided.
    QCOMPARE(findNewestFile(dir, true), QString());
    QCOMPARE(findNewestFile(dir, false), QString());

    const QDateTime time = QDateTime::currentDateTimeUtc().addDays(-2);
    // Without regard to letter case the order is A, b, C; by code it would be A, C, b. Expecting
    // C.log as the last name therefore tells the two apart.
    for (const char* name : {"b.log", "C.log", "A.log"}) {
        QVERIFY(writeFile(dir.filePath(name), name));
        QVERIFY(setModified(dir.filePath(name), time));
    }
    QVERIFY(writeFile(dir.filePath("d.txt"), "newer, but not a log"));
    // The flag matters only for equal times: false takes the first name, true the last. The text
    // file is two days newer but does not pass the name filter.
    QCOMPARE(findNewestFile(dir, false), dir.absoluteFilePath("A.log"));
    QCOMPARE(findNewestFile(dir, true), dir.absoluteFilePath("C.log"));

    // One second is enough for the time to decide, and both settings of the flag then agree.
    QVERIFY(setModified(dir.filePath("b.log"), time.addSecs(1)));
    QCOMPARE(findNewestFile(dir, false), dir.absoluteFilePath("b.log"));
    QCOMPARE(findNewestFile(dir, true), dir.absoluteFilePath("b.log"));

    // Folders count as entries.
    QVERIFY(dir.mkdir("e.log"));
    // The folder was made just now and is newer than the dated logs. Only a name filter is set on
    // dir, so a caller that wants files alone has to see to that itself.
    QCOMPARE(findNewestFile(dir, true), dir.absoluteFilePath("e.log"));
}

// The QCoreApplication made here is also what lets the timer in pauseProcessesEvents() work.
QTEST_GUILESS_MAIN(TestUpdexLog)
#include "tst_updexlog.moc"
