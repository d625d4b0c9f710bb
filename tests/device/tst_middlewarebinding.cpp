/*
 * Exercises the middleware forwarders and the module objects behind them against substitute and
 * stub libraries loaded at run time. Each test starts from a fresh fixture with one simulated
 * phone, writes a registry that decides which library a module loads, and then drives the module
 * through Initialize, calls and Terminate. Later tests also set the named release and reload
 * events, which make the modules drop and reload the library while their users stay counted.
 * Results are judged by the forwarders' return codes and by whether the library is still mapped
 * into the process. Since the events take effect asynchronously, the tests poll for the new state
 * before going on.
 */
#include "device/middleware/cmiddlewaremodule.h"
#include "device/middleware/cmodulehold.h"
#include "middleware/api/middlewareapi.h"
#include "tests/support/middleware/csimulatedphones.h"

#include "platform/native/nativeevent.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Gives forwarders of different signatures one callable shape, so a test can loop over them. Each
// lambda fixes its own arguments and hands back the plain MwResult.
struct Forwarder
{
    const char* name;
    std::function<MwResult()> call;
};

// Every forwarder of the three modules with empty arguments; while the library is not loaded
// none of them may look at its arguments.
std::vector<Forwarder> allForwarders()
{
    // A forwarder added to the binding needs an entry here, or the two tests that walk this list
    // will not cover it. Initialize and Terminate stay out: they change the user count, and the
    // modules table handles them.
    return {
        {"FSAPI_GetAPIVersion", [] { return FSAPI_GetAPIVersion(); }},
        {"CONAOpenFS", [] { return CONAOpenFS(nullptr, nullptr, nullptr, nullptr); }},
        {"CONACloseFS", [] { return CONACloseFS(0); }},
        {"CONARegisterFSNotifyCallback", [] { return CONARegisterFSNotifyCallback(0, 0, 0); }},
        {"CONARegisterFSNotifyIF", [] { return CONARegisterFSNotifyIF(0, 0, nullptr); }},
        {"CONARefreshDeviceMemoryValues", [] { return CONARefreshDeviceMemoryValues(0); }},
        {"CONAGetMemoryTypes", [] { return CONAGetMemoryTypes(0, nullptr); }},
        {"CONAGetMemoryValues",
         [] { return CONAGetMemoryValues(0, nullptr, nullptr, nullptr, nullptr); }},
        {"CONASetCurrentFolder", [] { return CONASetCurrentFolder(0, nullptr); }},
        {"CONAGetCurrentFolder", [] { return CONAGetCurrentFolder(0, nullptr); }},
        {"CONAFindBegin", [] { return CONAFindBegin(0, 0, nullptr, nullptr); }},
        {"CONAFindNextFolder", [] { return CONAFindNextFolder(0, nullptr); }},
        {"CONAFindNextFile", [] { return CONAFindNextFile(0, nullptr); }},
        {"CONAFindEnd", [] { return CONAFindEnd(0); }},
        {"CONACreateFolder", [] { return CONACreateFolder(0, nullptr, nullptr); }},
        {"CONADeleteFolder", [] { return CONADeleteFolder(0, nullptr, 0, nullptr); }},
        {"CONARenameFolder", [] { return CONARenameFolder(0, nullptr, nullptr, nullptr); }},
        {"CONAGetFolderInfo",
         [] { return CONAGetFolderInfo(0, 0, nullptr, nullptr, nullptr, nullptr); }},
        {"CONAGetFileInfo", [] { return CONAGetFileInfo(0, 0, nullptr, nullptr); }},
        {"CONADeleteFile", [] { return CONADeleteFile(0, nullptr, nullptr); }},
        {"CONAMoveFile", [] { return CONAMoveFile(0, 0, nullptr, nullptr, nullptr); }},
        {"CONACopyFile", [] { return CONACopyFile(0, 0, nullptr, nullptr, nullptr); }},
        {"CONARenameFile", [] { return CONARenameFile(0, nullptr, nullptr, nullptr); }},
        {"CONAReadFile", [] { return CONAReadFile(0, nullptr, nullptr, 0, nullptr); }},
        {"CONAWriteFile", [] { return CONAWriteFile(0, nullptr, nullptr, nullptr); }},
        {"CONACancel", [] { return CONACancel(0); }},
        {"CONAFreeFileInfoStructure", [] { return CONAFreeFileInfoStructure(nullptr); }},
        {"CONAFreeFolderInfoStructure", [] { return CONAFreeFolderInfoStructure(nullptr); }},
        {"CONAFreeFolderContentStructure", [] { return CONAFreeFolderContentStructure(nullptr); }},
        {"CONAAllocFileDataMemory", [] { return CONAAllocFileDataMemory(nullptr); }},
        {"CONAFreeFileDataMemory", [] { return CONAFreeFileDataMemory(nullptr); }},
        {"CONAInstallApplication",
         [] { return CONAInstallApplication(0, 0, nullptr, 0, nullptr, nullptr); }},
        {"CONAConvertFile", [] { return CONAConvertFile(0, 0, nullptr, nullptr); }},
        {"CONAGetConvertFileTypes", [] { return CONAGetConvertFileTypes(0, nullptr, nullptr); }},
        {"CONAFreeConvertFileTypes", [] { return CONAFreeConvertFileTypes(0, nullptr); }},
        {"DMAPI_GetAPIVersion", [] { return DMAPI_GetAPIVersion(); }},
        {"CONAOpenDM", [] { return CONAOpenDM(nullptr); }},
        {"CONACloseDM", [] { return CONACloseDM(0); }},
        {"CONASetDeviceListOption", [] { return CONASetDeviceListOption(0, 0, nullptr); }},
        {"CONAGetDeviceCount", [] { return CONAGetDeviceCount(0, nullptr); }},
        {"CONAGetDevices", [] { return CONAGetDevices(0, nullptr, nullptr); }},
        {"CONAGetDevice", [] { return CONAGetDevice(0, nullptr, nullptr); }},
        {"CONAFreeDeviceStructure", [] { return CONAFreeDeviceStructure(0, nullptr); }},
        {"CONARefreshDeviceList", [] { return CONARefreshDeviceList(0, 0); }},
        {"CONARenameFriendlyName", [] { return CONARenameFriendlyName(0, nullptr, nullptr); }},
        {"CONARegisterNotifyCallback", [] { return CONARegisterNotifyCallback(0, 0, 0); }},
        {"CONARegisterDMNotifyIF", [] { return CONARegisterDMNotifyIF(0, 0, nullptr); }},
        {"CONASearchDevices", [] { return CONASearchDevices(0, 0, 0, nullptr, nullptr, nullptr); }},
        {"CONAFreeConnectionInfoStructures",
         [] { return CONAFreeConnectionInfoStructures(0, nullptr); }},
        {"CONAChangeDeviceTrustedState",
         [] { return CONAChangeDeviceTrustedState(0, 0, nullptr, nullptr, nullptr); }},
        {"CONAGetDeviceInfo", [] { return CONAGetDeviceInfo(0, nullptr, 0, nullptr); }},
        {"CONAFreeDeviceInfoStructure", [] { return CONAFreeDeviceInfoStructure(0, nullptr); }},
        {"MCAPI_GetAPIVersion", [] { return MCAPI_GetAPIVersion(); }},
        {"CONAOpenMM", [] { return CONAOpenMM(nullptr, 0); }},
        {"CONACloseMM", [] { return CONACloseMM(0); }},
        {"CONAMMGetMedia", [] { return CONAMMGetMedia(0, nullptr, nullptr); }},
        {"CONAMMSetMedia", [] { return CONAMMSetMedia(0, nullptr); }},
        {"CONARegisterMMNotifyCallback", [] { return CONARegisterMMNotifyCallback(0, 0, 0); }},
        {"CONARegisterMCNotifyIF", [] { return CONARegisterMCNotifyIF(0, 0, nullptr); }},
        {"CONAMMFreeMediaStructures", [] { return CONAMMFreeMediaStructures(0, nullptr); }},
    };
}

