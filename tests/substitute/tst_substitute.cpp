/*
 * Drives the substitute middleware through the program's binding and compares the answers with
 * phone folders on disk. init() builds a fixture with one phone, a test shapes folders, links or
 * environment, and start() then initialises three APIs and opens the device manager. Whatever the
 * library should find at its start must be in place before that call. Memory it hands out has to
 * be given back, since cleanup() asks for the outstanding allocations while it is still loaded.
 * Device notices come on a thread of the library, so their listener locks its lists.
 */
#include "middleware/api/middlewareapi.h"
#include "substitute/phones/simresults.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

/** Records the device notifications and the threads they came on. */
class CDeviceListener : public IDMAPIDeviceNotify
{
public:
    void MW_CALL deviceListUpdated() override { record(QStringLiteral("updated")); }
    void MW_CALL deviceAdded(const char16_t* serial, std::uint32_t) override
    {
        record(QStringLiteral("added ") + QString::fromUtf16(serial));
    }
    void MW_CALL deviceRemoved(const char16_t* serial, std::uint32_t) override
    {
        record(QStringLiteral("removed ") + QString::fromUtf16(serial));
    }
    void MW_CALL deviceChanged(const char16_t* serial, std::uint32_t) override
    {
        record(QStringLiteral("changed ") + QString::fromUtf16(serial));
    }

    // Returns a copy made under the lock, so the caller can compare it while further notices are
    // being added.
    QStringList notices()
    {
        QMutexLocker lock(&m_mutex);
        return m_notices;
    }
    QList<Qt::HANDLE> threads()
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    // Both lists grow under one lock, so notice i and thread i belong to the same call. The thread
    // has to be noted here, inside the callback, because only here is it the caller's.
    void record(const QString& notice)
    {
        QMutexLocker lock(&m_mutex);
        m_notices.append(notice);
        m_threads.append(QThread::currentThreadId());
    }

    QMutex m_mutex;
    QStringList m_notices;
    QList<Qt::HANDLE> m_threads;
};

// Keeps the operation and percentage of each report, in order. There is no lock: the tests read
// the lists only after the read or install call has returned.
class CProgressListener : public IFSAPINotify
{
public:
    std::int32_t MW_CALL notifyProgress(std::uint32_t operation, std::int32_t percent,
                                        std::uint32_t, std::uint32_t) override
    {
        operations.append(operation);
        percents.append(percent);
        return 0;
    }
    std::int32_t MW_CALL notifyState(std::uint32_t) override { return 0; }

    QList<std::uint32_t> operations;
    QList<int> percents;
};

// A null pointer gives an empty string, so a record's missing text fails a comparison instead of
// being dereferenced.
QString text(const char16_t* wide)
{
    return wide ? QString::fromUtf16(wide) : QString();
}

// Asks the loaded library itself how many of its allocations are still out. The -1 for a library
// that is not loaded, or that lacks the function, differs from the 0 that cleanup() expects, so
// neither case passes for a clean result.
std::int32_t outstandingAllocations()
{
    // RTLD_NOLOAD yields a handle only if the library is in the process already; a fresh copy
    // would have counted nothing. The handle adds a reference, which the dlclose() below drops.
    void* library = dlopen(QFile::encodeName(CSimulatedPhones::substituteLibrary()).constData(),
                           RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
        return -1;
    }
    auto count = reinterpret_cast<SimOutstandingAllocationsFunction>(
        dlsym(library, "DiagnovaSim_OutstandingAllocations"));
    const std::int32_t result = count ? count() : -1;
    dlclose(library);
    return result;
}

/** What the stderr of this process received while it lived. */
class CStderrCapture
{
public:
    CStderrCapture()
    {
        m_file.open();
        // Text still in the buffer belongs to the old stderr and is written out before the
        // descriptor changes.
        fflush(stderr);
        m_saved = dup(2);
        // Descriptor 2 itself is replaced, so the capture also receives what the loaded library
        // writes, by whatever means it writes to stderr.
        dup2(m_file.handle(), 2);
    }
    ~CStderrCapture() { restore(); }
    // Ends the capture before reading: restore() flushes what is still buffered into the file, and
    // only then is the file read from its start. Messages written after this call go to the real
    // stderr again.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // The saved descriptor doubles as the flag for a running capture. It becomes -1 after the
        // first restore, so the destructor does nothing when text() was called before it.
        if (m_saved >= 0) {
            fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
        }
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

/** The substitute middleware, loaded through the program's binding as the program loads it. */
class tst_Substitute : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void devicesFromPhoneFolders();
    void damagedDescriptionIsSkipped_data();
    void damagedDescriptionIsSkipped();
    void notificationsComeFromItsOwnThread();
    void changesInPlaceAreNoticed();
    void readReportsProgress();
    void readByDeviceId();
    void pathsLeavingThePhoneAreRefused_data();
    void pathsLeavingThePhoneAreRefused();
    void installCopiesThePackage();
    void confinement_data();
    void confinement();
    void linkSwappedInDuringReads_data();
    void linkSwappedInDuringReads();
    void unpluggedPhoneIsUnreachable();
    void mediaAreTheBluetoothStacks();
    void foreignPointersAreNotFreed();

private:
    void start();
    MwHandle openFileSystem(const char16_t* serial, std::uint32_t deviceId = 0);
    /** Reads \a name from \a folder; the result code, with the content in \a content. */
    MwResult readPhoneFile(MwHandle fileSystem, const char16_t* folder, const char16_t* name,
                           QByteArray& content);
    /** A secret file outside the phone, in the fixture's scratch folder. */
    bool writeSecret();

