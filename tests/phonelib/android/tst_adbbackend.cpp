// The adb backend through the middleware's functions (a library of the Android backends
// alone), on fake phones behind Debian's real adb server: the device records of usable and
// unusable phones, the companion's log and the log written from the phone's answers, progress,
// installation, plug and unplug notices, and the phone-side faults - each with a clear result
// and nothing left open in the library.

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/providerresults.h"

#include "tests/support/android/cfakeadb.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <atomic>

namespace {

const QString PixelSerial = QStringLiteral("28131FDH2000KX");
const QString LogFolder = QStringLiteral("/sdcard/Documents/Diagnova/");

QString fromWide(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

/** The library loaded on its own, its functions resolved by name. */
class CLibrary
{
public:
    explicit CLibrary(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~CLibrary()
    {
        if (m_handle) {
            dlclose(m_handle);
        }
    }
    bool isLoaded() const { return m_handle; }
    template <typename Function>
    Function* function(const char* name) const
    {
        return reinterpret_cast<Function*>(dlsym(m_handle, name));
    }

private:
    void* m_handle;
};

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
    std::int32_t MW_CALL notifyProgress(std::uint32_t operation, std::int32_t percent,
                                        std::uint32_t, std::uint32_t) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_steps.append({operation, percent});
        }
        if (cancelAt >= 0 && percent >= cancelAt && cancel) {
            cancel(fileSystem);
        }
        return 0;
    }
    std::int32_t MW_CALL notifyState(std::uint32_t) override { return 0; }
    QList<QPair<std::uint32_t, int>> steps()
    {
        QMutexLocker lock(&m_mutex);
        return m_steps;
    }

    int cancelAt = -1;
    MwResult (*cancel)(MwHandle) = nullptr;
    MwHandle fileSystem = 0;

private:
    QMutex m_mutex;
    QList<QPair<std::uint32_t, int>> m_steps;
};

} // namespace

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
    void authorisedLater();

private:
    struct Record
    {
        QString serial, friendlyName, manufacturer, model, description;
        std::uint32_t media = 0;
    };
    QMap<QString, Record> listedRecords();
    /** Reads \a path through a fresh file system; its result, bytes in \a data. */
    MwResult read(const QString& serial, const QString& path, QByteArray& data,
                  CProgress* progress = nullptr);
    MwResult installPackage(const QString& serial, const QString& file, CProgress* progress);
    QString serialOf(const QString& phone) const;

    CFakeAdb m_fake;
    CScopedEnvironment m_environment;
    std::unique_ptr<CLibrary> m_library;
    MwHandle m_dm = 0;
};

void TestAdbBackend::initTestCase()
{
    QVERIFY2(m_fake.isValid(), "no fake phones: run through CTest (diagnova_use_fake_adb)");
    m_environment.set("ANDROID_ADB_SERVER_PORT", QByteArray::number(m_fake.serverPort()));
    m_environment.set("DIAGNOVA_ADB", QByteArray());
    m_environment.set("DIAGNOVA_ADB_SILENCE_MS", "400");
    m_library = std::make_unique<CLibrary>(DIAGNOVA_ANDROID_LIBRARY);
    QVERIFY2(m_library->isLoaded(), dlerror());
}

void TestAdbBackend::cleanupTestCase()
{
    m_library.reset();
}

void TestAdbBackend::init()
{
    QCOMPARE(m_library->function<decltype(DMAPI_Initialize)>("DMAPI_Initialize")(MwApiVersion,
                                                                                 nullptr),
             MwOk);
    QCOMPARE(m_library->function<decltype(FSAPI_Initialize)>("FSAPI_Initialize")(MwApiVersion,
                                                                                 nullptr),
             MwOk);
    QCOMPARE(m_library->function<decltype(CONAOpenDM)>("CONAOpenDM")(&m_dm), MwOk);
}