// Looks at the process's mappings rather than asking the loader, so that the probe takes no
// reference of its own and never runs the library's destructors on this thread.
bool isLoaded(const QString& library)
{
    // The kernel lists the files mapped into this process here, one mapping per line with its
    // path, so a library counts as loaded for as long as one of its segments is mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The mappings show the resolved file, so a path given through a symbolic link has to be made
    // canonical before it can match. A file that does not exist gives an empty path, and an empty
    // search string would be found in every text, hence the check for emptiness.
    const QByteArray path = QFile::encodeName(QFileInfo(library).canonicalFilePath());
    return !path.isEmpty() && maps.readAll().contains(path);
}

// A name without a slash sends dlopen through the loader's search path, so the answer depends on
// the environment the test runs in. Tests that need the search to succeed, or to fail, skip
// themselves on this answer. The handle is closed at once, so the probe's reference cannot keep
// the library mapped and spoil a later isLoaded check.
bool searchFindsSubstitute()
{
    void* handle = dlopen("libZezaDEZ.so", RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        dlclose(handle);
    }
    return handle != nullptr;
}

// Sets the named event and reports whether both creating and setting it worked. It returns without
// waiting for a reaction, so callers must poll for the effect. It has to succeed with no module
// watching too: terminateWhileReleased signals a reload after the last user has gone.
bool signalEvent(const char16_t* name)
{
    const Platform::NativeEvent event = Platform::createNamedNativeEvent(name);
    const bool set = event && Platform::setNativeEvent(event);
    Platform::closeNativeEvent(event);
    return set;
}