    // Owns the folders that the library looks at, so it is released only after the APIs have been
    // terminated.
    std::unique_ptr<CSimulatedPhones> m_fixture;
    // Stays 0 until start() has opened the device manager; cleanup() uses that to skip the closing
    // and the allocation check.
    MwHandle m_manager = 0;
};

// Plugs in "ada" with two connections, 1001 over USB and 1002 over Bluetooth, and one Bluetooth
// stack. Later tests rely on these numbers. The library is not started here, so a test can still
// add phones, links or variables first.
void tst_Substitute::init()
{
    m_fixture = std::make_unique<CSimulatedPhones>();
    QVERIFY(m_fixture->isValid());
    QVERIFY(m_fixture->writeRegistry(
        CSimulatedPhones::registryNaming(CSimulatedPhones::substituteLibrary())));
    QVERIFY(m_fixture->plug(QStringLiteral("ada"),
                            CSimulatedPhones::descriptionWithLines(
                                QStringLiteral("004401"),
                                "connection = usb, 1001\nconnection = bluetooth, 1002\n"
                                "bluetoothStack = active, Stack one\n")));
}

// A comparison that fails here returns from start() alone: the calling test goes on, but is
// already marked as failed.
void tst_Substitute::start()
{
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(FSAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(MCAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(CONAOpenDM(&m_manager), MwOk);
}

void tst_Substitute::cleanup()
{
    // The order matters. The manager is closed first, then the allocations are counted, and the
    // APIs are terminated last, because the count can only be asked of a library that is still
    // loaded.
    if (m_manager) {
        CONACloseDM(m_manager);
        m_manager = 0;
        // Everything the tests were handed was given back.
        QCOMPARE(outstandingAllocations(), 0);
    }
    // Terminates each API until it no longer answers MwOk, so the next test starts with no use
    // left over, however many initialisations there were.
    for (auto terminate : {DMAPI_Terminate, FSAPI_Terminate, MCAPI_Terminate}) {
        while (terminate(nullptr) == MwOk) {
        }
    }
    m_fixture.reset();
}

// Turns a failed opening into the handle 0, which the tests check for. An empty serial leaves the
// choice of the phone to the device ID. Both the media and the ID are passed on as addresses of
// local copies, so nothing written there reaches the caller.
MwHandle tst_Substitute::openFileSystem(const char16_t* serial, std::uint32_t deviceId)
{
    std::uint32_t media = MwMediaAny;
    MwHandle fileSystem = 0;
    const MwResult result = CONAOpenFS(serial, &media, &fileSystem, &deviceId);
    return result == MwOk ? fileSystem : 0;
}

void tst_Substitute::devicesFromPhoneFolders()
{
    QVERIFY(m_fixture->plug(QStringLiteral("ben"),
                            "serial = 004402\nfriendlyName = Ben\nmanufacturer = Trovane\n"
                            "model = B-2\nconnection = bluetooth, 2001\n"));
    start();
    std::uint32_t count = 0;
    QCOMPARE(CONAGetDeviceCount(m_manager, &count), MwOk);
    QCOMPARE(count, 2u);
    MwDevice records[2] = {};
    // The count goes in as the number of places in the array and comes back as the number of
    // records filled.
    QCOMPARE(CONAGetDevices(m_manager, &count, records), MwOk);
    QCOMPARE(count, 2u);
    QCOMPARE(text(records[0].serialNumber), QStringLiteral("004401"));
    QCOMPARE(text(records[0].friendlyName), QStringLiteral("Phone 004401"));
    QCOMPARE(text(records[0].manufacturer), QStringLiteral("Trovane"));
    QCOMPARE(text(records[0].model), QStringLiteral("T-401"));
    QCOMPARE(records[0].connectionCount, 2u);
    QCOMPARE(records[0].connections[0].deviceId, 1001u);
    // Only the low byte is compared with the medium; the remaining bits of the field are masked
    // off.
    QCOMPARE(records[0].connections[0].media & 0xFF, MwMediaUsb);
    QCOMPARE(records[0].connections[1].media & 0xFF, MwMediaBluetooth);
    QCOMPARE(text(records[1].serialNumber), QStringLiteral("004402"));
    QCOMPARE(CONAFreeDeviceStructure(2, records), MwOk);
    // Freeing also clears the pointers in the caller's record, which lets the same array be used
    // for the next call.
    QCOMPARE(records[0].serialNumber, nullptr);

    // Fewer places than phones: only that many are written.
    count = 1;
    QCOMPARE(CONAGetDevices(m_manager, &count, records), MwOk);
    QCOMPARE(count, 1u);
    QCOMPARE(CONAFreeDeviceStructure(1, records), MwOk);

    MwDevice one = {};
    QCOMPARE(CONAGetDevice(m_manager, u"004402", &one), MwOk);
    QCOMPARE(text(one.friendlyName), QStringLiteral("Ben"));
    QCOMPARE(CONAFreeDeviceStructure(1, &one), MwOk);
    QCOMPARE(CONAGetDevice(m_manager, u"999", &one), SimErrorDeviceNotFound);

    MwDeviceInfo* info = nullptr;
    QCOMPARE(CONAGetDeviceInfo(m_manager, u"004401", MwDeviceInfoGeneral, &info), MwOk);
    QCOMPARE(text(info->description), QStringLiteral("Trovane test phone"));
    QCOMPARE(CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, info), MwOk);
    // Without a description line the phone has no descriptive name.
    QCOMPARE(CONAGetDeviceInfo(m_manager, u"004402", MwDeviceInfoGeneral, &info), MwOk);
    QCOMPARE(info->description, nullptr);
    QCOMPARE(CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, info), MwOk);
    // The kind of information asked for is 7, which the substitute does not offer. The call has to
    // say so and hand out nothing that would need freeing.
    QCOMPARE(CONAGetDeviceInfo(m_manager, u"004401", 7, &info), SimErrorNotSupported);
}

