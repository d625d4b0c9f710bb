// The adb backend through the middleware's functions (a library of the Android backends
// alone), on fake phones behind Debian's real adb server: the device records of usable and
// unusable phones, the companion's log and the log written from the phone's answers, progress,
// installation, plug and unplug notices, and the phone-side faults - each with a clear result
// and nothing left open in the library.

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/providerresults.h"

#include "tests/support/android/cfakeadb.h"
#include "tests/support/android/cproviderlibrary.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// The library lists the pixel phone under this number, and the companion's log carries it in its
// file name. Paths built from it must match on both sides, or the read ends in not found.
const QString PixelSerial = QStringLiteral("28131FDH2000KX");
// Where the log lies on the phone. The tests ask the library for the same file as
// C:\Data\Diagnova\..., so a file written here and read back there also proves the mapping of
// folders. The closing slash is needed, since file names are appended directly.
const QString LogFolder = QStringLiteral("/sdcard/Documents/Diagnova/");

// A null serial number becomes an empty string, so a notice without one is still recorded, as
// "added " with nothing after it.
QString fromWide(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Turns each notice into one line of text, in the order of arrival, so that a test can look for
// "added X" or "removed X". The mutex lets the library call in from a thread of its own while the
// test polls.
class CDeviceNotices : public IDMAPIDeviceNotify
{
public:
    void MW_CALL deviceListUpdated() override { add(QStringLiteral("updated")); }
    void MW_CALL deviceAdded(const char16_t* serial, std::uint32_t) override
    {
        add(QStringLiteral("added ") + fromWide(serial));
    }
    void MW_CALL deviceRemoved(const char16_t* serial, std::uint32_t) override
    {
        add(QStringLiteral("removed ") + fromWide(serial));
    }
    void MW_CALL deviceChanged(const char16_t* serial, std::uint32_t) override
    {
        add(QStringLiteral("changed ") + fromWide(serial));
    }
    // Gives out a copy made under the lock; the test can search it while further notices arrive.
    QStringList notices()
    {
        QMutexLocker lock(&m_mutex);
        return m_notices;
    }

private:
    void add(const QString& notice)
    {
        QMutexLocker lock(&m_mutex);
        m_notices.append(notice);
    }
    QMutex m_mutex;
    QStringList m_notices;
};

/** Collects progress; cancels the file system's operation at \a cancelAt percent. */
class CProgress : public IFSAPINotify
{
public:
    // The step is stored before any cancel, so the last entry of steps() is the one that set off
    // the cancel. The inner block ends the lock first: the mutex is not recursive, and a notice
    // sent from within the cancel would otherwise wait for itself.
    std::int32_t MW_CALL notifyProgress(std::uint32_t operation, std::int32_t percent,
                                        std::uint32_t, std::uint32_t) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_steps.append({operation, percent});
        }
        // Needs both a limit of 0 or more and a library; later steps at or above the limit ask for
        // the cancel again.
        if (cancelAt >= 0 && percent >= cancelAt && library) {
            library->cancelFunction()(library->currentFileSystem());
        }
        // The answer is 0 even when the operation was just cancelled: the request goes through the
        // library's cancel function and not through this value.
        return 0;
    }
    std::int32_t MW_CALL notifyState(std::uint32_t) override { return 0; }
    QList<QPair<std::uint32_t, int>> steps()
    {
        QMutexLocker lock(&m_mutex);
        return m_steps;
    }

    // Percent at which to cancel; -1 means not at all. To be set before the operation starts, as
    // it is read without the lock.
    int cancelAt = -1;
    // Borrowed, and filled in by TestAdbBackend::read(). With a null pointer, as in install(),
    // cancelAt has no effect.
    const CProviderLibrary* library = nullptr;

private:
    QMutex m_mutex;
    QList<QPair<std::uint32_t, int>> m_steps;
};

} // namespace