using ModuleFunction = MwResult (*)(std::int32_t, void*);
using TerminateFunction = MwResult (*)(void*);
using VersionFunction = MwResult (*)();

// The lifecycle functions of one module, so that a test can take all three modules through the
// same steps.
struct Module
{
    const char* name;
    ModuleFunction initialize;
    TerminateFunction terminate;
    VersionFunction version;
};

const Module modules[] = {
    {"DMAPI", DMAPI_Initialize, DMAPI_Terminate, DMAPI_GetAPIVersion},
    {"FSAPI", FSAPI_Initialize, FSAPI_Terminate, FSAPI_GetAPIVersion},
    {"MCAPI", MCAPI_Initialize, MCAPI_Terminate, MCAPI_GetAPIVersion},
};

} // namespace

/** The middleware binding against the substitute middleware library, loaded at run time. */
class tst_MiddlewareBinding : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and around each data row of
    // libraryChoice, so neither modules nor registry contents carry over from one to the next.
    void init();
    void cleanup();

    void callsWithoutLibraryFail();
    // Qt Test pairs this with libraryChoice by the _data suffix; renaming one without the other
    // separates the rows from their test.
    void libraryChoice_data();
    void libraryChoice();
    void missingLibrary();
    void countsUsers();
    void libraryPathIsTheLoadedFile();
    void missingExport();
    void libraryWithoutInitializeIsUnloaded();
    void failingInitializeUnloads();
    void releaseAndReload();
    void terminateWhileReleased();
    void callsDuringReleaseAndReload();
    void releaseWaitsForHold();
    void releaseGivesUpOnBlockedCall();
    void reloadTellsListeners();

private:
    // Owns the simulated phones and the registry of the running test; init creates it and cleanup
    // destroys it.
    std::unique_ptr<CSimulatedPhones> m_fixture;
};