void tst_Substitute::damagedDescriptionIsSkipped_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("no serial") << QByteArray("friendlyName = X\n") << QByteArray("no serial");
    QTest::newRow("line without =") << QByteArray("serial = 1\nbroken\n") << QByteArray("line 2");
    QTest::newRow("bad connection")
        << QByteArray("serial = 1\nconnection = usb\n") << QByteArray("line 2");
    QTest::newRow("unknown key") << QByteArray("serial = 1\ncolour = red\n")
                                 << QByteArray("unknown key");
    QTest::newRow("same serial") << CSimulatedPhones::descriptionWithLines(QStringLiteral("004401"))
                                 << QByteArray("same serial");
    // 1001 is the USB connection of "ada", so the new phone clashes with one that is already there
    // although its serial differs.
    QTest::newRow("same device ID")
        << QByteArray("serial = 7\nconnection = serial, 1001\n") << QByteArray("device ID 1001");
    // Nine characters of "serial = ", two control bytes and the newline make the 12 bytes given as
    // the length.
    QTest::newRow("binary") << QByteArray("serial = \x01\x02\n", 12) << QByteArray("control");
    // The line is quoted, its escape sequences shown rather than sent to the terminal.
    QTest::newRow("escape sequence in a line")
        << QByteArray("serial = 1\n\x1B]0;owned\x07\x1B[2J\n") << QByteArray("\\x1B]0;owned\\x07");
    QTest::newRow("escape sequence in a key")
        << QByteArray("serial = 1\n\x1B[31m = red\n") << QByteArray("unknown key \"\\x1B[31m\"");
}

void tst_Substitute::damagedDescriptionIsSkipped()
{
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, reason);
    QVERIFY(m_fixture->plug(QStringLiteral("zed"), description));
    // Set up before start(), because the complaint about the folder may be written as soon as the
    // library looks through the phones.
    CStderrCapture capture;
    start();
    std::uint32_t count = 0;
    QCOMPARE(CONAGetDeviceCount(m_manager, &count), MwOk);
    // Only "ada" is left. The damaged folder costs its own phone and nothing else, as the record
    // fetched next confirms.
    QCOMPARE(count, 1u);
    MwDevice record = {};
    QCOMPARE(CONAGetDevice(m_manager, u"004401", &record), MwOk);
    QCOMPARE(CONAFreeDeviceStructure(1, &record), MwOk);
    const QByteArray messages = capture.text();
    QVERIFY2(messages.contains("skipped phone folder \"zed\"") && messages.contains(reason),
             messages.constData());
    // No raw escape byte may be in the output, even in the rows whose description contains one.
    QVERIFY(!messages.contains('\x1B'));
}

// Takes one phone through being added, changed and removed, waiting for each notice before the
// next step. Without the waits, two changes could fall together and the count of notices would no
// longer be predictable.
void tst_Substitute::notificationsComeFromItsOwnThread()
{
    start();
    CDeviceListener listener;
    QCOMPARE(CONARegisterDMNotifyIF(m_manager, MwRegister, &listener), MwOk);

    QVERIFY(m_fixture->plug(QStringLiteral("ben"),
                            CSimulatedPhones::descriptionWithLines(QStringLiteral("004402"))));
    QTRY_COMPARE(listener.notices(), QStringList{QStringLiteral("added 004402")});
    // The record is there by the time the notice arrives.
    MwDevice record = {};
    QCOMPARE(CONAGetDevice(m_manager, u"004402", &record), MwOk);
    QCOMPARE(CONAFreeDeviceStructure(1, &record), MwOk);

    // Plugging into the same folder again replaces the description. The serial stays the same, so
    // the notice must be "changed" and not a removal followed by an addition.
    QVERIFY(m_fixture->plug(
        QStringLiteral("ben"),
        CSimulatedPhones::descriptionWithLines(QStringLiteral("004402"), "connection = usb, 5\n")));
    QTRY_COMPARE(listener.notices().size(), 2);
    QCOMPARE(listener.notices().last(), QStringLiteral("changed 004402"));
    QVERIFY(m_fixture->unplug(QStringLiteral("ben")));
    QTRY_COMPARE(listener.notices().size(), 3);
    QCOMPARE(listener.notices().last(), QStringLiteral("removed 004402"));
    // An explicit refresh is reported as "updated", although no phone has changed.
    QCOMPARE(CONARefreshDeviceList(m_manager, 0), MwOk);
    QTRY_COMPARE(listener.notices().size(), 4);
    QCOMPARE(listener.notices().last(), QStringLiteral("updated"));

    for (Qt::HANDLE thread : listener.threads()) {
        QVERIFY(thread != QThread::currentThreadId());
    }
    QCOMPARE(CONARegisterDMNotifyIF(m_manager, MwUnregister, &listener), MwOk);
    // A change after unregistering gives the library something to report. The count must still be
    // 4 after the pause, and the listener, a local object, must not be called again.
    QVERIFY(m_fixture->plug(QStringLiteral("cleo"),
                            CSimulatedPhones::descriptionWithLines(QStringLiteral("004403"))));
    QTest::qWait(200);
    QCOMPARE(listener.notices().size(), 4);
}

