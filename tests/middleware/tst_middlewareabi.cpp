// The middleware ABI as every middleware library of the project answers it, loaded through the
// program's binding: run on the substitute with a simulated phone and, as
// tst_middlewareabi_iphone, on the phone library with a fake iPhone. What a library must do
// whatever its phones are: count its users, refuse handles it did not open and pointers it did
// not hand out, give back every block it handed out, fill the records the program reads.

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/providerresults.h"
#include "tests/support/phones/cphonerig.h"

#include <QFile>
#include <QTest>

#include <dlfcn.h>

#include <memory>

namespace {

// Path of the library under test, set by init() for each test and used to find the copy that the
// binding has already loaded.
QString testedLibrary;

// Asks the loaded library for one of its counters by symbol name. It answers -1 when the library
// is not loaded or lacks the symbol, so a comparison with 0 fails instead of passing by accident.
int libraryCount(const char* name)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process. Loading it afresh
    // would show new counters, not those the test has changed. The handle adds a reference, which
    // dlclose() drops again.
    void* library = dlopen(QFile::encodeName(testedLibrary).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return -1;
    auto count = reinterpret_cast<ProviderOpenHandlesFunction>(dlsym(library, name));
    const int result = count ? count() : -1;
    dlclose(library);
    return result;
}

// A null pointer becomes an empty string, so a field left unfilled shows up as a failed comparison
// rather than a crash.
QString text(const char16_t* wide)
{
    return wide ? QString::fromUtf16(wide) : QString();
}

} // namespace

class TestMiddlewareAbi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void usersAreCounted();
    void recordsOfThePhone();
    void foreignHandlesAndPointers_data();
    void foreignHandlesAndPointers();
    void readingAFileGivesEverythingBack();
    void unknownPhoneAndKind();

private:
    void start();

    std::unique_ptr<CPhoneRig> m_phones;
    // Not zero once start() has opened the manager; cleanup() relies on this to know whether there
    // is anything to close and count.
    MwHandle m_manager = 0;
};

// Gives each test a new rig with one phone, A1, on USB with device ID 1001, and one file of five
// bytes. The tests expect exactly these values.
void TestMiddlewareAbi::init()
{
    m_phones = std::make_unique<CPhoneRig>();
    QVERIFY(m_phones->isValid());
    testedLibrary = m_phones->library();
    QVERIFY(m_phones->plug(QStringLiteral("A1"), {QStringLiteral("usb, 1001")}));
    QVERIFY(m_phones->writeFile(QStringLiteral("A1"),
                                QStringLiteral("C:\\Data\\Diagnova\\note.txt"), "hello"));
}

