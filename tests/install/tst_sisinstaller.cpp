/*
 * Installs package files on test phones through the real installer, connector and middleware
 * session, and checks the result on the phone's side. start() plugs the phones, opens the session
 * and puts the connector on a thread of its own; install() then runs on the test's thread and
 * keeps delivering progress signals while the transfer goes on elsewhere. CGatedConnector stops
 * that transfer at a chosen percentage, so that a slot can abort, start a second installation or
 * look at the dialog at a known moment. init() and cleanup() build and take down the whole setup
 * around each test.
 */
#include "base/core/filesafety.h"
#include "device/csyncoraconnector.h"
#include "install/cdiagnovasisinstaller.h"
#include "install/csisinstallationthread.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/device/cmiddlewaresession.h"
#include "tests/support/phones/cphonerig.h"
#include "twin/dialogs/cconfirmationdialog.h"
#include "twin/dialogs/cprogressdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

const QString PackageResource = QStringLiteral(":/sis/Diagnova.sis");
const QString InstalledPath = QStringLiteral("C:\\Data\\Installs\\Diagnova.sis");
// Tested as a bit with &, so a notice that carries further bits still counts as one of an
// installation.
constexpr std::uint32_t InstallOperation = 0x4000;

/** A real connector that can stop the middleware's transfer thread inside a progress notice
 *  until the test lets it go on, so that what the test does meanwhile happens in the middle of
 *  the transfer. */
class CGatedConnector : public CSyncoraConnector
{
public:
    using CSyncoraConnector::CSyncoraConnector;

    /** The next installation notice at or above \a percent waits for release(). */
    void holdAt(int percent) { m_holdAt = percent; }
    // The semaphore keeps count, so a release that comes before the wait is not lost: the waiting
    // thread then passes at once. For the same reason an extra call would let a later hold
    // through.
    void release() { m_release.release(); }
    // Turns true at the first hold and stays so for the life of the connector; it does not tell
    // whether the transfer is waiting right now.
    bool wasHeld() const { return m_held; }

    // Runs on the thread that transfers the package, while the tests set and read the gate from
    // theirs. The order is fixed: mark the hold, pass the notice on, then wait.
    std::int32_t MW_CALL notifyProgress(std::uint32_t operation, std::int32_t percent,
                                        std::uint32_t word2, std::uint32_t word3) override
    {
        // Read once, so that both comparisons below see the same value. After holdAt(50), a notice
        // of 48 passes, one of 52 is held, and the next one passes again because the mark was
        // reset.
        const int holdAt = m_holdAt;
        const bool hold = holdAt >= 0 && (operation & InstallOperation) && percent >= holdAt;
        // Marked before the notice goes out, so that whoever receives it sees the hold.
        if (hold) {
            // One call of holdAt() gives one hold; otherwise each later notice would stop as well.
            m_holdAt = -1;
            m_held = true;
        }
        // Passed on before the wait, because the arrival of this very notice is what makes a test
        // call release(). Waiting first would hold back its own wake-up.
        const std::int32_t result =
            CSyncoraConnector::notifyProgress(operation, percent, word2, word3);
        // Bounded, so that a broken test cannot hang the suite.
        if (hold)
            m_release.tryAcquire(1, 20000);
        return result;
    }

private:
    // A negative value means that no hold is asked for.
    std::atomic<int> m_holdAt{-1};
    std::atomic<bool> m_held{false};
    QSemaphore m_release;
};

// Gives an empty array when the file cannot be opened, which compares equal to an empty file.
// Where that matters, check first that the expected bytes are not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so no phone,
// session or temporary file is carried from one to the next.
class TestSisInstaller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void percentToStep_data();
    void percentToStep();
    void installsOnThePhone();
    void progressReachesTheDialog();
    void noPhoneSelected();
    void secondInstallWhileRunning();
    void replacesAnExtractedFile();
    void extractionError_data();
    void extractionError();
    void abortInTheMiddle();
    void abortBeforeTheTransfer();