void tst_Substitute::changesInPlaceAreNoticed()
{
    start();
    CDeviceListener listener;
    QCOMPARE(CONARegisterDMNotifyIF(m_manager, MwRegister, &listener), MwOk);
    // Truncates and rewrites the file that is there, leaving the folder alone, so the change can
    // be noticed only from the file itself.
    const auto writeDescription = [](const QString& folder, const QByteArray& text) {
        QFile file(folder + QStringLiteral("/phone.conf"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) > 0;
    };

    // A folder that becomes a phone only later, its description written in place.
    const QString late = m_fixture->phonePath(QStringLiteral("late"));
    QVERIFY(QDir().mkpath(late));
    // Gives the library time to meet the folder while it has no description, so that the later
    // write is what turns it into a phone.
    QTest::qWait(100);
    QVERIFY(
        writeDescription(late, CSimulatedPhones::descriptionWithLines(QStringLiteral("004402"))));
    QTRY_COMPARE(listener.notices(), QStringList{QStringLiteral("added 004402")});

    // The description rewritten in place.
    QVERIFY(writeDescription(late, CSimulatedPhones::descriptionWithLines(
                                       QStringLiteral("004402"), "connection = usb, 7\n")));
    QTRY_COMPARE(listener.notices().size(), 2);
    QCOMPARE(listener.notices().last(), QStringLiteral("changed 004402"));

    // The phones folder itself replaced: what is in the new one counts.
    const QString phones = m_fixture->phonesPath();
    // The old folder is moved aside and an empty one takes its name. A library that held on to the
    // old folder would go on seeing "ada" and "late" and never see "cleo".
    QVERIFY(QDir().rename(phones, phones + QStringLiteral(".old")));
    QVERIFY(QDir().mkpath(phones));
    QVERIFY(m_fixture->plug(QStringLiteral("cleo"),
                            CSimulatedPhones::descriptionWithLines(QStringLiteral("004403"))));
    // Two notices came before the swap; two removals and one addition make five.
    QTRY_COMPARE(listener.notices().size(), 5);
    const QStringList notices = listener.notices();
    // The first two notices are skipped and the rest compared as a set, because the order of the
    // three is not laid down.
    QCOMPARE(QSet<QString>(notices.begin() + 2, notices.end()),
             QSet<QString>({QStringLiteral("removed 004401"), QStringLiteral("removed 004402"),
                            QStringLiteral("added 004403")}));
    QCOMPARE(CONARegisterDMNotifyIF(m_manager, MwUnregister, &listener), MwOk);
}

void tst_Substitute::readReportsProgress()
{
    QByteArray data(200 * 1024, '\0');
    for (int i = 0; i < data.size(); ++i) {
        // Keeps the low byte of i * 7, for instance 259 - 256 = 3 at i = 37, so neighbouring bytes
        // differ and shifted content would show in the comparison.
        data[i] = char(i * 7);
    }
    QVERIFY(m_fixture->writeFile(QStringLiteral("ada"), QStringLiteral("C:\\Data\\Big\\big.bin"),
                                 data));
    start();
    const MwHandle fileSystem = openFileSystem(u"004401");
    QVERIFY(fileSystem);
    CProgressListener listener;
    QCOMPARE(CONARegisterFSNotifyIF(fileSystem, MwRegister, &listener), MwOk);
    // Letter case does not matter on the phone.
    QCOMPARE(CONASetCurrentFolder(fileSystem, u"c:\\data\\BIG"), MwOk);

    char16_t name[] = u"big.bin";
    MwFileInfo file = {};
    file.name = name;
    std::uint8_t* bytes = nullptr;
    QCOMPARE(CONAReadFile(fileSystem, &file, &bytes, 0, nullptr), MwOk);
    QCOMPARE(file.size, std::uint32_t(data.size()));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes), int(file.size)), data);
    QCOMPARE(CONAFreeFileDataMemory(bytes), MwOk);
    file.name = nullptr;
    QCOMPARE(CONAFreeFileInfoStructure(&file), MwOk);

    // The reports have to run from 0 to 100, with at least five of them and each higher than the
    // one before. A repeated percentage would fail as well.
    QVERIFY(listener.percents.size() >= 5);
    QCOMPARE(listener.percents.first(), 0);
    QCOMPARE(listener.percents.last(), 100);
    for (int i = 1; i < listener.percents.size(); ++i) {
        QVERIFY(listener.percents[i] > listener.percents[i - 1]);
    }
    for (std::uint32_t operation : listener.operations) {
        QCOMPARE(operation, MwOperationRead);
    }
    QCOMPARE(CONARegisterFSNotifyIF(fileSystem, MwUnregister, &listener), MwOk);

    char16_t missing[] = u"none.bin";
    file.name = missing;
    // A failed read hands out nothing, so the local name can stay in the structure and neither
    // free call follows.
    QCOMPARE(CONAReadFile(fileSystem, &file, &bytes, 0, nullptr), SimErrorNotFound);
    QCOMPARE(CONASetCurrentFolder(fileSystem, u"C:\\Nowhere"), SimErrorNotFound);
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
}