// One library is loaded for the whole run, and started and finished around each test function and
// each of its data rows. The fake phones live on between tests, so a test that plugs a phone or
// changes its mode puts that back at its end.
class TestAdbBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void records_data();
    void records();
    void readLog_data();
    void readLog();
    void readProgress();
    void paths_data();
    void paths();
    void faults_data();
    void faults();
    void cancel();
    void install_data();
    void install();
    void plugAndUnplug();
    void unauthorisedWhenPlugged();
    void authorisedLater();
    void phoneOnBothThroughAdb();

private:
    using Record = CProviderLibrary::Record;
    // Asks the library anew at each call. The waits below depend on this: they repeat the
    // expression until the list has changed.
    QMap<QString, Record> listedRecords() { return m_library->records(); }
    // Gives the progress object its library before the read begins, since the cancel has to be
    // called from within the read, out of the notification.
    MwResult read(const QString& serial, const QString& path, QByteArray& data,
                  CProgress* progress = nullptr)
    {
        if (progress) {
            progress->library = m_library.get();
        }
        return m_library->read(serial, path, data, progress);
    }
    QString serialOf(const QString& phone) const;

    // Members are destroyed from the last one up: the library goes first, while the environment it
    // was given and the fake phones still exist.
    CFakeAdb m_fake;
    CScopedEnvironment m_environment;
    std::unique_ptr<CProviderLibrary> m_library;
};

void TestAdbBackend::initTestCase()
{
    QVERIFY2(m_fake.isValid(), "no fake phones: run through CTest (diagnova_use_fake_adb)");
    // The environment is set before the library is loaded, so that the library finds the fixture's
    // adb server and not one the user may have running.
    m_environment.set("ANDROID_ADB_SERVER_PORT", QByteArray::number(m_fake.serverPort()));
    m_environment.set("DIAGNOVA_ADB", QByteArray());
    // A short limit on silence, the same 400 the client's test uses, keeps the rows with a phone
    // that stops answering from taking long.
    m_environment.set("DIAGNOVA_ADB_SILENCE_MS", "400");
    m_library = std::make_unique<CProviderLibrary>(QStringLiteral(DIAGNOVA_ANDROID_LIBRARY));
    QVERIFY2(m_library->isLoaded(), qPrintable(m_library->loadError()));
}

void TestAdbBackend::cleanupTestCase()
{
    // Unloads the library at a known point, ahead of the members' own destruction. It does no harm
    // if initTestCase() stopped before the library was made.
    m_library.reset();
}

void TestAdbBackend::init()
{
    QVERIFY(m_library->start());
}

void TestAdbBackend::cleanup()
{
    // Nothing of the test's calls is left open or unfreed in the library.
    QCOMPARE(m_library->openHandles(), 1);
    // The one handle counted above is gone after finish(), so it belongs to the running library
    // and not to a test. A higher count before, or anything above 0 after, means that a call of
    // the test left something behind.
    m_library->finish();
    QCOMPARE(m_library->openHandles(), 0);
    QCOMPARE(m_library->outstandingAllocations(), 0);
    // These two are cleared whether or not the test set a fault, so that a fault does not reach
    // the next row.
    for (const QString& phone : {QStringLiteral("pixel"), QStringLiteral("galaxy")}) {
        m_fake.clearFaults(phone);
    }
}

// Gives the key under which the library lists a phone, which is not always the adb server's name
// for it. A server name such as "host:5555" becomes "host_5555".
QString TestAdbBackend::serialOf(const QString& phone) const
{
    // The pixel and the galaxy answer questions, so they are known by the serial number they
    // report themselves.
    if (phone == QLatin1String("pixel")) {
        return PixelSerial;
    }
    if (phone == QLatin1String("galaxy")) {
        return QStringLiteral("R5CW31ABCDE");
    }
    // Phones that cannot be asked are known by the server's name for them, made fit for the
    // program's phone paths.
    return m_fake.serial(phone).replace(QLatin1Char(':'), QLatin1Char('_'));
}