void TestAdbBackend::cleanup()
{
    m_library->function<decltype(CONACloseDM)>("CONACloseDM")(m_dm);
    // Nothing of the test's calls is left open or unfreed in the library.
    QCOMPARE(m_library->function<std::int32_t()>("DiagnovaProvider_OpenHandles")(), 0);
    QCOMPARE(m_library->function<std::int32_t()>("DiagnovaProvider_OutstandingAllocations")(), 0);
    m_library->function<decltype(FSAPI_Terminate)>("FSAPI_Terminate")(nullptr);
    m_library->function<decltype(DMAPI_Terminate)>("DMAPI_Terminate")(nullptr);
    for (const QString& phone : {QStringLiteral("pixel"), QStringLiteral("galaxy")}) {
        m_fake.clearFaults(phone);
    }
}

QString TestAdbBackend::serialOf(const QString& phone) const
{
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

auto TestAdbBackend::listedRecords() -> QMap<QString, Record>
{
    QMap<QString, Record> result;
    std::uint32_t count = 0;
    if (m_library->function<decltype(CONAGetDeviceCount)>("CONAGetDeviceCount")(m_dm, &count)) {
        return result;
    }
    std::vector<MwDevice> devices(count);
    if (m_library->function<decltype(CONAGetDevices)>("CONAGetDevices")(m_dm, &count,
                                                                       devices.data())) {
        return result;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Record record;
        record.serial = fromWide(devices[i].serialNumber);
        record.friendlyName = fromWide(devices[i].friendlyName);
        record.manufacturer = fromWide(devices[i].manufacturer);
        record.model = fromWide(devices[i].model);
        record.media = devices[i].connectionCount ? devices[i].connections[0].media : 0;
        MwDeviceInfo* info = nullptr;
        if (m_library->function<decltype(CONAGetDeviceInfo)>("CONAGetDeviceInfo")(
                m_dm, devices[i].serialNumber, MwDeviceInfoGeneral, &info) == MwOk) {
            record.description = fromWide(info->description);
            m_library->function<decltype(CONAFreeDeviceInfoStructure)>(
                "CONAFreeDeviceInfoStructure")(MwDeviceInfoGeneral, info);
        }
        result.insert(record.serial, record);
    }
    m_library->function<decltype(CONAFreeDeviceStructure)>("CONAFreeDeviceStructure")(
        count, devices.data());
    return result;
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
    QTest::newRow("usable, without a name") << "galaxy" << "SM-S911B" << "samsung" << "SM-S911B"
                                            << "samsung SM-S911B";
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
    QVERIFY2(listed.contains(serialOf(phone)), qPrintable(listed.keys().join(u' ')));
    const Record record = listed.value(serialOf(phone));
    QTEST(record.friendlyName, "friendlyName");
    QTEST(record.manufacturer, "manufacturer");
    QTEST(record.model, "model");
    QTEST(record.description, "description");
    QCOMPARE(record.media, MwMediaUsb);
    QVERIFY(!listed.contains(serialOf(QStringLiteral("spare"))));
}

MwResult TestAdbBackend::read(const QString& serial, const QString& path, QByteArray& data,
                              CProgress* progress)
{
    data.clear();
    std::uint32_t media = MwMediaAny;
    MwHandle fs = 0;
    std::uint32_t deviceId = 0;
    const std::u16string wideSerial = serial.toStdU16String();
    MwResult result = m_library->function<decltype(CONAOpenFS)>("CONAOpenFS")(
        wideSerial.c_str(), &media, &fs, &deviceId);
    if (result) {
        return result;
    }
    if (progress) {
        progress->fileSystem = fs;
        progress->cancel = m_library->function<decltype(CONACancel)>("CONACancel");
        m_library->function<decltype(CONARegisterFSNotifyIF)>("CONARegisterFSNotifyIF")(
            fs, MwRegister, progress);
    }
    const qsizetype split = path.lastIndexOf(QLatin1Char('\\'));
    const std::u16string folder = path.left(split).toStdU16String();
    std::u16string name = path.mid(split + 1).toStdU16String();
    result = m_library->function<decltype(CONASetCurrentFolder)>("CONASetCurrentFolder")(
        fs, folder.c_str());
    if (!result) {
        MwFileInfo info{};
        info.name = name.data();
        std::uint8_t* bytes = nullptr;
        result = m_library->function<decltype(CONAReadFile)>("CONAReadFile")(fs, &info, &bytes, 0,
                                                                            nullptr);
        if (!result) {
            data = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(info.size));
            m_library->function<decltype(CONAFreeFileDataMemory)>("CONAFreeFileDataMemory")(bytes);
        }
        info.name = nullptr;
        m_library->function<decltype(CONAFreeFileInfoStructure)>("CONAFreeFileInfoStructure")(
            &info);
    }
    if (progress) {
        m_library->function<decltype(CONARegisterFSNotifyIF)>("CONARegisterFSNotifyIF")(
            fs, MwUnregister, progress);
    }
    m_library->function<decltype(CONACloseFS)>("CONACloseFS")(fs);
    return result;
}