// Opens the phone without its serial. No phone has the ID 4242, so that opening fails, while 1002
// is the Bluetooth connection of "ada". The read names its folder itself, so no current folder has
// to be set first.
void tst_Substitute::readByDeviceId()
{
    QVERIFY(
        m_fixture->writeFile(QStringLiteral("ada"), QStringLiteral("C:\\Data\\a.txt"), "hello"));
    start();
    QCOMPARE(openFileSystem(u"", 4242), MwHandle(0));
    const MwHandle fileSystem = openFileSystem(u"", 1002);
    QVERIFY(fileSystem);
    char16_t name[] = u"a.txt";
    MwFileInfo file = {};
    file.name = name;
    std::uint8_t* bytes = nullptr;
    QCOMPARE(CONAReadFile(fileSystem, &file, &bytes, 0, u"C:\\Data"), MwOk);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes), int(file.size)), QByteArray("hello"));
    QCOMPARE(CONAFreeFileDataMemory(bytes), MwOk);
    file.name = nullptr;
    QCOMPARE(CONAFreeFileInfoStructure(&file), MwOk);
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
}

// Each row is refused for its folder or for its name. In "parent of the drive", C: is the folder
// fs/C of the phone, so two steps up lead to the phone's own folder, where phone.conf really
// exists. A read that followed the path would succeed and be noticed.
void tst_Substitute::pathsLeavingThePhoneAreRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("parent of the drive")
        << QStringLiteral("C:\\..\\..") << QStringLiteral("phone.conf");
    QTest::newRow("parent inside")
        << QStringLiteral("C:\\Data\\..\\..\\..") << QStringLiteral("secret.txt");
    QTest::newRow("parent as name") << QStringLiteral("C:\\Data") << QStringLiteral("..");
    QTest::newRow("path as name") << QStringLiteral("C:\\Data")
                                  << QStringLiteral("..\\..\\phone.conf");
    QTest::newRow("slash as name") << QStringLiteral("C:\\Data") << QStringLiteral("../x");
    QTest::newRow("other drive") << QStringLiteral("D:\\") << QStringLiteral("x.txt");
    QTest::newRow("not a drive") << QStringLiteral("1:\\") << QStringLiteral("x.txt");
    // Without a backslash after the colon the path would depend on a current folder of the drive,
    // so it is refused even though C:\Data\a.txt exists.
    QTest::newRow("drive-relative") << QStringLiteral("C:Data") << QStringLiteral("a.txt");
    QTest::newRow("link out") << QStringLiteral("C:\\Data\\out") << QStringLiteral("secret.txt");
    QTest::newRow("colon") << QStringLiteral("C:\\Data") << QStringLiteral("a:b");
}