// Makes the test one user of each of the three interfaces, then opens the manager that the other
// calls need. It is not part of init(), so each test calls it first.
void TestMiddlewareAbi::start()
{
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(FSAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(MCAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(CONAOpenDM(&m_manager), MwOk);
    std::uint32_t count = 0;
    // Polls until the phone is listed, so a library that finds its phones some time after the
    // manager opens passes too. Later calls can then count on A1 being there.
    QTRY_VERIFY(CONAGetDeviceCount(m_manager, &count) == MwOk && count == 1);
}

// Closing the manager comes first, then the counters, then the users. Once the last user has gone
// the library may be unloaded, and libraryCount() would answer -1 instead of 0.
void TestMiddlewareAbi::cleanup()
{
    if (m_manager) {
        QCOMPARE(CONACloseDM(m_manager), MwOk);
        m_manager = 0;
        QCOMPARE(libraryCount("DiagnovaProvider_OpenHandles"), 0);
        QCOMPARE(libraryCount("DiagnovaProvider_OutstandingAllocations"), 0);
    }
    // Repeats each call until it is refused, so users left over from a test that stopped halfway
    // are gone as well and the next test starts from none.
    for (auto terminate : {DMAPI_Terminate, FSAPI_Terminate, MCAPI_Terminate}) {
        while (terminate(nullptr) == MwOk) {
        }
    }
    m_phones.reset();
}

void TestMiddlewareAbi::usersAreCounted()
{
    start();
    QCOMPARE(DMAPI_GetAPIVersion(), MwApiVersion);
    // A second user changes nothing; the library goes with the last.
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    // Two users minus one leaves one, so the version must still be answered below.
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    QCOMPARE(DMAPI_GetAPIVersion(), MwApiVersion);
    QCOMPARE(FSAPI_GetAPIVersion(), MwApiVersion);
    QCOMPARE(MCAPI_GetAPIVersion(), MwApiVersion);
    // The library says which it is.
    void* library = dlopen(QFile::encodeName(testedLibrary).constData(), RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(library);
    auto version =
        reinterpret_cast<ProviderVersionFunction>(dlsym(library, "DiagnovaProvider_Version"));
    QVERIFY(version);
    QCOMPARE(QString::fromLatin1(version()), m_phones->isUsbOnly()
                                                 ? QStringLiteral("diagnova-phones 1.0.0")
                                                 : QStringLiteral("ZezaDEZ 1.0.0"));
    dlclose(library);
}

void TestMiddlewareAbi::recordsOfThePhone()
{
    start();
    // Goes in as the room in the array, one record, and comes back as the number filled in.
    std::uint32_t count = 1;
    MwDevice record = {};
    QCOMPARE(CONAGetDevices(m_manager, &count, &record), MwOk);
    QCOMPARE(count, 1u);
    QCOMPARE(text(record.serialNumber), QStringLiteral("A1"));
    QCOMPARE(text(record.friendlyName), m_phones->friendlyName(QStringLiteral("A1")));
    QCOMPARE(text(record.manufacturer), m_phones->manufacturer());
    QCOMPARE(text(record.model), m_phones->model());
    QCOMPARE(record.connectionCount, 1u);
    // adb numbers no phone: an Android phone's device ID is the library's own.
    if (m_phones->kind() == CPhoneRig::FakeAndroidPhones)
        QVERIFY(record.connections[0].deviceId != 0);
    else
        QCOMPARE(record.connections[0].deviceId, 1001u);
    // The medium is in the low byte; the mask leaves out whatever the higher bits carry.
    QCOMPARE(record.connections[0].media & 0xFF, MwMediaUsb);
    QCOMPARE(CONAFreeDeviceStructure(1, &record), MwOk);
    // Freeing also clears the pointer in the caller's record, so no stale address is left in it.
    QCOMPARE(record.serialNumber, nullptr);

    MwDeviceInfo* info = nullptr;
    QCOMPARE(CONAGetDeviceInfo(m_manager, u"A1", MwDeviceInfoGeneral, &info), MwOk);
    QCOMPARE(text(info->description), m_phones->description());
    // The block goes back with the same kind it was asked for, which tells the library what
    // structure it is freeing.
    QCOMPARE(CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, info), MwOk);
}

void TestMiddlewareAbi::foreignHandlesAndPointers_data()
{
    QTest::addColumn<QString>("call");
    // The row name is also the data: foreignHandlesAndPointers() picks its branch by this text, so
    // a changed name must be changed there too, or the row falls into the last branch.
    for (const char* call : {"close a file system never opened", "free data not handed out",
                             "free media not handed out", "free information not handed out",
                             "free twice", "close a device manager twice"})
        QTest::newRow(call) << QString::fromLatin1(call);
}

void TestMiddlewareAbi::foreignHandlesAndPointers()
{
    QFETCH(QString, call);
    start();
    MwResult result = MwOk;
    if (call == "close a file system never opened") {
        result = CONACloseFS(12345);
    } else if (call == "free data not handed out") {
        // Memory on the stack, which no allocator handed out. A library that released it without
        // looking it up would damage the process instead of returning an error.
        std::uint8_t notOurs[4] = {};
        result = CONAFreeFileDataMemory(notOurs);
    } else if (call == "free media not handed out") {
        MwMedia media[1] = {};
        result = CONAMMFreeMediaStructures(1, media);
    } else if (call == "free information not handed out") {
        MwDeviceInfo info = {};
        result = CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, &info);
    } else if (call == "free twice") {
        MwDeviceInfo* info = nullptr;
        QCOMPARE(CONAGetDeviceInfo(m_manager, u"A1", MwDeviceInfoGeneral, &info), MwOk);
        QCOMPARE(CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, info), MwOk);
        // The block went back with the call before, so this one must be refused and not release it
        // again.
        result = CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, info);
    } else {
        // A manager of its own, because cleanup() still has to close m_manager with success.
        MwHandle other = 0;
        QCOMPARE(CONAOpenDM(&other), MwOk);
        QCOMPARE(CONACloseDM(other), MwOk);
        result = CONACloseDM(other);
    }
    // Either error will do, as the test asks only for a refusal. The code is printed in
    // hexadecimal if the check fails.
    QVERIFY2(result == ProviderErrorInvalidHandle || result == ProviderErrorInvalidPointer,
             qPrintable(QString::number(quint32(result), 16)));
}

