// Checks the middleware binding with the substitute DLL on Windows: loading by the library
// search, device records, a read with progress, a refused path, device notifications from the
// middleware's own thread, and release and reload through the named events.

#include "device/middleware/cmiddlewaremodule.h"
#include "middleware/api/middlewareapi.h"

#include "platform/native/nativeevent.h"
#include "platform/native/nativethread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int passed = 0;
int failed = 0;

// Counts the outcome and carries on, so one failed check does not hide those after it. A failure
// prints its label, and main() turns the failed count into the exit code.
void check(bool condition, const char* what)
{
    if (condition) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what);
    }
}

// Tests the condition up to 500 times with a 20 ms sleep after each miss, so it gives up after
// about ten seconds. A condition that already holds returns without sleeping. It is needed because
// notices, release and reload take effect on another thread.
bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500; ++i) {
        if (condition()) {
            return true;
        }
        Platform::sleepNativeThread(20);
    }
    return false;
}

// The parent folders come first, since std::ofstream creates none. Binary mode keeps "\n" from
// becoming "\r\n" on Windows, and the temporary stream is closed by the end of its statement, so
// the text is on disk when this returns.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class CListener : public IDMAPIDeviceNotify
{
public:
    void MW_CALL deviceListUpdated() override {}
    void MW_CALL deviceAdded(const char16_t*, std::uint32_t) override
    {
        // Stored before the count is raised: once main() sees added == 1, the thread id it reads
        // next is already this one.
        thread = Platform::currentNativeThreadId();
        ++added;
    }
    void MW_CALL deviceRemoved(const char16_t*, std::uint32_t) override {}
    void MW_CALL deviceChanged(const char16_t*, std::uint32_t) override {}

    std::atomic<int> added{0};
    std::atomic<std::uint64_t> thread{0};
};

class CProgress : public IFSAPINotify
{
public:
    std::int32_t MW_CALL notifyProgress(std::uint32_t, std::int32_t percent, std::uint32_t,
                                        std::uint32_t) override
    {
        percents.push_back(percent);
        return 0;
    }
    std::int32_t MW_CALL notifyState(std::uint32_t) override { return 0; }
    std::vector<int> percents;
};

// Reports whether the named event could be both created and set. The && keeps a failed creation
// from being signalled, and the handle is given back either way.
bool signalEvent(const char16_t* name)
{
    const Platform::NativeEvent event = Platform::createNamedNativeEvent(name);
    const bool set = event && Platform::setNativeEvent(event);
    Platform::closeNativeEvent(event);
    return set;
}

} // namespace