void TestAdbBackend::records_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("friendlyName");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("description");

    QTest::newRow("usable, named on the phone")
        << "pixel" << "Ada's Pixel" << "Google" << "Pixel 7" << "Google Pixel 7";
    // Without a name set on the phone the model stands in for it, while the description still puts
    // the manufacturer in front: "samsung" and "SM-S911B" give "samsung SM-S911B".
    QTest::newRow("usable, without a name") << "galaxy" << "SM-S911B" << "samsung" << "SM-S911B"
                                            << "samsung SM-S911B";
    // Nothing can be asked of such a phone, so manufacturer and model stay empty, the name is a
    // general one, and the description tells the user what to do.
    QTest::newRow("waits for the user's consent")
        << "locked" << "Android phone" << "" << ""
        << "Unlock the phone and tap Allow to allow USB debugging";
    QTest::newRow("does not answer")
        << "stuck" << "Android phone" << "" << ""
        << "The phone does not answer: unplug it and plug it in again";
}

void TestAdbBackend::records()
{
    QFETCH(QString, phone);
    const QMap<QString, Record> listed = listedRecords();
    // Checked before value() is called, which would give an empty record for an unknown key and
    // make the comparisons below fail without saying why. The message lists the serial numbers
    // that were found.
    QVERIFY2(listed.contains(serialOf(phone)), qPrintable(listed.keys().join(u' ')));
    const Record record = listed.value(serialOf(phone));
    QTEST(record.friendlyName, "friendlyName");
    QTEST(record.manufacturer, "manufacturer");
    QTEST(record.model, "model");
    QTEST(record.description, "description");
    QCOMPARE(record.media, MwMediaUsb);
    // The spare phone is not plugged here. Tests that plug it must see it gone again before they
    // end, or this check depends on their order.
    QVERIFY(!listed.contains(serialOf(QStringLiteral("spare"))));
}

void TestAdbBackend::readLog_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("contains");

    // The texts come from the file on the phone. readProgress() later writes over that file and
    // does not put it back, so readLog() has to stay declared before it: Qt runs the slots in the
    // order of declaration.
    QTest::newRow("the companion's log, as it is")
        << "pixel" << QStringList{"<logitem name=\"Software version\">Android 14 (UQ1A.240205.002)",
                                  "<logitem name=\"Diagnova\">1.0.0</logitem>"};
    // These values are made readable from raw answers. The client's test finds temperature 301 on
    // this phone, in tenths of a degree, hence 30.1. It finds 137879428 KiB free, which is
    // 141188534272 bytes and so 141.2 GB, counted in thousands and not in 1024s.
    QTest::newRow("written from the phone's answers")
        << "galaxy"
        << QStringList{"The phone's own answers; no Diagnova application log on it",
                       "<logitem name=\"Manufacturer\">samsung</logitem>",
                       "<logitem name=\"Model\">SM-S911B</logitem>",
                       "<logitem name=\"Software version\">Android 13 "
                       "(TP1A.220624.014.S911BXXU1AWBD)</logitem>",
                       "<logitem name=\"Serial number\">R5CW31ABCDE</logitem>",
                       "<logitem name=\"Charge\">100 %</logitem>",
                       "<logitem name=\"State\">Full</logitem>",
                       "<logitem name=\"Health\">Good</logitem>",
                       "<logitem name=\"Charger\">USB</logitem>",
                       "<logitem name=\"Temperature\">30.1 \u00b0C</logitem>",
                       "<logitem name=\"Capacity level\">4</logitem>",
                       "<logitem name=\"Internal storage free\">141.2 GB of 241.9 GB</logitem>",
                       "<logitem name=\"Connection\">USB debugging (adb)</logitem>"};
    // Even a phone that cannot be asked gives a log and MwOk; the reason is told inside the log.
    QTest::newRow("a phone waiting for consent says what to do")
        << "locked"
        << QStringList{"The phone's own answers; it cannot be read yet",
                       "<logitem name=\"Status\">Unlock the phone and tap Allow to allow USB "
                       "debugging</logitem>",
                       "Always allow from this computer"};
    QTest::newRow("a phone that does not answer says so")
        << "stuck" << QStringList{"does not answer the adb server"};
}