void tst_MiddlewareBinding::init()
{
    m_fixture = std::make_unique<CSimulatedPhones>();
    QVERIFY(m_fixture->isValid());
    // The single phone plugged in here is why the tests expect a device count of 1, and its serial
    // number 004401 is the one releaseWaitsForHold asks for.
    QVERIFY(m_fixture->plug(QStringLiteral("ada"),
                            CSimulatedPhones::descriptionWithLines(QStringLiteral("004401"),
                                                                   "connection = usb, 1001\n")));
}

void tst_MiddlewareBinding::cleanup()
{
    // Leave no module initialised for the next test.
    for (const Module& module : modules) {
        // Terminate returns MwOk once per counted user and then MwErrorNotLoaded. After
        // missingExport, which leaves DMAPI with one user, the first call succeeds and the second
        // ends the loop. The limit of 8 keeps a Terminate that goes on succeeding from hanging the
        // run.
        for (int i = 0; i < 8 && module.terminate(nullptr) == MwOk; ++i) {
        }
    }
    // The fixture goes last, after the modules have given up the library that was loaded against
    // it.
    m_fixture.reset();
}

void tst_MiddlewareBinding::callsWithoutLibraryFail()
{
    // Most of the arguments are null or zero, so a forwarder that checked them before checking for
    // the library would return a different error or crash.
    for (const Forwarder& forwarder : allForwarders()) {
        QCOMPARE(forwarder.call(), MwErrorNotLoaded);
    }
    for (const Module& module : modules) {
        QCOMPARE(module.terminate(nullptr), MwErrorNotLoaded);
    }
}

void tst_MiddlewareBinding::libraryChoice_data()
{
    // The version tells which library was loaded: the partial stub reports 7, the substitute 30.
    // The first row must take the registry's choice; the others must fall back to the library
    // search, be it for want of a key or a value, an empty value, or a path that does not exist.
    QTest::addColumn<QByteArray>("registry");
    QTest::addColumn<int>("version");

    QTest::newRow("registry names a library")
        << CSimulatedPhones::registryNaming(CSimulatedPhones::stubLibrary("partial")) << 7;
    QTest::newRow("no key") << QByteArray() << 30;
    // The key exists but names a library for FSAPI only. DMAPI must not borrow another module's
    // value, so it still falls back to the search and reports 30.
    QTest::newRow("no value") << QByteArray("[SOFTWARE\\Tethra\\API]\nFSAPI=/x/libfs.so\n") << 30;
    QTest::newRow("empty value") << QByteArray("[SOFTWARE\\Tethra\\API]\nDMAPI=\n") << 30;
    QTest::newRow("library missing")
        << QByteArray("[SOFTWARE\\Tethra\\API]\nDMAPI=/nonexistent/libZezaDEZ.so\n") << 30;
}

void tst_MiddlewareBinding::libraryChoice()
{
    QFETCH(QByteArray, registry);
    QFETCH(int, version);
    // Four of the rows end in the library search, so without a reachable substitute they could not
    // give 30.
    if (!searchFindsSubstitute()) {
        QSKIP("the library search does not reach the substitute here");
    }
    QVERIFY(m_fixture->writeRegistry(registry));

    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(DMAPI_GetAPIVersion(), version);
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    QVERIFY(!isLoaded(CSimulatedPhones::substituteLibrary()));
}

void tst_MiddlewareBinding::missingLibrary()
{
    // The opposite condition to libraryChoice: here the registry's path and the search must both
    // fail, which cannot happen where the search finds the substitute.
    if (searchFindsSubstitute()) {
        QSKIP(
            "the library search reaches the substitute; tst_middlewarebinding_nosearch runs this");
    }
    QVERIFY(
        m_fixture->writeRegistry("[SOFTWARE\\Tethra\\API]\nDMAPI=/nonexistent/libZezaDEZ.so\n"));
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwErrorLibraryNotFound);
    MwHandle manager = 0;
    QCOMPARE(CONAOpenDM(&manager), MwErrorNotLoaded);
    // A failed Initialize has no user to terminate.
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
}