private:
    /** Plugs \a serials, starts the connector on a thread of its own and waits until the
     *  sole phone is selected (none when empty). */
    void start(const QStringList& serials);
    /** A package file of \a size bytes outside the temporary folder. */
    QString bigPackage(qsizetype size);
    /** Whether the connector can still swap in a new device list (no read lock left held). */
    bool listCanBeReplaced();

    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<CScopedEnvironment> m_environment;
    std::unique_ptr<CPhoneRig> m_phones;
    std::unique_ptr<CMiddlewareSession> m_session;
    std::unique_ptr<QThread> m_connectorThread;
    // Owned here and deleted in cleanup(). It has no parent, since a QObject with a parent cannot
    // be moved to another thread.
    CGatedConnector* m_connector = nullptr;
};

void TestSisInstaller::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    // The private folder the package is extracted to lies below this one.
    m_environment = std::make_unique<CScopedEnvironment>();
    // Set before the phones and the session are created, so that they too start with this folder.
    // installsOnThePhone() checks that the extracted package really lies below it.
    m_environment->set("TMPDIR", QFile::encodeName(m_temp->filePath("tmp")));
    QVERIFY(QDir().mkpath(m_temp->filePath("tmp")));
    m_phones = std::make_unique<CPhoneRig>();
    QVERIFY(m_phones->isValid());
}

// Also runs after a failed test, so it has to cope with a setup that was only partly built. What
// uses something else goes first: the connector before the session it was made from, and the
// temporary folder last.
void TestSisInstaller::cleanup()
{
    // A test that failed in the middle may have left the transfer waiting at the gate, and the
    // steps below could then be kept waiting for up to twenty seconds.
    if (m_connector)
        m_connector->release();
    if (m_connectorThread) {
        // The thread must have ended before the connector is deleted from this thread, as a
        // QObject must not be deleted while its own thread may still be handling its events.
        m_connectorThread->quit();
        m_connectorThread->wait();
    }
    delete m_connector;
    m_connector = nullptr;
    m_connectorThread.reset();
    m_session.reset();
    m_phones.reset();
    m_environment.reset();
    m_temp.reset();
}

void TestSisInstaller::start(const QStringList& serials)
{
    for (const QString& serial : serials)
        QVERIFY(m_phones->plug(serial, {"usb, 1001"}));
    m_session = std::make_unique<CMiddlewareSession>();
    QVERIFY(m_session->isOpen());
    // The session notices plugged phones with a delay. Waiting for the full count here means that
    // the connector finds all of them at its first refresh.
    QTRY_COMPARE(m_session->deviceCount(), int(serials.size()));

    m_connectorThread = std::make_unique<QThread>();
    m_connector = new CGatedConnector(m_session->deviceManager());
    m_connector->moveToThread(m_connectorThread.get());
    m_connectorThread->start();
    // Without a phone there is no selection to wait for, and the poll below would run into its
    // timeout.
    if (serials.isEmpty())
        return;
    m_connector->refresh();
    // The selection arrives from the connector's thread, so it is polled. Each call hands out a
    // lock that is already held, and it is unlocked on each poll, valid or not; one left held
    // would keep the device list from being replaced.
    QTRY_VERIFY([this] {
        QReadWriteLock* lock = nullptr;
        const bool valid = m_connector->currentSelection(&lock).isValid();
        lock->unlock();
        return valid;
    }());
}

// Returns an empty path if the file cannot be created.
QString TestSisInstaller::bigPackage(qsizetype size)
{
    const QString path = m_temp->filePath("big.sis");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray data(size, '\0');
    // The quotient shifts the pattern, which would otherwise repeat every 256 bytes: byte 0 is 0,
    // but byte 256 is 1792 + 1, cut to 1. A lost, doubled or swapped block therefore shows up in
    // the comparison.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(i * 7 + i / 251);
    // The file object is destroyed on return, which flushes and closes it before the caller uses
    // the path.
    file.write(data);
    return path;
}