void TestAdbBackend::readLog()
{
    QFETCH(QString, phone);
    QFETCH(QStringList, contains);
    const QString serial = serialOf(phone);
    QByteArray data;
    // The file name must carry the serial number as the library lists it, so for the locked phone
    // it is the changed server name from serialOf().
    QCOMPARE(read(serial, QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + serial +
                              QStringLiteral(".xml"),
                  data),
             MwOk);
    // The log is UTF-8; read as Latin-1, the degree sign in the temperature would not match.
    const QString text = QString::fromUtf8(data);
    for (const QString& part : contains) {
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n---\n") + text));
    }
    // Holds for the companion's log and for the ones the library writes.
    QVERIFY(text.startsWith(QLatin1String("<?xml")));
}

void TestAdbBackend::readProgress()
{
    // More than 400 KiB, which takes seven of adb's 64 KiB blocks (409632 / 65536 = 6.25), so
    // there is enough to tell between 0 and 100 percent.
    const QByteArray content = "<?xml version=\"1.0\"?><log>" + QByteArray(400 * 1024, 'x') +
                               "</log>";
    QVERIFY(writeFile(m_fake.phoneFile(QStringLiteral("pixel"),
                                       LogFolder + QStringLiteral("diagnova_log_") + PixelSerial +
                                           QStringLiteral(".xml")),
                      content));
    CProgress progress;
    QByteArray data;
    QCOMPARE(read(PixelSerial,
                  QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + PixelSerial +
                      QStringLiteral(".xml"),
                  data, &progress),
             MwOk);
    QCOMPARE(data, content);
    const auto steps = progress.steps();
    QVERIFY(steps.size() >= 4);
    QCOMPARE(steps.first().second, 0);
    QCOMPARE(steps.last().second, 100);
    // The percentages must rise strictly: a value told twice fails here, so several blocks within
    // one percent may give a single step only.
    for (int i = 0; i < steps.size(); ++i) {
        QCOMPARE(steps[i].first, MwOperationRead);
        QVERIFY(i == 0 || steps[i].second > steps[i - 1].second);
    }
}

void TestAdbBackend::paths_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");

    // The results are stored as int, because the column holds codes of the middleware and of the
    // provider alike.
    QTest::newRow("another file of the companion's folder")
        << "pixel" << "C:\\Data\\Diagnova\\none.xml" << int(ProviderErrorNotFound);
    QTest::newRow("a folder Android does not have")
        << "pixel" << "C:\\Data\\Syncora\\t900.ico" << int(ProviderErrorNotFound);
    QTest::newRow("another drive") << "pixel" << "E:\\readme.txt" << int(ProviderErrorNotFound);
    // The steps upwards are refused as such and not looked up: the result differs from the one for
    // a file that is just missing.
    QTest::newRow("a way out of the folder")
        << "pixel" << "C:\\Data\\Diagnova\\..\\..\\x" << int(ProviderErrorPathRefused);
    // The log can be read from this phone, as readLog() shows, because the library writes it
    // itself. Any other name needs the phone and fails.
    QTest::newRow("another file of a phone that waits for consent")
        << "locked" << "C:\\Data\\Diagnova\\notes.xml" << int(ProviderErrorNotUsable);
    // Only the folders differ in case here; the file name is spelled as on the phone.
    QTest::newRow("letter case of the folders does not matter")
        << "pixel" << "c:\\data\\DIAGNOVA\\diagnova_log_28131FDH2000KX.xml" << int(MwOk);
}

void TestAdbBackend::paths()
{
    QFETCH(QString, phone);
    QFETCH(QString, path);
    QByteArray data;
    QTEST(int(read(serialOf(phone), path, data)), "result");
}

void TestAdbBackend::faults_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");

    QTest::newRow("the phone refuses the read")
        << "pull" << "fail" << int(ProviderErrorRefused);
    // The number is well below the 200000 bytes that faults() writes, so the phone goes while the
    // read is under way.
    QTest::newRow("the phone goes in the middle")
        << "pull" << "stop 70000" << int(ProviderErrorNotConnected);
    QTest::newRow("the phone stops answering") << "pull" << "stall" << int(ProviderErrorTimedOut);
    QTest::newRow("a block longer than the protocol") << "pull" << "badblock" << int(ProviderErrorIo);
    QTest::newRow("a damaged file information") << "stat" << "badid" << int(ProviderErrorIo);
}

