// The MTP backend through the middleware's functions (a library of the Android backends
// alone), on a stand-in libmtp.so.9 whose devices are folders: records of usable phones, of a
// phone another program holds and of a locked one; the companion's log found in
// Documents/Diagnova, the log written from the phone's answers, progress and cancel,
// installation refused as not supported, a refresh that sees a phone come and go, and the
// phone-side faults - each with a clear result and nothing left open in the library.

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/providerresults.h"

#include "tests/support/android/cproviderlibrary.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Collects each progress step in order of arrival, under a mutex so that steps can be added on one
// thread and read on another. It can also cancel the running operation from inside the callback.
class CProgress : public IFSAPINotify
{
public:
    std::int32_t MW_CALL notifyProgress(std::uint32_t operation, std::int32_t percent,
                                        std::uint32_t, std::uint32_t) override
    {
        {
            // The inner block ends the lock before the cancel call below. QMutex is not recursive,
            // so a notification that arrived on the same thread during that call would otherwise
            // block for good.
            QMutexLocker lock(&m_mutex);
            m_steps.append({operation, percent});
        }
        // The default cancelAt of -1 turns this off. The comparison is "at least", because a step
        // need not land on the chosen number: with cancelAt = 10 and steps of 0, 8 and 15, the
        // cancel is asked for at 15. Any later step would ask again.
        if (cancelAt >= 0 && percent >= cancelAt) {
            library->cancelFunction()(library->currentFileSystem());
        }
        return 0;
    }
    std::int32_t MW_CALL notifyState(std::uint32_t) override { return 0; }
    QList<QPair<std::uint32_t, int>> steps()
    {
        // Hands out a copy made under the lock, so a caller can walk it while further steps
        // arrive.
        QMutexLocker lock(&m_mutex);
        return m_steps;
    }

    int cancelAt = -1;
    // Not owned. It must be set before cancelAt is given a value of 0 or more, since
    // notifyProgress() then uses it without a check for null.
    const CProviderLibrary* library = nullptr;

private:
    QMutex m_mutex;
    QList<QPair<std::uint32_t, int>> m_steps;
};

// Turns device callbacks into lines such as "removed FP4A0123456", which a test can look up.
// QString::fromUtf16() copies the serial up to its terminating zero, so the caller's buffer is not
// needed afterwards.
class CDeviceNotices : public IDMAPIDeviceNotify
{
public:
    void MW_CALL deviceListUpdated() override {}
    void MW_CALL deviceAdded(const char16_t* serial, std::uint32_t) override
    {
        add(QStringLiteral("added ") + QString::fromUtf16(serial));
    }
    void MW_CALL deviceRemoved(const char16_t* serial, std::uint32_t) override
    {
        add(QStringLiteral("removed ") + QString::fromUtf16(serial));
    }
    void MW_CALL deviceChanged(const char16_t* serial, std::uint32_t) override
    {
        add(QStringLiteral("changed ") + QString::fromUtf16(serial));
    }
    QStringList notices()
    {
        QMutexLocker lock(&m_mutex);
        return m_notices;
    }

private:
    // The one place where the list grows. It takes the same lock as notices(), because a test
    // polls the list while callbacks may still be coming in.
    void add(const QString& notice)
    {
        QMutexLocker lock(&m_mutex);
        m_notices.append(notice);
    }
    QMutex m_mutex;
    QStringList m_notices;
};

// Builds the path a log is asked for by: FP4A0123456 gives
// C:\Data\Diagnova\diagnova_log_FP4A0123456.xml. It is the middleware's form of the path.
// readProgress() shows that it leads to Documents/Diagnova in the phone's folder.
QString logPath(const QString& serial)
{
    return QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + serial + QStringLiteral(".xml");
}

} // namespace

// The library is loaded once for the whole run, but started and finished around every test, each
// time on phones copied anew. Tests may therefore change the phones' folders freely.
class TestMtpBackend : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each data row as well as
    // each plain test. A slot ending in _data supplies the rows of the slot with the same name.
    void initTestCase();
    void init();
    void cleanup();

    void records_data();
    void records();
    void readLog_data();
    void readLog();
    void readProgress();
    void cancel();
    void otherFiles_data();
    void otherFiles();
    void faults_data();
    void faults();
    void install();
    void plugAtRefresh();