// A read lock left held would block the replacement, no devicesUpdated would arrive, and the wait
// would end after ten seconds with false.
bool TestSisInstaller::listCanBeReplaced()
{
    int updates = 0;
    // With this object as context, the counter runs on the test's thread even though the signal
    // comes from the connector's, so a plain int is enough.
    QMetaObject::Connection counter =
        connect(m_connector, &CSyncoraConnector::devicesUpdated, this, [&updates] { ++updates; });
    m_connector->refresh();
    const bool replaced = QTest::qWaitFor([&updates] { return updates > 0; }, 10000);
    // The lambda refers to a local variable and must not outlive this call.
    disconnect(counter);
    return replaced;
}

// The rows sit on both sides of the step limits and fit (percent + 4) / 9 in whole numbers: 13
// gives 17 / 9 = 1, 14 gives 18 / 9 = 2, and 95 gives 99 / 9 = 11. The last step is thus one above
// stepCount().
void TestSisInstaller::percentToStep_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("step");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("4") << 4 << 0;
    QTest::newRow("5") << 5 << 1;
    QTest::newRow("13") << 13 << 1;
    QTest::newRow("14") << 14 << 2;
    QTest::newRow("50") << 50 << 6;
    QTest::newRow("86") << 86 << 10;
    QTest::newRow("90") << 90 << 10;
    QTest::newRow("94") << 94 << 10;
    QTest::newRow("95") << 95 << 11;
    QTest::newRow("100") << 100 << 11;
}

void TestSisInstaller::percentToStep()
{
    QFETCH(int, percent);
    QFETCH(int, step);
    CDiagnovaSisInstaller installer(nullptr);
    QCOMPARE(installer.stepCount(), 10);
    // The offset is added to the converted step, so 50 percent is reported as 3 + 6 = 9.
    installer.setStepOffset(3);
    QSignalSpy progress(&installer, &CProgressReporter::progressChanged);
    installer.reportProgress(percent);
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), 3 + step);
}

void TestSisInstaller::installsOnThePhone()
{
    start({"A1"});
    CDiagnovaSisInstaller installer(m_connector);
    QVERIFY(installer.install(PackageResource, nullptr));

    const QByteArray package = fileBytes(PackageResource);
    // fileBytes() returns nothing for a resource that cannot be opened, and the comparisons below
    // would then say little.
    QVERIFY(!package.isEmpty());
    QCOMPARE(m_phones->installedPackage("A1", "Diagnova.sis"), package);
    const QString extracted = QDir(FileSafety::privateTempFolder()).filePath("Diagnova.sis");
    QVERIFY(extracted.startsWith(m_temp->path()));
    QCOMPARE(fileBytes(extracted), package);
    // A finished installation must have given back its lock on the device list.
    QVERIFY(listCanBeReplaced());
}

void TestSisInstaller::progressReachesTheDialog()
{
    start({"A1"});
    const QString package = bigPackage(200000);
    CDiagnovaSisInstaller installer(m_connector);
    CProgressDialog dialog(nullptr, 0);
    dialog.setMaxProgress(installer.stepCount());
    // Connected before the lambda below. Slots run in the order of connection, so the lambda reads
    // the bar after the dialog has taken the new step.
    connect(&installer, &CProgressReporter::progressChanged, &dialog,
            &CProgressDialog::setProgress);
    QList<int> steps;
    bool shownDuringTransfer = false;
    connect(&installer, &CProgressReporter::progressChanged, this, [&](int step) {
        steps << step;
        // The transfer waits in the middle until the dialog has shown its progress.
        if (!shownDuringTransfer && m_connector->wasHeld() && dialog.progressBar()->value() >= 5) {
            shownDuringTransfer = true;
            m_connector->release();
        }
    });
    // At 50 percent the step is already 6, so the bar can reach the 5 that the lambda waits for
    // while the transfer stands still.
    m_connector->holdAt(50);
    dialog.show();
    QVERIFY(installer.install(package, nullptr));
    QVERIFY2(shownDuringTransfer, "no progress arrived during the transfer");
    QVERIFY(dialog.progressBar()->value() >= 5);
    // Repeated steps are allowed, steps backwards are not.
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY(steps.at(i) >= steps.at(i - 1));
    QCOMPARE(m_phones->installedPackage("A1", "Diagnova.sis"), fileBytes(package));
}