int main()
{
    const fs::path root = fs::temp_directory_path() / "diagnova-middleware-selfcheck";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    const fs::path phones = root / "phones";
    writeFile(phones / "ada" / "phone.conf",
              "serial = 004401\nfriendlyName = Ada\nmanufacturer = Trovane\nmodel = T-900\n"
              "connection = usb, 1001\n");
    writeFile(phones / "ada" / "fs" / "C" / "Data" / "big.bin", std::string(200 * 1024, 'x'));
    // The variables are set before DMAPI_Initialize, so they are in the environment by the time
    // the library is loaded. The wide form carries a temporary path with characters outside the
    // current code page.
    _wputenv_s(L"DIAGNOVA_SIM_PHONES", phones.wstring().c_str());
    _wputenv_s(L"DIAGNOVA_SIM_POLL_MS", L"40");
    const fs::path faults = root / "faults.conf";
    writeFile(faults, "");
    _wputenv_s(L"DIAGNOVA_SIM_FAULTS", faults.wstring().c_str());

    check(DMAPI_Initialize(MwApiVersion, nullptr) == MwOk, "DMAPI_Initialize");
    // The file API asks for 29 here, and the reload check near the end expects 29 back from it,
    // next to MwApiVersion from the device API.
    check(FSAPI_Initialize(29, nullptr) == MwOk, "FSAPI_Initialize");
    // Found by the library search: the loader names the file it opened.
    const std::u16string loaded = dmapiModule().libraryPath();
    // The backslash, seven letters and ".dll" make the 12 characters compared. Asking for more
    // than 12 keeps the subtraction from wrapping and requires a folder in front of the name.
    check(loaded.size() > 12 && loaded.compare(loaded.size() - 12, 12, u"\\ZezaDEZ.dll") == 0,
          "path of the loaded library");
    MwHandle manager = 0;
    std::uint32_t count = 0;
    check(CONAOpenDM(&manager) == MwOk, "CONAOpenDM");
    check(CONAGetDeviceCount(manager, &count) == MwOk && count == 1, "one device");
    MwDevice device = {};
    check(CONAGetDevice(manager, u"004401", &device) == MwOk && device.connectionCount == 1 &&
              device.connections[0].deviceId == 1001,
          "device record");
    CONAFreeDeviceStructure(1, &device);

    std::uint32_t media = MwMediaAny;
    std::uint32_t deviceId = 0;
    MwHandle fileSystem = 0;
    check(CONAOpenFS(u"004401", &media, &fileSystem, &deviceId) == MwOk, "CONAOpenFS");
    CProgress progress;
    CONARegisterFSNotifyIF(fileSystem, MwRegister, &progress);
    check(CONASetCurrentFolder(fileSystem, u"C:\\Data") == MwOk, "CONASetCurrentFolder");
    char16_t name[] = u"big.bin";
    MwFileInfo file = {};
    file.name = name;
    std::uint8_t* data = nullptr;
    check(CONAReadFile(fileSystem, &file, &data, 0, nullptr) == MwOk && file.size == 200 * 1024,
          "CONAReadFile");
    check(progress.percents.size() >= 5 && progress.percents.back() == 100, "read progress");
    CONAFreeFileDataMemory(data);
    // The name points to the local array and not to memory of the middleware, so it is taken out
    // before the structure is handed over to be freed.
    file.name = nullptr;
    CONAFreeFileInfoStructure(&file);
    check(CONASetCurrentFolder(fileSystem, u"C:\\..\\..") < 0, "escaping path refused");

    // Faults played from the fault file: a read that fails, a device record without strings.
    writeFile(faults, "CONAReadFile = fail\nCONAGetDevice = null\n");
    file = {};
    file.name = name;
    data = nullptr;
    check(CONAReadFile(fileSystem, &file, &data, 0, nullptr) < 0 && !data, "read fails on purpose");
    file.name = nullptr;
    CONAFreeFileInfoStructure(&file);
    check(CONAGetDevice(manager, u"004401", &device) == MwOk && !device.serialNumber &&
              !device.friendlyName && device.connectionCount == 1,
          "record without its strings");
    CONAFreeDeviceStructure(1, &device);
    writeFile(faults, "# none\n");
    check(CONAGetDevice(manager, u"004401", &device) == MwOk && device.serialNumber,
          "faults gone with the file's lines");
    CONAFreeDeviceStructure(1, &device);
    // The listener is a local object, so it is unregistered while the file system is still open
    // and before it goes out of scope.
    CONARegisterFSNotifyIF(fileSystem, MwUnregister, &progress);
    CONACloseFS(fileSystem);

    CListener listener;
    CONARegisterDMNotifyIF(manager, MwRegister, &listener);
    writeFile(phones / ".staging" / "phone.conf",
              "serial = 004402\nconnection = bluetooth, 2001\n");
    // The description is written under .staging first and the folder then renamed, so "ben"
    // appears with its phone.conf complete.
    fs::rename(phones / ".staging", phones / "ben", ignored);
    check(waitFor([&] { return listener.added.load() == 1; }), "device added notice");
    check(listener.thread.load() != Platform::currentNativeThreadId(), "notice on another thread");
    CONARegisterDMNotifyIF(manager, MwUnregister, &listener);
    CONACloseDM(manager);

    check(signalEvent(MwReleaseEventName), "release signalled");
    check(waitFor([] {
              return DMAPI_GetAPIVersion() == MwErrorNotLoaded &&
                     FSAPI_GetAPIVersion() == MwErrorNotLoaded;
          }),
          "released");
    // This failing call is expected to answer at once. The manager handle was closed before the
    // release, so nothing opened earlier is carried across it.
    check(CONAOpenDM(&manager) == MwErrorNotLoaded, "calls fail while released");
    check(signalEvent(MwReloadEventName), "reload signalled");
    check(waitFor(
              [] { return DMAPI_GetAPIVersion() == MwApiVersion && FSAPI_GetAPIVersion() == 29; }),
          "reloaded with the saved versions");

    check(FSAPI_Terminate(nullptr) == MwOk && DMAPI_Terminate(nullptr) == MwOk, "terminate");
    // The single DMAPI_Initialize was matched by the DMAPI_Terminate above, so one more finds
    // nothing to end.
    check(DMAPI_Terminate(nullptr) == MwErrorNotLoaded, "no user left");
    fs::remove_all(root, ignored);

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