private:
    bool setConf(const QString& phone, const QByteArray& line);

    // Members are destroyed in reverse order, so the library goes first, while the environment
    // object and the phones' folder still exist. Keep this order when adding members.
    QTemporaryDir m_dir;
    CScopedEnvironment m_environment;
    std::unique_ptr<CProviderLibrary> m_library;
};

void TestMtpBackend::initTestCase()
{
    // Nothing of adb takes part: no server there, none started.
    m_environment.set("ANDROID_ADB_SERVER_PORT", "9");
    m_environment.set("DIAGNOVA_ADB", QByteArray());
    // Set before the library is loaded, so that it is in place whenever the library looks. The
    // path stays the same for the whole run; init() only replaces what is in the folder.
    m_environment.set("DIAGNOVA_FAKE_MTP_PHONES", m_dir.path().toUtf8());
    m_library = std::make_unique<CProviderLibrary>(QStringLiteral(DIAGNOVA_ANDROID_LIBRARY));
    QVERIFY2(m_library->isLoaded(), qPrintable(m_library->loadError()));
}

void TestMtpBackend::init()
{
    // A fresh copy of the phones for every test.
    QDir(m_dir.path()).removeRecursively();
    // removeRecursively() deletes the folder itself too, so it has to be made again before the
    // copy. The library is started last, when all the phones are in place.
    QVERIFY(QDir().mkpath(m_dir.path()));
    QVERIFY(copyFolderTree(CTestDataDir::sourcePath(QStringLiteral("android/mtp")), m_dir.path()));
    QVERIFY(m_library->start());
}

void TestMtpBackend::cleanup()
{
    // One handle is expected while the library is started and none once it has finished. A test
    // that left a file or device open would show up here as a higher count. Allocations are
    // counted only after finish(), when none may remain.
    QCOMPARE(m_library->openHandles(), 1);
    m_library->finish();
    QCOMPARE(m_library->openHandles(), 0);
    QCOMPARE(m_library->outstandingAllocations(), 0);
}

// Adds one line to the end of a phone's device.conf and keeps what is there. The file is closed,
// and so flushed, when the function returns, so the next call into the library can see the line.
// False means that the file could not be opened or written.
bool TestMtpBackend::setConf(const QString& phone, const QByteArray& line)
{
    QFile file(m_dir.filePath(phone + QStringLiteral("/device.conf")));
    return file.open(QIODevice::Append) && file.write(line + '\n') > 0;
}

void TestMtpBackend::records_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("friendlyName");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("description");

    QTest::newRow("usable, named") << "1A2B3C4D5E" << "Ben's Pixel" << "Google" << "Pixel 6a"
                                   << "Google Pixel 6a";
    // With no name of its own, the phone is listed under its model, so FP4 is expected in both
    // columns.
    QTest::newRow("usable, without a name")
        << "FP4A0123456" << "FP4" << "Fairphone" << "FP4" << "Fairphone FP4";
    // Here neither name nor model is known: the model stays empty and the general "MTP device"
    // stands in as the name.
    QTest::newRow("held by another program, named after its place on the bus")
        << "MTP-04e8-6860-3-2" << "MTP device" << "Samsung" << ""
        << "Another program uses the phone: close it, then plug the phone in again";
    QTest::newRow("locked") << "5f3a9c21" << "CPH2449" << "OnePlus" << "CPH2449"
                            << "Unlock the phone and choose File transfer for USB";
}

void TestMtpBackend::records()
{
    QFETCH(QString, serial);
    const auto listed = m_library->records();
    QCOMPARE(listed.size(), 4);
    // Checked before value(), which would return a default record for an unknown serial and make
    // the later comparisons fail with less to go on. The message lists the serials that were
    // found.
    QVERIFY2(listed.contains(serial), qPrintable(listed.keys().join(u' ')));
    const CProviderLibrary::Record record = listed.value(serial);
    QTEST(record.friendlyName, "friendlyName");
    QTEST(record.manufacturer, "manufacturer");
    QTEST(record.model, "model");
    QTEST(record.description, "description");
    QCOMPARE(record.media, MwMediaUsb);
}