void tst_MiddlewareBinding::countsUsers()
{
    const QString library = CSimulatedPhones::substituteLibrary();
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(library)));
    // Two Initialize calls count two users. The first Terminate leaves one, so the library stays
    // and calls go on working; the second leaves none and unloads it; a third has no user to
    // remove and fails.
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);

    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    QVERIFY(isLoaded(library));
    MwHandle manager = 0;
    QCOMPARE(CONAOpenDM(&manager), MwOk);
    std::uint32_t count = 0;
    QCOMPARE(CONAGetDeviceCount(manager, &count), MwOk);
    QCOMPARE(count, 1u);
    QCOMPARE(CONACloseDM(manager), MwOk);

    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    QVERIFY(!isLoaded(library));
    QCOMPARE(CONAOpenDM(&manager), MwErrorNotLoaded);
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
}

void tst_MiddlewareBinding::libraryPathIsTheLoadedFile()
{
    // The path is empty before loading and again after the last Terminate, so it can tell whether
    // the module holds a library.
    QVERIFY(dmapiModule().libraryPath().empty());
    // Named through a link: the loader names the path it opened.
    const QString library = CSimulatedPhones::substituteLibrary();
    const QString link = m_fixture->scratchPath() + QStringLiteral("/libZezaDEZ-link.so");
    QVERIFY(QFile::link(library, link));
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(link)));
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    // The path is compared with the link, not with its target: libraryPath must not resolve links,
    // unlike isLoaded, which has to.
    QCOMPARE(QString::fromStdU16String(dmapiModule().libraryPath()), link);
    // Each module keeps its own load state, so initialising DMAPI leaves FSAPI without a library.
    QVERIFY(fsapiModule().libraryPath().empty());
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    QVERIFY(dmapiModule().libraryPath().empty());
}

void tst_MiddlewareBinding::missingExport()
{
    QVERIFY(m_fixture->writeRegistry(
        CSimulatedPhones::registryNaming(CSimulatedPhones::stubLibrary("partial"))));
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    MwHandle manager = 0;
    // A missing export fails only the call that needs it. Initialize has succeeded, and the next
    // line shows that an export the stub does have is still reached.
    QCOMPARE(CONAOpenDM(&manager), MwErrorFunctionNotFound);
    QCOMPARE(DMAPI_GetAPIVersion(), 7);
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);

    // The substitute leaves out functions the program never calls.
    QVERIFY(m_fixture->writeRegistry(
        CSimulatedPhones::registryNaming(CSimulatedPhones::substituteLibrary())));
    // This user is left for cleanup to terminate.
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(CONAOpenDM(&manager), MwOk);
    QCOMPARE(CONASetDeviceListOption(manager, 0, nullptr), MwErrorFunctionNotFound);
    QCOMPARE(CONACloseDM(manager), MwOk);
}

void tst_MiddlewareBinding::libraryWithoutInitializeIsUnloaded()
{
    const QString stub = CSimulatedPhones::stubLibrary("noinit");
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(stub)));
    // Initialize is the one export a module cannot do without: when it is missing the load is
    // undone, no user is counted, and later calls report that nothing is loaded rather than a
    // missing function.
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwErrorFunctionNotFound);
    QVERIFY(!isLoaded(stub));
    QCOMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
}

void tst_MiddlewareBinding::failingInitializeUnloads()
{
    const QString stub = CSimulatedPhones::stubLibrary("failing");
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(stub)));
    // The library's own error code comes back unchanged. The failure must also unload the stub and
    // count no user, which the lines below check.
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), -42);
    QVERIFY(!isLoaded(stub));
    QCOMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);

    // Nothing of the failed attempt stays behind.
    QVERIFY(m_fixture->writeRegistry(
        CSimulatedPhones::registryNaming(CSimulatedPhones::substituteLibrary())));
    // One successful Initialize is matched by exactly one successful Terminate. Had the failed
    // attempt been counted, the second Terminate would return MwOk.
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
}