void tst_Substitute::pathsLeavingThePhoneAreRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QVERIFY(m_fixture->writeFile(QStringLiteral("ada"), QStringLiteral("C:\\Data\\a.txt"), "a"));
    QFile secret(m_fixture->scratchPath() + QStringLiteral("/secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // The link leads to the scratch folder, which holds secret.txt. For the row "link out" there
    // is thus a real file to be found behind it.
    QVERIFY(
        QFile::link(m_fixture->scratchPath(),
                    m_fixture->filePath(QStringLiteral("ada"), QStringLiteral("C:\\Data\\out"))));
    start();
    const MwHandle fileSystem = openFileSystem(u"004401");
    QVERIFY(fileSystem);
    CProgressListener listener;
    QCOMPARE(CONARegisterFSNotifyIF(fileSystem, MwRegister, &listener), MwOk);

    const std::u16string wideFolder = folder.toStdU16String();
    const MwResult changed = CONASetCurrentFolder(fileSystem, wideFolder.c_str());
    std::u16string wideName = name.toStdU16String();
    MwFileInfo file = {};
    file.name = wideName.data();
    std::uint8_t* bytes = nullptr;
    const MwResult read = CONAReadFile(fileSystem, &file, &bytes, 0, wideFolder.c_str());
    // Both codes are allowed here because several rows use the proper folder C:\Data and are wrong
    // only in the name. The read has both parts and must be refused in every row.
    QVERIFY2(changed == SimErrorPathRefused || changed == MwOk,
             qPrintable(QString::number(changed, 16)));
    QCOMPARE(read, SimErrorPathRefused);
    QCOMPARE(bytes, nullptr);
    QVERIFY(listener.percents.isEmpty()); // nothing was read
    QCOMPARE(CONARegisterFSNotifyIF(fileSystem, MwUnregister, &listener), MwOk);
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
}

// Installs a package from the scratch folder and reads the copy back from the phone, then tries
// three calls that must fail. With a null target the file goes to C:\Data\Installs. No installing
// happens beyond the copy, so comparing the bytes is enough.
void tst_Substitute::installCopiesThePackage()
{
    QByteArray package(50 * 1024, 'p');
    QFile source(m_fixture->scratchPath() + QStringLiteral("/Diagnova.sis"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(package);
    source.close();
    start();
    const MwHandle fileSystem = openFileSystem(u"004401");
    QVERIFY(fileSystem);
    CProgressListener listener;
    QCOMPARE(CONARegisterFSNotifyIF(fileSystem, MwRegister, &listener), MwOk);

    const char16_t* names[] = {u"Diagnova.sis"};
    const std::u16string folder =
        QDir::toNativeSeparators(m_fixture->scratchPath()).toStdU16String();
    QCOMPARE(
        CONAInstallApplication(fileSystem, 1, names, MwInstallOptions, folder.c_str(), nullptr),
        MwOk);
    QFile installed(m_fixture->filePath(QStringLiteral("ada"),
                                        QStringLiteral("C:\\Data\\Installs\\Diagnova.sis")));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), package);
    QVERIFY(listener.percents.size() >= 3);
    QCOMPARE(listener.percents.last(), 100);
    for (std::uint32_t operation : listener.operations) {
        QCOMPARE(operation, MwOperationInstall);
    }

    // The package name must be a plain file name. This is reported as a wrong parameter, whereas
    // the target folder that leaves the phone, further down, is reported as a refused path.
    const char16_t* escaping[] = {u"..\\Diagnova.sis"};
    QCOMPARE(
        CONAInstallApplication(fileSystem, 1, escaping, MwInstallOptions, folder.c_str(), nullptr),
        SimErrorInvalidParameter);
    const char16_t* absent[] = {u"absent.sis"};
    QCOMPARE(
        CONAInstallApplication(fileSystem, 1, absent, MwInstallOptions, folder.c_str(), nullptr),
        SimErrorNotFound);
    QCOMPARE(CONAInstallApplication(fileSystem, 1, names, MwInstallOptions, folder.c_str(),
                                    u"C:\\..\\.."),
             SimErrorPathRefused);
    QCOMPARE(CONARegisterFSNotifyIF(fileSystem, MwUnregister, &listener), MwOk);
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
}

// A handle opened earlier outlives its phone. Calls on it then answer that the phone is not
// connected, but it must still be closed, and closing it succeeds.
void tst_Substitute::unpluggedPhoneIsUnreachable()
{
    start();
    const MwHandle fileSystem = openFileSystem(u"004401");
    QVERIFY(fileSystem);
    QVERIFY(m_fixture->unplug(QStringLiteral("ada")));
    // Starts at 1 so that the wait cannot be satisfied by the initial value. The call is repeated
    // until the library has noticed the missing folder.
    std::uint32_t count = 1;
    QTRY_VERIFY(CONAGetDeviceCount(m_manager, &count) == MwOk && count == 0);
    QCOMPARE(CONASetCurrentFolder(fileSystem, u"C:\\"), SimErrorNotConnected);
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
    QCOMPARE(openFileSystem(u"004401"), MwHandle(0));
}

// The media are gathered from the descriptions of all the plugged phones: one stack from "ada" and
// two from "ben". The words active and unavailable become the matching states, and a number such
// as 9 is passed through as it is.
void tst_Substitute::mediaAreTheBluetoothStacks()
{
    QVERIFY(m_fixture->plug(QStringLiteral("ben"), CSimulatedPhones::descriptionWithLines(
                                                       QStringLiteral("004402"),
                                                       "bluetoothStack = unavailable, Stack two\n"
                                                       "bluetoothStack = 9, Stack three\n")));
    start();
    MwHandle media = 0;
    QCOMPARE(CONAOpenMM(&media, 0), MwOk);
    std::uint32_t count = 0;
    MwMedia* records = nullptr;
    QCOMPARE(CONAMMGetMedia(media, &count, &records), MwOk);
    QCOMPARE(count, 3u);
    QCOMPARE(text(records[0].description), QStringLiteral("Stack one"));
    QCOMPARE(records[0].state, MwMediaStateActive);
    QCOMPARE(text(records[1].description), QStringLiteral("Stack two"));
    QCOMPARE(records[1].state, MwMediaStateNotAvailable);
    QCOMPARE(records[2].state, 9u);
    for (std::uint32_t i = 0; i < count; ++i) {
        QCOMPARE(records[i].type, MwMediaTypeBluetooth);
    }
    QCOMPARE(CONAMMFreeMediaStructures(count, records), MwOk);
    QCOMPARE(CONACloseMM(media), MwOk);
}

// Hands the free functions local memory that never came from the library. They have to recognise
// this and answer with an error, since releasing such a pointer would damage the process.
void tst_Substitute::foreignPointersAreNotFreed()
{
    start();
    std::uint8_t notOurs[4] = {};
    QCOMPARE(CONAFreeFileDataMemory(notOurs), SimErrorInvalidPointer);
    MwMedia media[1] = {};
    QCOMPARE(CONAMMFreeMediaStructures(1, media), SimErrorInvalidPointer);
    MwDeviceInfo info = {};
    QCOMPARE(CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, &info), SimErrorInvalidPointer);
    QCOMPARE(CONACloseFS(12345), SimErrorInvalidHandle);
}