void TestMtpBackend::readLog_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("contains");

    QTest::newRow("the companion's log, as it is")
        << "1A2B3C4D5E"
        << QStringList{"<logitem name=\"Model\">Pixel 6a</logitem>",
                       "<logitem name=\"Software version\">Android 14</logitem>"};
    QTest::newRow("written from the phone's answers")
        << "FP4A0123456"
        << QStringList{"The phone's own answers; no Diagnova application log on it",
                       "<logitem name=\"Manufacturer\">Fairphone</logitem>",
                       "<logitem name=\"Software version\">13</logitem>",
                       "<logitem name=\"Serial number\">FP4A0123456</logitem>",
                       "<logitem name=\"Charge\">37 %</logitem>",
                       "<logitem name=\"Internal shared storage free\">200.5 GB of 256.0 GB"
                       "</logitem>",
                       "<logitem name=\"Connection\">MTP</logitem>"};
    // A phone that cannot be opened still yields a log, and the read ends with MwOk. The advice to
    // the user is carried in the log's text.
    QTest::newRow("held by another program says what to do")
        << "MTP-04e8-6860-3-2"
        << QStringList{"The phone's own answers; it cannot be read yet", "gvfs",
                       "<logitem name=\"Status\">Another program uses the phone"};
    // The quotation marks are expected in escaped form, as the text is searched as raw XML.
    QTest::newRow("locked says what to do")
        << "5f3a9c21" << QStringList{"choose &quot;File transfer&quot;", "CPH2449"};
}

void TestMtpBackend::readLog()
{
    QFETCH(QString, serial);
    QFETCH(QStringList, contains);
    QByteArray data;
    QCOMPARE(m_library->read(serial, logPath(serial), data), MwOk);
    const QString text = QString::fromUtf8(data);
    for (const QString& part : contains) {
        // On failure, prints the missing part followed by the whole log.
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n---\n") + text));
    }
}

void TestMtpBackend::readProgress()
{
    // 26 bytes of opening, 307200 of filling and 6 of closing make 307232 bytes, enough to give
    // steps between 0 and 100. The data must come back byte for byte.
    const QByteArray content = "<?xml version=\"1.0\"?><log>" + QByteArray(300 * 1024, 'm') +
                               "</log>";
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral(
                          "pixel6a/fs/Documents/Diagnova/diagnova_log_1A2B3C4D5E.xml")),
                      content));
    CProgress progress;
    progress.library = m_library.get();
    QByteArray data;
    QCOMPARE(m_library->read(QStringLiteral("1A2B3C4D5E"), logPath(QStringLiteral("1A2B3C4D5E")),
                             data, &progress),
             MwOk);
    QCOMPARE(data, content);
    const auto steps = progress.steps();
    // At least two steps must lie between the 0 and the 100 checked below. This also guards
    // first() and last(), which need a list that is not empty.
    QVERIFY(steps.size() >= 4);
    QCOMPARE(steps.first().second, 0);
    QCOMPARE(steps.last().second, 100);
    for (int i = 1; i < steps.size(); ++i) {
        // Strictly rising: a percentage reported twice fails as much as one that goes back.
        QVERIFY(steps[i].second > steps[i - 1].second);
        QCOMPARE(steps[i].first, MwOperationRead);
    }
}

void TestMtpBackend::cancel()
{
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral(
                          "pixel6a/fs/Documents/Diagnova/diagnova_log_1A2B3C4D5E.xml")),
                      QByteArray(1024 * 1024, 'c')));
    CProgress progress;
    progress.library = m_library.get();
    // Cancels at the first step of 10 or more. The file of 1 MiB leaves room for such a step
    // before 100.
    progress.cancelAt = 10;
    QByteArray data;
    QCOMPARE(m_library->read(QStringLiteral("1A2B3C4D5E"), logPath(QStringLiteral("1A2B3C4D5E")),
                             data, &progress),
             ProviderErrorCancelled);
    // What was read before the cancel must not be handed out as if it were the file.
    QVERIFY(data.isEmpty());
    QVERIFY(progress.steps().last().second < 100);
}