void TestMiddlewareAbi::readingAFileGivesEverythingBack()
{
    start();
    std::uint32_t media = MwMediaAny;
    std::uint32_t deviceId = 0;
    MwHandle fileSystem = 0;
    QCOMPARE(CONAOpenFS(u"A1", &media, &fileSystem, &deviceId), MwOk);
    if (m_phones->kind() == CPhoneRig::FakeAndroidPhones)
        QVERIFY(deviceId != 0);
    else
        QCOMPARE(deviceId, 1001u);
    QCOMPARE(CONASetCurrentFolder(fileSystem, u"C:\\Data\\Diagnova"), MwOk);
    // An array and not a literal, because the record takes a pointer to writable characters.
    char16_t name[] = u"note.txt";
    MwFileInfo file = {};
    file.name = name;
    std::uint8_t* data = nullptr;
    QCOMPARE(CONAReadFile(fileSystem, &file, &data, 0, nullptr), MwOk);
    // The data is taken by the size in the record, here 5, and not up to a closing zero.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(data), int(file.size)), QByteArray("hello"));
    QCOMPARE(CONAFreeFileDataMemory(data), MwOk);
    // The name points to the local array, which the library did not hand out. It must be out of
    // the record before the record is freed, or the library would be asked to release foreign
    // memory.
    file.name = nullptr;
    QCOMPARE(CONAFreeFileInfoStructure(&file), MwOk);
    // A name that would leave the folder is never looked up.
    char16_t escaping[] = u"..";
    file.name = escaping;
    QCOMPARE(CONAReadFile(fileSystem, &file, &data, 0, nullptr), ProviderErrorPathRefused);
    // Closed before cleanup() runs, which expects the library's counters to be back at zero.
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
}

// Three requests that must fail with an error of their own kind: a serial number no phone has, an
// information kind the library does not offer, and an empty serial number, which must not be taken
// to mean whichever phone is plugged in.
void TestMiddlewareAbi::unknownPhoneAndKind()
{
    start();
    MwDevice record = {};
    QCOMPARE(CONAGetDevice(m_manager, u"nobody", &record), ProviderErrorDeviceNotFound);
    MwDeviceInfo* info = nullptr;
    QCOMPARE(CONAGetDeviceInfo(m_manager, u"A1", 7, &info), ProviderErrorNotSupported);
    std::uint32_t media = MwMediaAny;
    std::uint32_t deviceId = 4242;
    MwHandle fileSystem = 0;
    QCOMPARE(CONAOpenFS(u"", &media, &fileSystem, &deviceId), ProviderErrorDeviceNotFound);
}

QTEST_GUILESS_MAIN(TestMiddlewareAbi)
#include "tst_middlewareabi.moc"