// The bytes are copied before the library's buffer is freed, so the content stays valid for the
// caller. On failure the content is empty and there is nothing to give back.
MwResult tst_Substitute::readPhoneFile(MwHandle fileSystem, const char16_t* folder,
                                       const char16_t* name, QByteArray& content)
{
    std::u16string wideName(name);
    MwFileInfo file = {};
    file.name = wideName.data();
    std::uint8_t* bytes = nullptr;
    const MwResult result = CONAReadFile(fileSystem, &file, &bytes, 0, folder);
    content.clear();
    if (result == MwOk) {
        content = QByteArray(reinterpret_cast<const char*>(bytes), int(file.size));
        CONAFreeFileDataMemory(bytes);
        // The name belongs to the local string, so the library must not find it in the structure
        // it frees.
        file.name = nullptr;
        CONAFreeFileInfoStructure(&file);
    }
    return result;
}

bool tst_Substitute::writeSecret()
{
    QFile secret(m_fixture->scratchPath() + QStringLiteral("/secret.txt"));
    // Comparing with 6, the length of the text, also catches a write that was cut short.
    return secret.open(QIODevice::WriteOnly) && secret.write("secret") == 6;
}

// Builds the same six link cases twice, with and without the walk. "../../D" starts from fs/C/Data
// and so reaches fs/D, which is still within the phone but on another drive, and is refused.
// "loop" points to itself. Only "link on the drive" has a different result for the two ways of
// opening.
void tst_Substitute::confinement_data()
{
    QTest::addColumn<QString>("link");   // device path of the link
    QTest::addColumn<QString>("target"); // where it points; "@scratch" is outside the phone
    QTest::addColumn<QString>("folder"); // read from here
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("walk"); // the openat walk of kernels without openat2
    QTest::addColumn<int>("result");

    for (const bool walk : {false, true}) {
        const QString how = walk ? QStringLiteral("walk: ") : QString();
        // Returns a pointer because the deduced return type would drop the reference, and a test
        // row cannot be copied.
        const auto row = [&how](const char* name) {
            return &QTest::newRow(qPrintable(how + QLatin1String(name)));
        };
        *row("drive link") << "F:"
                           << "@scratch"
                           << "F:\\"
                           << "secret.txt" << walk << int(SimErrorPathRefused);
        *row("inner link out") << "C:\\Data\\out"
                               << "@scratch"
                               << "C:\\Data\\out"
                               << "secret.txt" << walk << int(SimErrorPathRefused);
        *row("file link out") << "C:\\Data\\pw.txt"
                              << "@scratch/secret.txt"
                              << "C:\\Data"
                              << "pw.txt" << walk << int(SimErrorPathRefused);
        *row("link to another drive") << "C:\\Data\\d"
                                      << "../../D"
                                      << "C:\\Data\\d"
                                      << "d.txt" << walk << int(SimErrorPathRefused);
        *row("link loop") << "C:\\Data\\loop"
                          << "loop"
                          << "C:\\Data\\loop"
                          << "a.txt" << walk << int(SimErrorPathRefused);
        // A link that stays on the drive is followed where the kernel can tell that it stays.
        *row("link on the drive") << "C:\\Data\\same"
                                  << "."
                                  << "C:\\Data\\same"
                                  << "a.txt" << walk << int(walk ? SimErrorPathRefused : MwOk);
    }
}