void TestAdbBackend::faults()
{
    QFETCH(QString, what);
    QFETCH(QString, how);
    const QString path = LogFolder + QStringLiteral("diagnova_log_") + PixelSerial +
                         QStringLiteral(".xml");
    // The file is written first and the fault set after it, so that the failure can come only from
    // the fault and not from a missing log.
    QVERIFY(writeFile(m_fake.phoneFile(QStringLiteral("pixel"), path), QByteArray(200000, 'f')));
    QVERIFY(m_fake.setFault(QStringLiteral("pixel"), what, how));
    QByteArray data;
    QTEST(int(read(PixelSerial,
                   QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + PixelSerial +
                       QStringLiteral(".xml"),
                   data)),
          "result");
    // What had arrived before the fault is not handed out: a caller gets the whole file or
    // nothing.
    QVERIFY(data.isEmpty());
    // cleanup() checks that nothing stayed open; a phone that went comes back by itself.
    QVERIFY(m_fake.clearFaults(QStringLiteral("pixel")));
    // Repeats the complete read until it works. After "stop" the server has to connect the phone
    // anew, so the first tries may still fail; 15 seconds are allowed for it.
    QTRY_COMPARE_WITH_TIMEOUT(int(read(PixelSerial,
                                       QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") +
                                           PixelSerial + QStringLiteral(".xml"),
                                       data)),
                              int(MwOk), 15000);
}

void TestAdbBackend::cancel()
{
    QVERIFY(writeFile(m_fake.phoneFile(QStringLiteral("pixel"), LogFolder +
                                                                    QStringLiteral("diagnova_log_") +
                                                                    PixelSerial +
                                                                    QStringLiteral(".xml")),
                      QByteArray(2 * 1024 * 1024, 'k')));
    CProgress progress;
    // With 2 MiB in 64 KiB blocks, one block is 3.125 percent: three give 9 and the fourth gives
    // 12, so the cancel comes at the fourth of 32 blocks and most of the file is still to be read.
    progress.cancelAt = 10;
    QByteArray data;
    QCOMPARE(read(PixelSerial,
                  QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + PixelSerial +
                      QStringLiteral(".xml"),
                  data, &progress),
             ProviderErrorCancelled);
    QVERIFY(data.isEmpty());
    // Shows that the read ended early and was not just reported as cancelled after it was
    // complete. There is a last step to look at, since the cancel is given from within a step.
    QVERIFY(progress.steps().last().second < 100);
}

void TestAdbBackend::install_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");

    QTest::newRow("a package the phone takes") << "pixel" << "" << int(MwOk);
    QTest::newRow("a package the phone refuses")
        << "pixel" << "notapk" << int(ProviderErrorRefused);
    QTest::newRow("the phone stops answering the package manager")
        << "pixel" << "stall" << int(ProviderErrorTimedOut);
    // No fault is needed for this one: the phone's state alone refuses the installation.
    QTest::newRow("a phone that waits for consent")
        << "locked" << "" << int(ProviderErrorNotUsable);
}