void TestSisInstaller::noPhoneSelected()
{
    start({});
    CDiagnovaSisInstaller installer(m_connector);
    // Extraction comes before the phone is looked for: the call fails, yet the package lies in the
    // private folder, as checked below.
    QVERIFY(!installer.install(PackageResource, nullptr));
    const QString extracted = QDir(FileSafety::privateTempFolder()).filePath("Diagnova.sis");
    QCOMPARE(fileBytes(extracted), fileBytes(PackageResource));
}

void TestSisInstaller::secondInstallWhileRunning()
{
    start({"A1"});
    const QString package = bigPackage(200000);
    CDiagnovaSisInstaller installer(m_connector);
    // -1 means not tried yet, 0 refused and 1 accepted. The slot tests for -1 so that later
    // notices do not try again.
    int second = -1;
    connect(&installer, &CProgressReporter::progressChanged, this, [&] {
        if (second == -1 && m_connector->wasHeld()) {
            // Called from a slot while the first install() is still on the stack. It has to return
            // false at once, because the first transfer goes on only after the release() that
            // follows.
            second = installer.install(PackageResource, nullptr) ? 1 : 0;
            m_connector->release();
        }
    });
    m_connector->holdAt(20);
    QVERIFY(installer.install(package, nullptr));
    QCOMPARE(second, 0);
    // The running one went on undisturbed: the big package, not the resource, is installed.
    QCOMPARE(m_phones->installedPackage("A1", "Diagnova.sis"), fileBytes(package));
}

void TestSisInstaller::replacesAnExtractedFile()
{
    // Without a phone install() fails after the extraction, so this test covers only how the
    // extracted file is replaced.
    start({});
    const QString folder = FileSafety::privateTempFolder();
    QVERIFY(!folder.isEmpty());
    const QString extracted = QDir(folder).filePath("Diagnova.sis");
    // An older copy and, in a second round, a link planted at the name.
    QFile old(extracted);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Writing over this file without cutting it would leave some of these bytes behind any shorter
    // package.
    old.write(QByteArray(100000, 'o'));
    old.close();
    CDiagnovaSisInstaller installer(m_connector);
    QVERIFY(!installer.install(PackageResource, nullptr));
    QCOMPARE(fileBytes(extracted), fileBytes(PackageResource));

    const QString outside = m_temp->filePath("outside.txt");
    QFile victim(outside);
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    QVERIFY(QFile::remove(extracted));
    // Writing through the link would change outside.txt. The checks below want that file untouched
    // and a regular file in place of the link.
    QVERIFY(QFile::link(outside, extracted));
    QVERIFY(!installer.install(PackageResource, nullptr));
    QCOMPARE(fileBytes(outside), QByteArray("keep"));
    QVERIFY(!QFileInfo(extracted).isSymLink());
    QCOMPARE(fileBytes(extracted), fileBytes(PackageResource));
}

void TestSisInstaller::extractionError_data()
{
    QTest::addColumn<bool>("tempIsAFile");
    QTest::addColumn<QString>("resource");
    QTest::newRow("temporary folder unusable") << true << PackageResource;
    QTest::newRow("package missing") << false << QStringLiteral(":/sis/Missing.sis");
}

