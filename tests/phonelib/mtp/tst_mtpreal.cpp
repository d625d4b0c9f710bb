// The MTP backend's pieces on the real system libraries of this machine: Debian's libmtp,
// which has no phone here and answers "no device attached" (an empty list, no failure, also
// through the middleware library); udev's monitor, which starts and stops at once; and what
// a phone that cannot be opened is taken for.

#include "middleware/api/middlewareapi.h"
#include "phonelib/mtp/cmtpsession.h"
#include "phonelib/mtp/cudevmonitor.h"
#include "phonelib/mtp/mtpaccess.h"

#include "tests/support/android/cproviderlibrary.h"
#include "tests/support/cscopedenvironment.h"

#include <QTest>

#include <cerrno>

Q_DECLARE_METATYPE(AndroidStatus::Status)

class TestMtpReal : public QObject
{
    Q_OBJECT

private slots:
    void noDeviceAttached();
    void noDeviceThroughTheLibrary();
    void udevMonitorStartsAndStops();
    void openFailure_data();
    void openFailure();
};

void TestMtpReal::noDeviceAttached()
{
    std::lock_guard<std::mutex> lock(CMtpSession::mutex());
    std::vector<LIBMTP_raw_device_t> devices;
    std::string error;
    QVERIFY2(CMtpSession::detect(devices, error), error.c_str());
    QVERIFY(devices.empty());
}

void TestMtpReal::noDeviceThroughTheLibrary()
{
    CScopedEnvironment environment;
    environment.set("ANDROID_ADB_SERVER_PORT", "9");
    environment.set("DIAGNOVA_ADB", QByteArray());
    CProviderLibrary library(QStringLiteral(DIAGNOVA_ANDROID_LIBRARY));
    QVERIFY2(library.isLoaded(), qPrintable(library.loadError()));
    QVERIFY(library.start());
    QVERIFY(library.records().isEmpty());
    QCOMPARE(library.refresh(), MwOk);
    QVERIFY(library.records().isEmpty());
    library.finish();
    QCOMPARE(library.openHandles(), 0);
    QCOMPARE(library.outstandingAllocations(), 0);
}

void TestMtpReal::udevMonitorStartsAndStops()
{
    int changes = 0;
    CUdevMonitor monitor([&changes] { ++changes; });
    if (!monitor.start()) {
        QSKIP("udev's netlink monitor cannot be opened here");
    }
    QVERIFY(monitor.isRunning());
    monitor.stop();
    QVERIFY(!monitor.isRunning());
    // Again, as the backend does at every start of the library.
    QVERIFY(monitor.start());
    monitor.stop();
    QCOMPARE(changes, 0);
}

void TestMtpReal::openFailure_data()
{
    QTest::addColumn<int>("accessError");
    QTest::addColumn<AndroidStatus::Status>("status");

    QTest::newRow("the node is ours: another program holds the phone") << 0 << AndroidStatus::Busy;
    QTest::newRow("no access to the node") << EACCES << AndroidStatus::PermissionDenied;
    QTest::newRow("not permitted") << EPERM << AndroidStatus::PermissionDenied;
    QTest::newRow("no node: gone, or no udev") << ENOENT << AndroidStatus::Busy;
}

void TestMtpReal::openFailure()
{
    QFETCH(int, accessError);
    QTEST(MtpAccess::statusForAccess(accessError), "status");
}

QTEST_GUILESS_MAIN(TestMtpReal)
#include "tst_mtpreal.moc"