void TestAdbBackend::readLog_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("contains");

    QTest::newRow("the companion's log, as it is")
        << "pixel" << QStringList{"<logitem name=\"Software version\">Android 14 (UQ1A.240205.002)",
                                  "<logitem name=\"Diagnova\">1.0.0</logitem>"};
    QTest::newRow("written from the phone's answers")
        << "galaxy"
        << QStringList{"Written by Diagnova's phone library from the phone's own answers",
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
    QTest::newRow("a phone waiting for consent says what to do")
        << "locked"
        << QStringList{"the phone cannot be read yet",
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
    QCOMPARE(read(serial, QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + serial +
                              QStringLiteral(".xml"),
                  data),
             MwOk);
    const QString text = QString::fromUtf8(data);
    for (const QString& part : contains) {
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n---\n") + text));
    }
    QVERIFY(text.startsWith(QLatin1String("<?xml")));
}

void TestAdbBackend::readProgress()
{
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

    QTest::newRow("another file of the companion's folder")
        << "pixel" << "C:\\Data\\Diagnova\\none.xml" << int(ProviderErrorNotFound);
    QTest::newRow("a folder Android does not have")
        << "pixel" << "C:\\Data\\Syncora\\t900.ico" << int(ProviderErrorNotFound);
    QTest::newRow("another drive") << "pixel" << "E:\\readme.txt" << int(ProviderErrorNotFound);
    QTest::newRow("a way out of the folder")
        << "pixel" << "C:\\Data\\Diagnova\\..\\..\\x" << int(ProviderErrorPathRefused);
    QTest::newRow("another file of a phone that waits for consent")
        << "locked" << "C:\\Data\\Diagnova\\notes.xml" << int(ProviderErrorNotUsable);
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
    QVERIFY(writeFile(m_fake.phoneFile(QStringLiteral("pixel"), path), QByteArray(200000, 'f')));
    QVERIFY(m_fake.setFault(QStringLiteral("pixel"), what, how));
    QByteArray data;
    QTEST(int(read(PixelSerial,
                   QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + PixelSerial +
                       QStringLiteral(".xml"),
                   data)),
          "result");
    QVERIFY(data.isEmpty());
    // cleanup() checks that nothing stayed open; a phone that went comes back by itself.
    QVERIFY(m_fake.clearFaults(QStringLiteral("pixel")));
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
    progress.cancelAt = 10;
    QByteArray data;
    QCOMPARE(read(PixelSerial,
                  QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + PixelSerial +
                      QStringLiteral(".xml"),
                  data, &progress),
             ProviderErrorCancelled);
    QVERIFY(data.isEmpty());
    QVERIFY(progress.steps().last().second < 100);
}

MwResult TestAdbBackend::installPackage(const QString& serial, const QString& file,
                                        CProgress* progress)
{
    std::uint32_t media = MwMediaAny;
    MwHandle fs = 0;
    std::uint32_t deviceId = 0;
    const std::u16string wideSerial = serial.toStdU16String();
    MwResult result = m_library->function<decltype(CONAOpenFS)>("CONAOpenFS")(
        wideSerial.c_str(), &media, &fs, &deviceId);
    if (result) {
        return result;
    }
    m_library->function<decltype(CONARegisterFSNotifyIF)>("CONARegisterFSNotifyIF")(
        fs, MwRegister, progress);
    const std::u16string name = QFileInfo(file).fileName().toStdU16String();
    const std::u16string folder = QDir::toNativeSeparators(QFileInfo(file).path()).toStdU16String();
    const char16_t* names[] = {name.c_str()};
    result = m_library->function<decltype(CONAInstallApplication)>("CONAInstallApplication")(
        fs, 1, names, MwInstallOptions, folder.c_str(), nullptr);
    m_library->function<decltype(CONARegisterFSNotifyIF)>("CONARegisterFSNotifyIF")(
        fs, MwUnregister, progress);
    m_library->function<decltype(CONACloseFS)>("CONACloseFS")(fs);
    return result;
}

void TestAdbBackend::install_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("result");

    const QByteArray apk = QByteArray("PK\x03\x04", 4) + QByteArray(300 * 1024, 'a');
    QTest::newRow("an Android package") << "pixel" << apk << int(MwOk);
    QTest::newRow("a package the phone refuses")
        << "pixel" << QByteArray("SIS, not for Android") << int(ProviderErrorRefused);
    QTest::newRow("a phone that waits for consent")
        << "locked" << apk << int(ProviderErrorNotUsable);
}