void TestSisInstaller::extractionError()
{
    QFETCH(bool, tempIsAFile);
    QFETCH(QString, resource);
    start({"A1"});
    if (tempIsAFile) {
        const QString file = m_temp->filePath("notafolder");
        QFile blocker(file);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Changed only after start(), so that the session came up with a usable folder. No folder
        // can be created below a plain file, so the extraction has to fail.
        m_environment->set("TMPDIR", QFile::encodeName(file));
    }
    QString shownText;
    QTimer closer;
    // install() does not return while its message is open, so the timer answers it from within the
    // message's own event loop. The text is read before accept(), while the dialog is certain to
    // exist.
    connect(&closer, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CConfirmationDialog*>(widget);
            if (dialog && dialog->isVisible()) {
                shownText = dialog->textLabel()->text();
                dialog->accept();
            }
        }
    });
    closer.start(20);
    CDiagnovaSisInstaller installer(m_connector);
    QVERIFY(!installer.install(resource, nullptr));
    // Both causes lead to the same message. The comparison also proves that a message was shown,
    // as shownText would be empty otherwise.
    QCOMPARE(shownText,
             QString("Could not extract the Diagnova mobile device application file. Please make "
                     "sure your disk is not full and that you have write permissions for your "
                     "temporary directory."));
    QVERIFY(m_phones->installedPackage("A1", "Diagnova.sis").isNull());
}

void TestSisInstaller::abortInTheMiddle()
{
    start({"A1"});
    const QString package = bigPackage(400000);
    CDiagnovaSisInstaller installer(m_connector);
    bool aborted = false;
    connect(&installer, &CProgressReporter::progressChanged, this, [&] {
        if (!aborted && m_connector->wasHeld()) {
            aborted = true;
            // Aborted before the release, so that the request is already there when the transfer
            // moves on.
            installer.abortInstallSis();
            m_connector->release();
        }
    });
    // Held in the writing half, while a part of the package already lies on the phone (an
    // iPhone's package is uploaded in the first half of the progress, installed in the second,
    // which the phone finishes whatever the PC does; an Android phone's is pushed in the first
    // nine tenths).
    m_connector->holdAt(m_phones->isUsbOnly() ? 30 : 60);
    QVERIFY(!installer.install(package, nullptr));
    QVERIFY(aborted);
    QVERIFY(m_phones->installedPackage("A1", "Diagnova.sis").isNull());
    if (!m_phones->isUsbOnly()) {
        // Data that arrived before the abort lies under the name with .part, which must be gone as
        // well as the final one.
        const QString installed = m_phones->simulated().filePath("A1", InstalledPath);
        QVERIFY(!QFile::exists(installed + ".part"));
    }
    QVERIFY(listCanBeReplaced());

    // The installer is idle again and the next installation works.
    QVERIFY(installer.install(PackageResource, nullptr));
    QCOMPARE(m_phones->installedPackage("A1", "Diagnova.sis"), fileBytes(PackageResource));
}

void TestSisInstaller::abortBeforeTheTransfer()
{
    start({"A1"});
    const QString package = bigPackage(1000);
    // The phone keeps the package under its PC name.
    CSisInstallationThread thread(m_connector, package);
    // Asked for before the thread runs; the request has to survive start() and end the run without
    // a package on the phone.
    thread.abort();
    thread.start();
    // wait() blocks without handling events on this thread, so the transfer must finish without
    // its help. That works because the connector has its own thread.
    QVERIFY(thread.wait(10000));
    QVERIFY(thread.isAborted());
    QVERIFY(!thread.succeeded());
    QVERIFY(m_phones->installedPackage("A1", "big.sis").isNull());
    QVERIFY(listCanBeReplaced());

    // The connector holds no cancel over for the next installation.
    CSisInstallationThread next(m_connector, package);
    next.start();
    QVERIFY(next.wait(10000));
    QVERIFY(next.succeeded());
    QCOMPARE(m_phones->installedPackage("A1", "big.sis"), fileBytes(package));
}

// Creates a QApplication, which the dialogs need as widgets.
QTEST_MAIN(TestSisInstaller)
#include "tst_sisinstaller.moc"