void tst_MiddlewareBinding::releaseAndReload()
{
    const QString library = CSimulatedPhones::substituteLibrary();
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(library)));
    // An older version than the default, to see that the reload uses the saved one.
    for (const Module& module : modules) {
        // The substitute reports the version it was initialised with, so 29 here and again after
        // the reload shows that the saved argument was passed on. A reload that used MwApiVersion
        // would report 30.
        QCOMPARE(module.initialize(29, nullptr), MwOk);
        QCOMPARE(module.version(), 29);
    }

    QVERIFY(signalEvent(MwReleaseEventName));
    for (const Module& module : modules) {
        // Each module reacts to the event in its own time, so each is polled. The mapping is
        // polled separately because calls are refused before the library is unloaded, and it
        // disappears only when the last of the three modules has let go.
        QTRY_COMPARE(module.version(), MwErrorNotLoaded);
    }
    QTRY_VERIFY(!isLoaded(library));
    for (const Forwarder& forwarder : allForwarders()) {
        QCOMPARE(forwarder.call(), MwErrorNotLoaded);
    }

    QVERIFY(signalEvent(MwReloadEventName));
    for (const Module& module : modules) {
        QTRY_COMPARE(module.version(), 29);
    }
    // A handle opened before a release belongs to the library that went away, so the test opens a
    // new one to show that the reloaded library works and sees the phone.
    MwHandle manager = 0;
    QCOMPARE(CONAOpenDM(&manager), MwOk);
    std::uint32_t count = 0;
    QCOMPARE(CONAGetDeviceCount(manager, &count), MwOk);
    QCOMPARE(count, 1u);
    QCOMPARE(CONACloseDM(manager), MwOk);

    for (const Module& module : modules) {
        // One Terminate per module is enough: the release and reload in between neither dropped
        // nor added a user.
        QCOMPARE(module.terminate(nullptr), MwOk);
    }
    QVERIFY(!isLoaded(library));
}

void tst_MiddlewareBinding::terminateWhileReleased()
{
    const QString library = CSimulatedPhones::substituteLibrary();
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(library)));
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    QVERIFY(signalEvent(MwReleaseEventName));
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);

    // The user count outlives the release, so this Terminate still finds its user and succeeds
    // although no library is loaded. The next one finds none.
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
    // With the watcher gone a reload brings nothing back.
    QVERIFY(signalEvent(MwReloadEventName));
    // That nothing happens cannot be polled for, so the test gives an unwanted reload time to show
    // itself.
    QTest::qWait(300);
    QVERIFY(!isLoaded(library));
    QCOMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
}

void tst_MiddlewareBinding::callsDuringReleaseAndReload()
{
    const QString library = CSimulatedPhones::substituteLibrary();
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(library)));
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);

    // Callers keep calling while the library goes away and comes back; each call either works
    // or fails cleanly, and none runs inside an unloaded library.
    std::atomic<bool> stop{false};
    // Counts successful results that make no sense, such as MwOk with a device count of 0.
    // Negative codes are accepted, because a release may come between opening the manager and
    // counting; such a round adds to neither counter.
    std::atomic<int> unexpected{0};
    std::atomic<int> worked{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        // Each caller uses a handle only within its own round, so an old one is dropped soon after
        // a release. The result of CONACloseDM is ignored because the library may be gone by then.
        callers.emplace_back([&] {
            while (!stop) {
                MwHandle manager = 0;
                const MwResult opened = CONAOpenDM(&manager);
                if (opened == MwOk) {
                    std::uint32_t count = 0;
                    const MwResult counted = CONAGetDeviceCount(manager, &count);
                    if (counted == MwOk && count == 1) {
                        ++worked;
                    } else if (counted >= 0) {
                        ++unexpected;
                    }
                    CONACloseDM(manager);
                } else if (opened != MwErrorNotLoaded && opened >= 0) {
                    ++unexpected;
                }
            }
        });
    }
    // Each event is sent only after the effect of the previous one has been seen, so the callers
    // meet four full cycles of release and reload.
    for (int cycle = 0; cycle < 4; ++cycle) {
        QVERIFY(signalEvent(MwReleaseEventName));
        QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
        QVERIFY(signalEvent(MwReloadEventName));
        QTRY_COMPARE(DMAPI_GetAPIVersion(), MwApiVersion);
    }
    // The counters are compared only after all callers have been joined, when they can no longer
    // change.
    stop = true;
    for (auto& caller : callers) {
        caller.join();
    }
    QCOMPARE(unexpected.load(), 0);
    // Without this the test would also pass if every call had been refused.
    QVERIFY(worked.load() > 0);
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
    QVERIFY(!isLoaded(library));
}