void TestAdbBackend::install()
{
    QFETCH(QString, phone);
    QFETCH(QString, fault);
    // The fault must be in place before the call; cleanup() takes it away again.
    if (!fault.isEmpty()) {
        QVERIFY(m_fake.setFault(phone, QStringLiteral("install"), fault));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Diagnova.apk"));
    // The four bytes are the signature a ZIP archive, and so an apk, begins with. The length is
    // given so that exactly these four are taken.
    QVERIFY(writeFile(file, QByteArray("PK\x03\x04", 4) + QByteArray(300 * 1024, 'a')));
    CProgress progress;
    const MwResult result = m_library->install(serialOf(phone), file, &progress);
    QTEST(int(result), "result");
    // Looks at what the fake phone holds, independently of the result the library gave.
    const bool installed = QFile::exists(m_fake.phoneFolder(phone) +
                                         QStringLiteral("/installed/Diagnova.apk"));
    // Checked both ways: a success must leave the package on the phone, and a failure must leave
    // none.
    QCOMPARE(installed, result == MwOk);
    if (result == MwOk) {
        const auto steps = progress.steps();
        QVERIFY(steps.size() >= 3);
        QCOMPARE(steps.last(), qMakePair(MwOperationInstall, 100));
        // Without this the package would still lie there in the next row, where the phone refuses,
        // and would look like an installation.
        QFile::remove(m_fake.phoneFolder(phone) + QStringLiteral("/installed/Diagnova.apk"));
    }
}

void TestAdbBackend::plugAndUnplug()
{
    CDeviceNotices notices;
    // Registered before the phone is plugged, so that its notice cannot be missed.
    QCOMPARE(m_library->registerNotify(&notices, true), MwOk);
    QVERIFY(m_fake.plug(QStringLiteral("spare")));
    QTRY_VERIFY_WITH_TIMEOUT(notices.notices().contains(QStringLiteral("added NTH0000SPARE1")),
                             10000);
    // There is no wait here: once the notice has been given, the list must already hold the phone.
    // The same goes for its removal below.
    QVERIFY(listedRecords().contains(QStringLiteral("NTH0000SPARE1")));
    QVERIFY(m_fake.unplug(QStringLiteral("spare")));
    QTRY_VERIFY_WITH_TIMEOUT(notices.notices().contains(QStringLiteral("removed NTH0000SPARE1")),
                             10000);
    QVERIFY(!listedRecords().contains(QStringLiteral("NTH0000SPARE1")));
    // The notices object lives in this function, so the library has to let go of it before the
    // function returns.
    QCOMPARE(m_library->registerNotify(&notices, false), MwOk);
}

void TestAdbBackend::unauthorisedWhenPlugged()
{
    // adb's device tracker tells the phone offline and never that it turned unauthorised: the
    // phone is listed all the same, with what to do, within the time a phone takes to connect.
    QVERIFY(m_fake.setMode(QStringLiteral("spare"), QStringLiteral("unauthorized")));
    // Connected with a plain adb command, after the mode was set, so that the phone asks for
    // consent from its first moment.
    QVERIFY(m_fake.runAdb({QStringLiteral("connect"), m_fake.serial(QStringLiteral("spare"))}));
    // The phone cannot be asked for its own number, so it is listed under the server's name and
    // not as NTH0000SPARE1.
    const QString serial = serialOf(QStringLiteral("spare"));
    // While the phone is not listed, value() gives an empty record whose description does not
    // match, so the wait just goes on.
    QTRY_COMPARE_WITH_TIMEOUT(listedRecords().value(serial).description,
                              QStringLiteral("Unlock the phone and tap Allow to allow USB debugging"),
                              10000);
    // Unplugged, waited for and set back to its usual mode, so that later tests find the spare
    // phone as it was.
    QVERIFY(m_fake.unplug(QStringLiteral("spare")));
    QTRY_VERIFY_WITH_TIMEOUT(!listedRecords().contains(serial), 10000);
    QVERIFY(m_fake.setMode(QStringLiteral("spare"), QStringLiteral("device")));
}

void TestAdbBackend::authorisedLater()
{
    // The user taps Allow: the phone becomes usable, under its own serial number.
    CDeviceNotices notices;
    QCOMPARE(m_library->registerNotify(&notices, true), MwOk);
    QVERIFY(m_fake.setMode(QStringLiteral("locked"), QStringLiteral("device")));
    // The phone changes its key: it was listed by the server's name and now appears under the
    // number it reports itself.
    QTRY_VERIFY_WITH_TIMEOUT(notices.notices().contains(QStringLiteral("added ZY22H5KLMN")),
                             10000);
    // Checked without a wait, so the old record must be reported as removed no later than the new
    // one is added. Otherwise one phone would be listed twice for a while.
    QVERIFY(notices.notices().contains(QStringLiteral("removed ") +
                                       serialOf(QStringLiteral("locked"))));
    const Record record = listedRecords().value(QStringLiteral("ZY22H5KLMN"));
    QCOMPARE(record.manufacturer, QStringLiteral("motorola"));
    QCOMPARE(record.model, QStringLiteral("moto g54 5G"));
    QCOMPARE(m_library->registerNotify(&notices, false), MwOk);
    // The mode goes back only after the notices are unregistered, so this change is no longer
    // reported to the object.
    QVERIFY(m_fake.setMode(QStringLiteral("locked"), QStringLiteral("unauthorized")));
}

void TestAdbBackend::phoneOnBothThroughAdb()
{
    // The Pixel also in file transfer mode, beside a phone that offers MTP only (the stand-in
    // libmtp, put first by the test's environment).
    QTemporaryDir mtp;
    QVERIFY(copyFolderTree(CTestDataDir::sourcePath(QStringLiteral("android/mtp/fairphone")),
                           mtp.filePath(QStringLiteral("fairphone"))));
    // The folder for the phone's files stays empty: over MTP there is no companion's log to be
    // found.
    QVERIFY(QDir(mtp.path()).mkpath(QStringLiteral("pixel/fs")));
    // The serial number is the one adb reports, which makes both one phone. The name "Over MTP"
    // differs from "Ada's Pixel", so the record shows which backend it came from.
    QVERIFY(writeFile(mtp.filePath(QStringLiteral("pixel/device.conf")),
                      "vendor = Google Inc\nproduct = Nexus/Pixel (MTP)\nvendorId = 0x18d1\n"
                      "productId = 0x4ee1\nbus = 1\ndevnum = 9\nmanufacturer = Google\n"
                      "model = Pixel 7\nserial = " + PixelSerial.toUtf8() +
                          "\nfriendlyName = Over MTP\ncapacity = 128000000000\n"
                          "free = 64000000000\n"));
    CScopedEnvironment environment;
    environment.set("DIAGNOVA_FAKE_MTP_PHONES", QFile::encodeName(mtp.path()));
    // The changed environment has no effect on the list until the library is asked to look again.
    QCOMPARE(m_library->refresh(), MwOk);
    // The watcher makes the new list; it is there once the MTP phone is.
    QTRY_VERIFY_WITH_TIMEOUT(listedRecords().contains(QStringLiteral("FP4A0123456")), 15000);
    const QMap<QString, Record> listed = listedRecords();
    QCOMPARE(listed.value(QStringLiteral("FP4A0123456")).description,
             QStringLiteral("Fairphone FP4"));
    // Listed as adb knows it: its name from the phone's settings, not MTP's (a second record
    // of the same serial number, from the later backend, would have replaced it here).
    QCOMPARE(listed.value(PixelSerial).friendlyName, QStringLiteral("Ada's Pixel"));
    // Its log comes over adb: the companion's own, not one written from MTP's answers.
    QByteArray data;
    // Earlier tests have written over this log, so its content is not compared; it is enough that
    // the phrase of a log written by the library is absent.
    QCOMPARE(read(PixelSerial,
                  QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + PixelSerial +
                      QStringLiteral(".xml"),
                  data),
             MwOk);
    QVERIFY(!data.contains("The phone's own answers"));
    // The MTP phone is taken away and seen to go before the test ends, and the pixel must stay
    // listed through adb.
    environment.set("DIAGNOVA_FAKE_MTP_PHONES", QByteArray());
    QCOMPARE(m_library->refresh(), MwOk);
    QTRY_VERIFY_WITH_TIMEOUT(!listedRecords().contains(QStringLiteral("FP4A0123456")), 15000);
    QVERIFY(listedRecords().contains(PixelSerial));
}

// Runs with an event loop but without a GUI. The moc file is included below because the Q_OBJECT
// class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAdbBackend)
#include "tst_adbbackend.moc"