void tst_Substitute::confinement()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, walk);
    QFETCH(int, result);

    const QString ada = QStringLiteral("ada");
    QVERIFY(m_fixture->writeFile(ada, QStringLiteral("C:\\Data\\a.txt"), "a"));
    QVERIFY(m_fixture->writeFile(ada, QStringLiteral("D:\\d.txt"), "d"));
    QVERIFY(writeSecret());
    // The scratch folder is known only once the fixture exists, so the table holds a placeholder
    // that is replaced here.
    target.replace(QStringLiteral("@scratch"), m_fixture->scratchPath());
    const QByteArray linkPath = QFile::encodeName(m_fixture->filePath(ada, link));
    // The target is stored in the link as written, so relative ones such as "." or "../../D" are
    // resolved from the folder that holds the link.
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), linkPath.constData()), 0);
    CScopedEnvironment environment;
    // Set ahead of start(), so the library has the variable from its first call on.
    if (walk)
        environment.set("DIAGNOVA_SIM_NO_OPENAT2", "1");
    start();
    const MwHandle fileSystem = openFileSystem(u"004401");
    QVERIFY(fileSystem);
    CProgressListener listener;
    QCOMPARE(CONARegisterFSNotifyIF(fileSystem, MwRegister, &listener), MwOk);

    const std::u16string wideFolder = folder.toStdU16String();
    const std::u16string wideName = name.toStdU16String();
    QByteArray content;
    QCOMPARE(readPhoneFile(fileSystem, wideFolder.c_str(), wideName.c_str(), content), result);
    if (result == MwOk) {
        QCOMPARE(content, QByteArray("a"));
    } else {
        QVERIFY(listener.percents.isEmpty()); // nothing was read
    }
    // Leaves out the row whose link is a file, as its folder C:\Data is a proper one, and the rows
    // where following the link is allowed. In the others the folder itself is at fault and must be
    // refused for every use.
    if (result != MwOk && folder != QStringLiteral("C:\\Data")) {
        // The folder is no current folder and no place to install to either.
        const MwResult changed = CONASetCurrentFolder(fileSystem, wideFolder.c_str());
        QVERIFY2(changed == SimErrorPathRefused || changed == SimErrorNotFound,
                 qPrintable(QString::number(changed, 16)));
        QFile package(m_fixture->scratchPath() + QStringLiteral("/p.sis"));
        QVERIFY(package.open(QIODevice::WriteOnly));
        package.write("package");
        package.close();
        const char16_t* names[] = {u"p.sis"};
        const std::u16string source =
            QDir::toNativeSeparators(m_fixture->scratchPath()).toStdU16String();
        const std::u16string into = QString(folder + QStringLiteral("\\in")).toStdU16String();
        QVERIFY(CONAInstallApplication(fileSystem, 1, names, MwInstallOptions, source.c_str(),
                                       into.c_str()) != MwOk);
        // Had the installation followed a link to the scratch folder, it would have left the
        // folder "in" there.
        QVERIFY(!QFile::exists(m_fixture->scratchPath() + QStringLiteral("/in")));
    }
    QCOMPARE(CONARegisterFSNotifyIF(fileSystem, MwUnregister, &listener), MwOk);
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
}

void tst_Substitute::linkSwappedInDuringReads_data()
{
    QTest::addColumn<bool>("walk");
    QTest::newRow("openat2") << false;
    QTest::newRow("walk") << true;
}

// Reads one path for two seconds while another thread keeps exchanging the folder at that path
// with a link leading out of the phone. Both places hold a secret.txt, "inside" in the phone and
// "secret" outside, so the content tells which one was opened. A check of the path made before the
// opening would sooner or later let the outer file through.
void tst_Substitute::linkSwappedInDuringReads()
{
    QFETCH(bool, walk);
    const QString ada = QStringLiteral("ada");
    QVERIFY(m_fixture->writeFile(ada, QStringLiteral("C:\\Data\\sw\\secret.txt"), "inside"));
    QVERIFY(writeSecret());
    const QByteArray swapped =
        QFile::encodeName(m_fixture->filePath(ada, QStringLiteral("C:\\Data\\sw")));
    const QByteArray other =
        QFile::encodeName(m_fixture->filePath(ada, QStringLiteral("C:\\Data\\other")));
    QCOMPARE(::symlink(QFile::encodeName(m_fixture->scratchPath()).constData(), other.constData()),
             0);
    CScopedEnvironment environment;
    if (walk)
        environment.set("DIAGNOVA_SIM_NO_OPENAT2", "1");
    start();
    const MwHandle fileSystem = openFileSystem(u"004401");
    QVERIFY(fileSystem);

    // The folder and the link change places as fast as they can while the reads go on.
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop.load()) {
            // The exchange is a single step for the kernel, so both names exist at every moment. A
            // read meets either the folder or the link, never a gap that would merely look like a
            // missing file.
            if (::renameat2(AT_FDCWD, swapped.constData(), AT_FDCWD, other.constData(),
                            RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    int inside = 0;
    int outside = 0;
    int refused = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
        QByteArray content;
        const MwResult result = readPhoneFile(fileSystem, u"C:\\Data\\sw", u"secret.txt", content);
        // A successful read with any other content counts as outside. A refusal is a proper answer
        // while the link is in place, so its number is only printed.
        if (result == MwOk && content == "inside")
            ++inside;
        else if (result == MwOk)
            ++outside;
        else
            ++refused;
    }
    // The thread is joined before the first comparison. A failing comparison returns from the
    // function, and destroying a std::thread that has not been joined would end the whole process.
    stop = true;
    swapper.join();
    qInfo("%d reads inside, %d refused, %d outside; %d swaps", inside, refused, outside,
          swaps.load());
    QCOMPARE(outside, 0);
    // Without this the test would also pass if every read were refused.
    QVERIFY(inside > 0);
    // Shows that there was a real contest; with few or no exchanges, zero reads outside would
    // prove nothing.
    QVERIFY(swaps.load() > 100);
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
}

QTEST_GUILESS_MAIN(tst_Substitute)
#include "tst_substitute.moc"