void tst_MiddlewareBinding::releaseWaitsForHold()
{
    const QString library = CSimulatedPhones::substituteLibrary();
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(library)));
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    MwHandle manager = 0;
    QCOMPARE(CONAOpenDM(&manager), MwOk);
    {
        // A call, the copy of its record and the free, with a release arriving in between.
        CModuleHold hold(dmapiModule());
        QVERIFY(hold.isLoaded());
        MwDevice record{};
        QCOMPARE(CONAGetDevice(manager, u"004401", &record), MwOk);
        QVERIFY(signalEvent(MwReleaseEventName));
        // Other threads are turned away at once; the holder's library stays.
        MwResult elsewhere = MwOk;
        // QTRY_VERIFY evaluates its expression on each poll, so each poll starts a new thread,
        // joins it and then compares. The join makes reading elsewhere free of a race. The call
        // must come from another thread because the holder's own calls still succeed, as the
        // version check at the end of this block shows.
        QTRY_VERIFY((std::thread([&] { elsewhere = DMAPI_GetAPIVersion(); }).join(),
                     elsewhere == MwErrorNotLoaded));
        QTest::qWait(200);
        QVERIFY(isLoaded(library));
        QCOMPARE(QString::fromUtf16(record.serialNumber), QString("004401"));
        QCOMPARE(CONAFreeDeviceStructure(1, &record), MwOk);
        QCOMPARE(DMAPI_GetAPIVersion(), MwApiVersion);
    }
    // Leaving the block ended the hold, and only now can the waiting release finish and unload the
    // library.
    QTRY_VERIFY(!isLoaded(library));
    QCOMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
    // The release took the library but not the user, so Terminate still succeeds.
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
}

