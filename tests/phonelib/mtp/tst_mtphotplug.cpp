// Plugging an MTP phone in and out, as udev tells it: a bus of umockdev's (run under
// umockdev-wrapper, which gives the real libudev a test bed) sends the uevents of a USB device,
// the phone library's udev monitor hears them, and the stand-in libmtp.so.9 finds the phone
// (or no longer finds it). No refresh is asked for.

#include "middleware/api/middlewareapi.h"

#include "tests/support/android/cproviderlibrary.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

namespace {

/** umockdev's test bed, reached through its C functions (its headers are not installed). */
class CTestBed
{
public:
    CTestBed()
    {
        m_library = dlopen("libumockdev.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!m_library)
            return;
        using New = void* (*)();
        m_addDevice = reinterpret_cast<AddDevice>(dlsym(m_library, "umockdev_testbed_add_device"));
        m_remove = reinterpret_cast<Remove>(dlsym(m_library, "umockdev_testbed_remove_device"));
        m_uevent = reinterpret_cast<Uevent>(dlsym(m_library, "umockdev_testbed_uevent"));
        const auto create = reinterpret_cast<New>(dlsym(m_library, "umockdev_testbed_new"));
        if (create && m_addDevice && m_remove && m_uevent)
            m_bed = create();
    }
    bool isValid() const { return m_bed; }

    /** A USB device of vendor \a vendor, product \a product on the bus; its sysfs path. */
    QByteArray addPhone(const char* name, const char* vendor, const char* product)
    {
        char* path = m_addDevice(m_bed, "usb", name, nullptr, "idVendor", vendor, "idProduct",
                                 product, nullptr, "DEVTYPE", "usb_device", nullptr);
        const QByteArray syspath(path ? path : "");
        std::free(path);
        return syspath;
    }
    void uevent(const QByteArray& syspath, const char* action)
    {
        m_uevent(m_bed, syspath.constData(), action);
    }
    void remove(const QByteArray& syspath) { m_remove(m_bed, syspath.constData()); }

private:
    using AddDevice = char* (*)(void*, const char*, const char*, const char*, ...);
    using Remove = void (*)(void*, const char*);
    using Uevent = void (*)(void*, const char*, const char*);

    void* m_library = nullptr;
    void* m_bed = nullptr;
    AddDevice m_addDevice = nullptr;
    Remove m_remove = nullptr;
    Uevent m_uevent = nullptr;
};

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
    void add(const QString& notice)
    {
        QMutexLocker lock(&m_mutex);
        m_notices.append(notice);
    }
    QMutex m_mutex;
    QStringList m_notices;
};

} // namespace

class TestMtpHotPlug : public QObject
{
    Q_OBJECT

private slots:
    void plugAndUnplug();
};

void TestMtpHotPlug::plugAndUnplug()
{
    if (qEnvironmentVariableIsEmpty("UMOCKDEV_DIR") && !qgetenv("LD_PRELOAD").contains("umockdev"))
        QSKIP("run under umockdev-wrapper");
    // The test bed first: the library's monitor must listen to its bus.
    CTestBed bed;
    QVERIFY(bed.isValid());
    QTemporaryDir phones;
    CScopedEnvironment environment;
    environment.set("ANDROID_ADB_SERVER_PORT", "9");
    environment.set("DIAGNOVA_ADB", QByteArray());
    environment.set("DIAGNOVA_FAKE_MTP_PHONES", phones.path().toUtf8());

    CProviderLibrary library(QStringLiteral(DIAGNOVA_ANDROID_LIBRARY));
    QVERIFY2(library.isLoaded(), qPrintable(library.loadError()));
    QVERIFY(library.start());
    QVERIFY(library.records().isEmpty());
    CDeviceNotices notices;
    QCOMPARE(library.registerNotify(&notices, true), MwOk);

    // The phone comes, in one step: libmtp sees it, udev tells it.
    QVERIFY(QDir().mkpath(phones.filePath(QStringLiteral(".pixel6a"))));
    QVERIFY(copyFolderTree(CTestDataDir::sourcePath(QStringLiteral("android/mtp/pixel6a")),
                           phones.filePath(QStringLiteral(".pixel6a"))));
    QVERIFY(QDir(phones.path()).rename(QStringLiteral(".pixel6a"), QStringLiteral("pixel6a")));
    const QByteArray syspath = bed.addPhone("1-7", "18d1", "4ee1");
    QVERIFY(!syspath.isEmpty());
    bed.uevent(syspath, "add");
    QTRY_VERIFY_WITH_TIMEOUT(!notices.notices().isEmpty(), 5000);
    QTest::qWait(500);
    QCOMPARE(notices.notices().join(u','), QStringLiteral("added 1A2B3C4D5E"));
    QCOMPARE(library.records().value(QStringLiteral("1A2B3C4D5E")).model,
             QStringLiteral("Pixel 6a"));

    // And goes.
    QVERIFY(QDir(phones.path()).rename(QStringLiteral("pixel6a"), QStringLiteral(".pixel6a")));
    bed.uevent(syspath, "remove");
    bed.remove(syspath);
    QTRY_COMPARE_WITH_TIMEOUT(notices.notices().size(), 2, 5000);
    QCOMPARE(notices.notices().last(), QStringLiteral("removed 1A2B3C4D5E"));
    QVERIFY(library.records().isEmpty());

    QCOMPARE(library.registerNotify(&notices, false), MwOk);
    library.finish();
    QCOMPARE(library.openHandles(), 0);
}

QTEST_GUILESS_MAIN(TestMtpHotPlug)
#include "tst_mtphotplug.moc"