void TestMtpBackend::otherFiles_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");

    // The results are cast to int because the column is declared as int, and Qt Test demands that
    // the type streamed in matches the column.
    QTest::newRow("another file of the companion's folder")
        << "1A2B3C4D5E" << "C:\\Data\\Diagnova\\none.xml" << int(ProviderErrorNotFound);
    QTest::newRow("a folder the companion has not")
        << "1A2B3C4D5E" << "C:\\DCIM\\Camera\\IMG_0001.jpg" << int(ProviderErrorNotFound);
    QTest::newRow("a way out") << "1A2B3C4D5E" << "C:\\Data\\..\\DCIM\\x"
                               << int(ProviderErrorPathRefused);
    // The log of this same phone can be read, as readLog() shows; any other path on it gives an
    // error.
    QTest::newRow("another file of a phone held by another program")
        << "MTP-04e8-6860-3-2" << "C:\\Data\\Diagnova\\other.xml" << int(ProviderErrorNotUsable);
}

void TestMtpBackend::otherFiles()
{
    QFETCH(QString, serial);
    QFETCH(QString, path);
    QByteArray data;
    QTEST(int(m_library->read(serial, path, data)), "result");
    QVERIFY(data.isEmpty());
}

void TestMtpBackend::faults_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("result");

    QTest::newRow("the read fails") << QByteArray("read = fail") << int(ProviderErrorIo);
    // faults() writes a file of 204800 bytes, so 70000 falls well inside it and the phone is lost
    // after part of the data.
    QTest::newRow("the phone goes in the middle")
        << QByteArray("read = gone 70000") << int(ProviderErrorNotConnected);
    QTest::newRow("a folder of more entries than any")
        << QByteArray("folder = huge") << int(ProviderErrorIo);
    QTest::newRow("held by another program since it was listed")
        << QByteArray("open = fail") << int(ProviderErrorNotConnected);
}

void TestMtpBackend::faults()
{
    QFETCH(QByteArray, fault);
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral(
                          "pixel6a/fs/Documents/Diagnova/diagnova_log_1A2B3C4D5E.xml")),
                      QByteArray(200 * 1024, 'f')));
    // The phone has to be listed while it still works, and only then is the fault added. The other
    // way round, "open = fail" would already be there at the listing, which is a different case
    // from the one the row describes.
    QVERIFY(m_library->records().contains(QStringLiteral("1A2B3C4D5E")));
    QVERIFY(setConf(QStringLiteral("pixel6a"), fault));
    QByteArray data;
    QTEST(int(m_library->read(QStringLiteral("1A2B3C4D5E"), logPath(QStringLiteral("1A2B3C4D5E")),
                              data)),
          "result");
    QVERIFY(data.isEmpty());
}

void TestMtpBackend::install()
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Diagnova.apk"));
    // The package really exists, so the refusal below cannot come from a missing file.
    QVERIFY(writeFile(package, QByteArray("PK\x03\x04", 4)));
    QCOMPARE(m_library->install(QStringLiteral("1A2B3C4D5E"), package),
             ProviderErrorNotSupported);
    // The phone log tells how to install all the same.
    QByteArray data;
    // Reads the phone without a companion log, since only a log written from the phone's answers
    // can carry this advice; a companion's log is passed on as it is.
    QCOMPARE(m_library->read(QStringLiteral("FP4A0123456"), logPath(QStringLiteral("FP4A0123456")),
                             data),
             MwOk);
    QVERIFY(QString::fromUtf8(data).contains(QLatin1String("switch on USB debugging")));
}

void TestMtpBackend::plugAtRefresh()
{
    CDeviceNotices notices;
    QCOMPARE(m_library->registerNotify(&notices, true), MwOk);
    // Under a name with a leading dot the folder no longer counts as a phone, so renaming it
    // stands for pulling the plug, and renaming it back for plugging in.
    QVERIFY(QDir(m_dir.path()).rename(QStringLiteral("fairphone"), QStringLiteral(".fairphone")));
    QCOMPARE(m_library->refresh(), MwOk);
    // Polls for a while instead of checking once, so the notice may arrive after refresh() has
    // returned.
    QTRY_VERIFY(notices.notices().contains(QStringLiteral("removed FP4A0123456")));
    QVERIFY(QDir(m_dir.path()).rename(QStringLiteral(".fairphone"), QStringLiteral("fairphone")));
    QCOMPARE(m_library->refresh(), MwOk);
    QTRY_VERIFY(notices.notices().contains(QStringLiteral("added FP4A0123456")));
    // The receiver lives on this function's stack, while the library runs on until cleanup(). It
    // must be deregistered before it goes out of scope.
    QCOMPARE(m_library->registerNotify(&notices, false), MwOk);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMtpBackend)
#include "tst_mtpbackend.moc"