void tst_MiddlewareBinding::releaseGivesUpOnBlockedCall()
{
    const QString stub = CSimulatedPhones::stubLibrary("blocking");
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(stub)));
    QCOMPARE(FSAPI_Initialize(MwApiVersion, nullptr), MwOk);
    // RTLD_NOLOAD returns a handle only if the stub is already loaded, so the functions looked up
    // below act on the very copy the module uses. The handle is a reference of its own and has to
    // be closed before the stub can be unloaded.
    void* handle = dlopen(QFile::encodeName(stub).constData(), RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(handle);
    auto readsInside = reinterpret_cast<int (*)()>(dlsym(handle, "stubReadsInside"));
    auto unblock = reinterpret_cast<void (*)()>(dlsym(handle, "stubUnblockReads"));
    QVERIFY(readsInside && unblock);

    MwResult readResult = 1;
    std::thread reader([&] {
        MwFileInfo file{};
        std::uint8_t* data = nullptr;
        readResult = CONAReadFile(1, &file, &data, 0, nullptr);
    });
    // The release must not be signalled until the read is inside the library; earlier, there might
    // be no call for it to wait on.
    QTRY_COMPARE(readsInside(), 1);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(signalEvent(MwReleaseEventName));
    // While the release waits for the blocked read, new calls are turned away. When it gives up
    // they are let in again, so the version goes from 7 to not loaded and back to 7 without a
    // reload event.
    QTRY_COMPARE(FSAPI_GetAPIVersion(), MwErrorNotLoaded);
    // The release gives up after its bounded wait and leaves the library as it was.
    QTRY_COMPARE_WITH_TIMEOUT(FSAPI_GetAPIVersion(), 7, 10000);
    // The timer started before the event was set, so it covers the whole wait; 100 ms are allowed
    // for timer inaccuracy. The polling above has a longer timeout than the usual five seconds, to
    // leave room for the wait.
    QVERIFY(timer.elapsed() >= qint64(CMiddlewareModule::ReleaseWaitMs) - 100);
    QVERIFY(isLoaded(stub));
    QCOMPARE(readsInside(), 1);

    // The read that outlasted the release can still return normally, because the library stayed in
    // place beneath it. Joining the reader makes readResult ready to compare and leaves no call in
    // flight for the second release.
    unblock();
    reader.join();
    QCOMPARE(readResult, MwOk);
    dlclose(handle);
    // With no call in flight the next release unloads it.
    QVERIFY(signalEvent(MwReleaseEventName));
    QTRY_VERIFY(!isLoaded(stub));
    QCOMPARE(FSAPI_GetAPIVersion(), MwErrorNotLoaded);
    QCOMPARE(FSAPI_Terminate(nullptr), MwOk);
}

void tst_MiddlewareBinding::reloadTellsListeners()
{
    const QString library = CSimulatedPhones::substituteLibrary();
    QVERIFY(m_fixture->writeRegistry(CSimulatedPhones::registryNaming(library)));
    QCOMPARE(DMAPI_Initialize(MwApiVersion, nullptr), MwOk);
    // The listener is passed as a plain function, so its lambda cannot capture; statics are
    // reachable without that. They outlive the test function, hence the reset of the counter
    // before registering.
    static std::atomic<int> told{0};
    static std::atomic<MwResult> seen{0};
    told = 0;
    const int id = dmapiModule().addReloadListener(
        [](void* context) {
            // Told outside the module's locks: the listener may call the module, even its
            // Initialize and Terminate, which take the lifecycle lock.
            MwHandle manager = 0;
            seen = CONAOpenDM(&manager);
            CONACloseDM(manager);
            // The pair cancels out in the user count, so the single Terminate at the end of the
            // test still removes the last user.
            if (DMAPI_Initialize(MwApiVersion, nullptr) == MwOk)
                DMAPI_Terminate(nullptr);
            // Counted last, so that once the test sees 1, the result in seen has already been
            // stored.
            ++*static_cast<std::atomic<int>*>(context);
        },
        &told);

    QVERIFY(signalEvent(MwReleaseEventName));
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
    // A release alone must not tell the listener; the wait gives a wrong notice time to arrive.
    QTest::qWait(100);
    QCOMPARE(told.load(), 0);
    QVERIFY(signalEvent(MwReloadEventName));
    QTRY_COMPARE(told.load(), 1);
    QCOMPARE(seen.load(), MwOk);

    dmapiModule().removeReloadListener(id);
    QVERIFY(signalEvent(MwReleaseEventName));
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
    QVERIFY(signalEvent(MwReloadEventName));
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwApiVersion);
    // The new version can be visible before listeners would be told, so the test waits before
    // concluding that the removed one was left alone and the count is still 1.
    QTest::qWait(100);
    QCOMPARE(told.load(), 1);
    QCOMPARE(DMAPI_Terminate(nullptr), MwOk);
}

// Provides a main with a QCoreApplication and no GUI, which is enough for the waiting and polling
// done here. The moc output is included below because the Q_OBJECT class is defined in this source
// file rather than in a header.
QTEST_GUILESS_MAIN(tst_MiddlewareBinding)
#include "tst_middlewarebinding.moc"