void TestAdbBackend::install()
{
    QFETCH(QString, phone);
    QFETCH(QByteArray, package);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Diagnova.apk"));
    QVERIFY(writeFile(file, package));
    CProgress progress;
    const MwResult result = installPackage(serialOf(phone), file, &progress);
    QTEST(int(result), "result");
    const bool installed = QFile::exists(m_fake.phoneFolder(phone) +
                                         QStringLiteral("/installed/Diagnova.apk"));
    QCOMPARE(installed, result == MwOk);
    if (result == MwOk) {
        const auto steps = progress.steps();
        QVERIFY(steps.size() >= 3);
        QCOMPARE(steps.last(), qMakePair(MwOperationInstall, 100));
        QFile::remove(m_fake.phoneFolder(phone) + QStringLiteral("/installed/Diagnova.apk"));
    }
}

void TestAdbBackend::plugAndUnplug()
{
    CDeviceNotices notices;
    auto registerNotify = m_library->function<decltype(CONARegisterDMNotifyIF)>(
        "CONARegisterDMNotifyIF");
    QCOMPARE(registerNotify(m_dm, MwRegister, &notices), MwOk);
    QVERIFY(m_fake.plug(QStringLiteral("spare")));
    QTRY_VERIFY_WITH_TIMEOUT(notices.notices().contains(QStringLiteral("added NTH0000SPARE1")),
                             10000);
    QVERIFY(listedRecords().contains(QStringLiteral("NTH0000SPARE1")));
    QVERIFY(m_fake.unplug(QStringLiteral("spare")));
    QTRY_VERIFY_WITH_TIMEOUT(notices.notices().contains(QStringLiteral("removed NTH0000SPARE1")),
                             10000);
    QVERIFY(!listedRecords().contains(QStringLiteral("NTH0000SPARE1")));
    QCOMPARE(registerNotify(m_dm, MwUnregister, &notices), MwOk);
}

void TestAdbBackend::authorisedLater()
{
    // The user taps Allow: the phone becomes usable, under its own serial number.
    CDeviceNotices notices;
    auto registerNotify = m_library->function<decltype(CONARegisterDMNotifyIF)>(
        "CONARegisterDMNotifyIF");
    QCOMPARE(registerNotify(m_dm, MwRegister, &notices), MwOk);
    QVERIFY(m_fake.setMode(QStringLiteral("locked"), QStringLiteral("device")));
    QTRY_VERIFY_WITH_TIMEOUT(notices.notices().contains(QStringLiteral("added ZY22H5KLMN")),
                             10000);
    QVERIFY(notices.notices().contains(QStringLiteral("removed ") +
                                       serialOf(QStringLiteral("locked"))));
    const Record record = listedRecords().value(QStringLiteral("ZY22H5KLMN"));
    QCOMPARE(record.manufacturer, QStringLiteral("motorola"));
    QCOMPARE(record.model, QStringLiteral("moto g54 5G"));
    QCOMPARE(registerNotify(m_dm, MwUnregister, &notices), MwOk);
    QVERIFY(m_fake.setMode(QStringLiteral("locked"), QStringLiteral("unauthorized")));
}

QTEST_GUILESS_MAIN(TestAdbBackend)
#include "tst_adbbackend.moc"
