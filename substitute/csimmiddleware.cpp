#include "substitute/csimmiddleware.h"

#include "substitute/phones/csimfilesystem.h"
#include "substitute/phones/simresults.h"

#include "platform/native/nativetext.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace {

constexpr std::uint32_t DefaultPollMs = 250;
constexpr std::uint32_t MinimumPollMs = 20;
// Where a package goes when the caller names no target folder.
constexpr char16_t DefaultInstallFolder[] = u"C:\\Data\\Installs";

using Lock = std::lock_guard<Platform::CNativeMutex>;

std::uint32_t pollInterval()
{
    const char* text = std::getenv("DIAGNOVA_SIM_POLL_MS");
    if (!text || !*text) {
        return DefaultPollMs;
    }
    const unsigned long value = std::strtoul(text, nullptr, 10);
    return value < MinimumPollMs ? MinimumPollMs : std::uint32_t(value > 60000 ? 60000 : value);
}

const char16_t* mediaName(std::uint32_t media)
{
    switch (media & 0xFF) {
    case MwMediaUsb:
        return u"USB";
    case MwMediaBluetooth:
        return u"Bluetooth";
    case MwMediaInfrared:
        return u"Infrared";
    case MwMediaSerial:
        return u"Serial";
    default:
        return u"Other";
    }
}

// The connection a phone is reached on when the caller asks for none: USB before Bluetooth
// before infrared before serial, as the media bits rank them.
int connectionRank(std::uint32_t media)
{
    if (media & MwMediaUsb) {
        return 4;
    }
    if (media & MwMediaBluetooth) {
        return 3;
    }
    if (media & MwMediaInfrared) {
        return 2;
    }
    return (media & MwMediaSerial) ? 1 : 0;
}

std::u16string mimeTypeOf(const std::filesystem::path& file)
{
    const std::string extension = file.extension().u8string();
    if (extension == ".xml" || extension == ".XML") {
        return u"text/xml";
    }
    if (extension == ".ico" || extension == ".ICO") {
        return u"image/x-icon";
    }
    return u"application/octet-stream";
}

void setModified(MwFileInfo& file, const std::filesystem::path& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) {
        return;
    }
    const auto system = std::chrono::system_clock::now() +
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            written - std::filesystem::file_time_type::clock::now());
    const auto sinceUnix =
        std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count();
    // 100 ns steps since 1601-01-01, as the phone's file records carry them.
    const std::uint64_t ticks = std::uint64_t(sinceUnix) * 10 + 116444736000000000ull;
    file.modifiedLow = std::uint32_t(ticks & 0xFFFFFFFFu);
    file.modifiedHigh = std::uint32_t(ticks >> 32);
}

} // namespace

CSimMiddleware& CSimMiddleware::instance()
{
    // One per loaded copy of the library: it goes when the library is unloaded, so loading and
    // unloading many times leaves nothing behind.
    static CSimMiddleware middleware;
    return middleware;
}

CSimMiddleware::~CSimMiddleware()
{
    // Normally the last Terminate has ended the scanner; a caller that exits without it must
    // not have the scanner run on in freed state.
    if (m_scannerThread) {
        stopScanner();
    }
}

std::int32_t CSimMiddleware::initialize(Module module, std::int32_t version)
{
    if (version < 1 || version > SimApiVersion) {
        return SimErrorUnsupportedVersion;
    }
    // The modules come and go on different threads of the caller (its watchers); the scanner
    // thread starts and stops with the first and last of them, one change at a time.
    Lock lifecycle(m_lifecycleMutex);
    bool first = false;
    {
        Lock lock(m_mutex);
        first = m_users[FileSystem] + m_users[DeviceManagement] + m_users[MediaManagement] == 0;
        ++m_users[module];
        m_versions[module] = version;
    }
    if (first) {
        startScanner();
    }
    return 0;
}

std::int32_t CSimMiddleware::terminate(Module module)
{
    Lock lifecycle(m_lifecycleMutex);
    bool moduleDone = false;
    bool last = false;
    {
        Lock lock(m_mutex);
        if (m_users[module] == 0) {
            return SimErrorNotInitialized;
        }
        moduleDone = --m_users[module] == 0;
        last = m_users[FileSystem] + m_users[DeviceManagement] + m_users[MediaManagement] == 0;
    }
    if (moduleDone) {
        if (module == DeviceManagement) {
            Lock dispatch(m_dmNotifyMutex);
            Lock lock(m_mutex);
            m_deviceManagers.clear();
        } else if (module == FileSystem) {
            Lock dispatch(m_fsNotifyMutex);
            Lock lock(m_mutex);
            m_fileSystems.clear();
        } else {
            Lock lock(m_mutex);
            m_mediaManagers.clear();
        }
    }
    if (last) {
        stopScanner();
    }
    return 0;
}

std::int32_t CSimMiddleware::apiVersion(Module module)
{
    Lock lock(m_mutex);
    return m_users[module] ? m_versions[module] : SimErrorNotInitialized;
}

bool CSimMiddleware::isInitialized(Module module)
{
    Lock lock(m_mutex);
    return m_users[module] > 0;
}

// Device management

std::int32_t CSimMiddleware::openDM(MwHandle* handle)
{
    if (!handle) {
        return SimErrorInvalidParameter;
    }
    Lock lock(m_mutex);
    if (!m_users[DeviceManagement]) {
        return SimErrorNotInitialized;
    }
    *handle = m_nextHandle++;
    m_deviceManagers[*handle] = nullptr;
    return 0;
}

std::unique_lock<Platform::CNativeMutex> CSimMiddleware::holdDeviceNotices()
{
    // Waiting for a call in progress makes sure no listener is called once the caller returns;
    // on the scanner's own thread (a listener unregistering itself) there is nothing to wait for.
    std::unique_lock<Platform::CNativeMutex> dispatch(m_dmNotifyMutex, std::defer_lock);
    if (Platform::currentNativeThreadId() != m_scannerThreadId.load()) {
        dispatch.lock();
    }
    return dispatch;
}

std::int32_t CSimMiddleware::closeDM(MwHandle handle)
{
    const auto dispatch = holdDeviceNotices();
    Lock lock(m_mutex);
    if (!m_users[DeviceManagement]) {
        return SimErrorNotInitialized;
    }
    return m_deviceManagers.erase(handle) ? 0 : SimErrorInvalidHandle;
}

std::int32_t CSimMiddleware::registerDMNotify(MwHandle handle, std::uint32_t state,
                                              IDMAPIDeviceNotify* notify)
{
    if (state != MwRegister && state != MwUnregister) {
        return SimErrorInvalidParameter;
    }
    if (state == MwRegister && !notify) {
        return SimErrorInvalidParameter;
    }
    const auto dispatch = holdDeviceNotices();
    Lock lock(m_mutex);
    if (!m_users[DeviceManagement]) {
        return SimErrorNotInitialized;
    }
    auto it = m_deviceManagers.find(handle);
    if (it == m_deviceManagers.end()) {
        return SimErrorInvalidHandle;
    }
    if (state == MwUnregister) {
        if (it->second != notify) {
            return SimErrorInvalidParameter;
        }
        it->second = nullptr;
    } else {
        it->second = notify;
    }
    return 0;
}

std::int32_t CSimMiddleware::deviceCount(MwHandle handle, std::uint32_t* count)
{
    if (!count) {
        return SimErrorInvalidParameter;
    }
    Lock lock(m_mutex);
    if (const std::int32_t result = checkDeviceManager(handle)) {
        return result;
    }
    *count = std::uint32_t(m_phones.size());
    return 0;
}

std::int32_t CSimMiddleware::devices(MwHandle handle, std::uint32_t* count, MwDevice* records)
{
    if (!count || (*count && !records)) {
        return SimErrorInvalidParameter;
    }
    std::vector<CSimPhone> phones;
    {
        Lock lock(m_mutex);
        if (const std::int32_t result = checkDeviceManager(handle)) {
            return result;
        }
        phones = m_phones;
    }
    const std::uint32_t written = std::min<std::uint32_t>(*count, std::uint32_t(phones.size()));
    for (std::uint32_t i = 0; i < written; ++i) {
        fillDevice(records[i], phones[i]);
    }
    *count = written;
    return 0;
}

std::int32_t CSimMiddleware::device(MwHandle handle, const char16_t* serialNumber, MwDevice* record)
{
    if (!serialNumber || !record) {
        return SimErrorInvalidParameter;
    }
    {
        Lock lock(m_mutex);
        if (const std::int32_t result = checkDeviceManager(handle)) {
            return result;
        }
    }
    CSimPhone phone;
    if (!findPhone(serialNumber, 0, phone)) {
        *record = MwDevice();
        return SimErrorDeviceNotFound;
    }
    fillDevice(*record, phone);
    return 0;
}

void CSimMiddleware::fillDevice(MwDevice& record, const CSimPhone& phone)
{
    record.serialNumber = m_allocations.string(phone.serialNumber());
    record.friendlyName = m_allocations.string(phone.friendlyName());
    record.model = m_allocations.string(phone.model());
    record.manufacturer = m_allocations.string(phone.manufacturer());
    const auto& connections = phone.connections();
    record.connectionCount = std::uint32_t(connections.size());
    record.connections = nullptr;
    if (!connections.empty()) {
        record.connections = m_allocations.array<MwConnection>(connections.size());
        for (std::size_t i = 0; i < connections.size() && record.connections; ++i) {
            record.connections[i].deviceId = connections[i].deviceId;
            record.connections[i].media = connections[i].media;
            record.connections[i].mediaName = m_allocations.string(mediaName(connections[i].media));
        }
    }
}

void CSimMiddleware::clearDevice(MwDevice& record)
{
    m_allocations.release(record.serialNumber);
    m_allocations.release(record.friendlyName);
    m_allocations.release(record.model);
    m_allocations.release(record.manufacturer);
    if (record.connections && m_allocations.owns(record.connections)) {
        for (std::uint32_t i = 0; i < record.connectionCount; ++i) {
            m_allocations.release(record.connections[i].mediaName);
            m_allocations.release(record.connections[i].address);
        }
        m_allocations.release(record.connections);
    }
    record = MwDevice();
}

std::int32_t CSimMiddleware::freeDevices(std::uint32_t count, MwDevice* records)
{
    if (count && !records) {
        return SimErrorInvalidParameter;
    }
    bool allOurs = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const MwDevice& record = records[i];
        for (const void* pointer :
             {static_cast<const void*>(record.serialNumber),
              static_cast<const void*>(record.friendlyName), static_cast<const void*>(record.model),
              static_cast<const void*>(record.manufacturer),
              static_cast<const void*>(record.connections)}) {
            allOurs = allOurs && (!pointer || m_allocations.owns(pointer));
        }
        clearDevice(records[i]);
    }
    return allOurs ? 0 : SimErrorInvalidPointer;
}

std::int32_t CSimMiddleware::deviceInfo(MwHandle handle, const char16_t* serialNumber,
                                        std::uint32_t kind, MwDeviceInfo** info)
{
    if (!serialNumber || !info) {
        return SimErrorInvalidParameter;
    }
    *info = nullptr;
    if (kind != MwDeviceInfoGeneral) {
        return SimErrorNotSupported;
    }
    {
        Lock lock(m_mutex);
        if (const std::int32_t result = checkDeviceManager(handle)) {
            return result;
        }
    }
    CSimPhone phone;
    if (!findPhone(serialNumber, 0, phone)) {
        return SimErrorDeviceNotFound;
    }
    MwDeviceInfo* record = m_allocations.array<MwDeviceInfo>(1);
    if (!record) {
        return SimErrorIo;
    }
    record->kind = MwDeviceInfoGeneral;
    record->description =
        phone.hasDescription() ? m_allocations.string(phone.description()) : nullptr;
    *info = record;
    return 0;
}

std::int32_t CSimMiddleware::freeDeviceInfo(std::uint32_t kind, MwDeviceInfo* info)
{
    if (kind != MwDeviceInfoGeneral) {
        return SimErrorNotSupported;
    }
    if (!info) {
        return 0;
    }
    if (!m_allocations.owns(info)) {
        return SimErrorInvalidPointer;
    }
    m_allocations.release(info->description);
    m_allocations.release(info->softwareVersion);
    m_allocations.release(info);
    return 0;
}

std::int32_t CSimMiddleware::refreshDeviceList(MwHandle handle)
{
    Lock lock(m_mutex);
    if (const std::int32_t result = checkDeviceManager(handle)) {
        return result;
    }
    Platform::setNativeEvent(m_refreshNow);
    return 0;
}

std::int32_t CSimMiddleware::checkDeviceManager(MwHandle handle) const
{
    if (!m_users[DeviceManagement]) {
        return SimErrorNotInitialized;
    }
    return m_deviceManagers.count(handle) ? 0 : SimErrorInvalidHandle;
}

bool CSimMiddleware::findPhone(const std::u16string& serialNumber, std::uint32_t deviceId,
                               CSimPhone& phone)
{
    Lock lock(m_mutex);
    for (const auto& candidate : m_phones) {
        if (deviceId) {
            for (const auto& connection : candidate.connections()) {
                if (connection.deviceId == deviceId) {
                    phone = candidate;
                    return true;
                }
            }
        } else if (candidate.serialNumber() == serialNumber) {
            phone = candidate;
            return true;
        }
    }
    return false;
}

// File system

std::int32_t CSimMiddleware::openFS(const char16_t* serialNumber, std::uint32_t* media,
                                    MwHandle* handle, std::uint32_t* deviceId)
{
    if (!handle) {
        return SimErrorInvalidParameter;
    }
    if (!isInitialized(FileSystem)) {
        return SimErrorNotInitialized;
    }
    const std::uint32_t wantedId = deviceId ? *deviceId : 0;
    const std::uint32_t wantedMedia = media ? *media : MwMediaAny;
    const std::u16string serial = Platform::fromWide(serialNumber);
    if (!wantedId && serial.empty()) {
        return SimErrorInvalidParameter;
    }
    CSimPhone phone;
    if (!findPhone(serial, wantedId, phone)) {
        return SimErrorDeviceNotFound;
    }
    const CSimPhone::Connection* chosen = nullptr;
    for (const auto& connection : phone.connections()) {
        const bool fits = wantedId ? connection.deviceId == wantedId
                                   : (wantedMedia == MwMediaAny || wantedMedia == 0 ||
                                      (connection.media & wantedMedia & 0xFF));
        if (fits && (!chosen || connectionRank(connection.media) > connectionRank(chosen->media))) {
            chosen = &connection;
        }
    }
    if (!chosen) {
        return SimErrorNotConnected;
    }
    auto state = std::make_shared<FileSystemState>();
    state->serialNumber = phone.serialNumber();
    state->deviceId = chosen->deviceId;
    Lock lock(m_mutex);
    if (!m_users[FileSystem]) {
        return SimErrorNotInitialized;
    }
    *handle = m_nextHandle++;
    m_fileSystems[*handle] = state;
    if (media) {
        *media = chosen->media;
    }
    if (deviceId) {
        *deviceId = chosen->deviceId;
    }
    return 0;
}

std::int32_t CSimMiddleware::closeFS(MwHandle handle)
{
    Lock dispatch(m_fsNotifyMutex);
    Lock lock(m_mutex);
    if (!m_users[FileSystem]) {
        return SimErrorNotInitialized;
    }
    return m_fileSystems.erase(handle) ? 0 : SimErrorInvalidHandle;
}

std::int32_t CSimMiddleware::registerFSNotify(MwHandle handle, std::uint32_t state,
                                              IFSAPINotify* notify)
{
    if ((state != MwRegister && state != MwUnregister) || (state == MwRegister && !notify)) {
        return SimErrorInvalidParameter;
    }
    Lock dispatch(m_fsNotifyMutex);
    FileSystemPointer fileSystem;
    {
        Lock lock(m_mutex);
        if (!m_users[FileSystem]) {
            return SimErrorNotInitialized;
        }
        auto it = m_fileSystems.find(handle);
        if (it == m_fileSystems.end()) {
            return SimErrorInvalidHandle;
        }
        fileSystem = it->second;
    }
    if (state == MwUnregister) {
        if (fileSystem->notify != notify) {
            return SimErrorInvalidParameter;
        }
        fileSystem->notify = nullptr;
    } else {
        fileSystem->notify = notify;
    }
    return 0;
}

std::int32_t CSimMiddleware::fileSystem(MwHandle handle, FileSystemPointer& state, CSimPhone& phone)
{
    {
        Lock lock(m_mutex);
        if (!m_users[FileSystem]) {
            return SimErrorNotInitialized;
        }
        auto it = m_fileSystems.find(handle);
        if (it == m_fileSystems.end()) {
            return SimErrorInvalidHandle;
        }
        state = it->second;
    }
    // The phone may have been unplugged, or lost the connection, since the handle was opened.
    return findPhone(state->serialNumber, state->deviceId, phone) ? 0 : SimErrorNotConnected;
}

std::u16string CSimMiddleware::currentFolder(const FileSystemPointer& state)
{
    Lock lock(m_mutex);
    return state->currentFolder;
}

bool CSimMiddleware::notifyProgress(const FileSystemPointer& state, std::uint32_t operation,
                                    int percent)
{
    {
        Lock dispatch(m_fsNotifyMutex);
        if (state->notify) {
            state->notify->notifyProgress(operation, percent, 0, 0);
        }
    }
    return !state->cancelled.load();
}

std::int32_t CSimMiddleware::setCurrentFolder(MwHandle handle, const char16_t* folder)
{
    if (!folder) {
        return SimErrorInvalidParameter;
    }
    FileSystemPointer state;
    CSimPhone phone;
    if (const std::int32_t result = fileSystem(handle, state, phone)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    std::filesystem::path host;
    std::u16string normal;
    if (const std::int32_t result =
            CSimFileSystem(phone.folder()).resolve(folder, current, host, normal)) {
        return result;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(host, error)) {
        return SimErrorNotFound;
    }
    Lock lock(m_mutex);
    state->currentFolder = normal;
    return 0;
}

std::int32_t CSimMiddleware::readFile(MwHandle handle, MwFileInfo* file, std::uint8_t** data,
                                      const char16_t* folder)
{
    if (!file || !data || !file->name) {
        return SimErrorInvalidParameter;
    }
    *data = nullptr;
    const std::u16string name = file->name;
    if (!CSimFileSystem::isPlainName(name)) {
        return SimErrorPathRefused;
    }
    FileSystemPointer state;
    CSimPhone phone;
    if (const std::int32_t result = fileSystem(handle, state, phone)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    std::u16string path = folder && *folder ? std::u16string(folder) : current;
    if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) {
        path += u'\\';
    }
    std::filesystem::path host;
    std::u16string normal;
    if (const std::int32_t result =
            CSimFileSystem(phone.folder()).resolve(path + name, current, host, normal)) {
        return result;
    }
    state->cancelled = false;
    std::vector<std::uint8_t> bytes;
    const std::int32_t result = CSimFileSystem::readFile(
        host, bytes, [&](int percent) { return notifyProgress(state, MwOperationRead, percent); });
    if (result) {
        return result;
    }
    std::uint8_t* block = m_allocations.bytes(bytes);
    if (!block) {
        return SimErrorIo;
    }
    *data = block;
    file->size = std::uint32_t(bytes.size());
    file->attributes = 0x20; // archive, as files copied from a PC carry it
    setModified(*file, host);
    file->mimeType = m_allocations.string(mimeTypeOf(host));
    return 0;
}

std::int32_t CSimMiddleware::freeFileInfo(MwFileInfo* file)
{
    if (!file) {
        return SimErrorInvalidParameter;
    }
    // The name belongs to the caller unless we handed it out.
    if (file->name && m_allocations.owns(file->name)) {
        m_allocations.release(file->name);
    }
    const bool ours = m_allocations.release(file->mimeType);
    *file = MwFileInfo();
    return ours ? 0 : SimErrorInvalidPointer;
}

std::int32_t CSimMiddleware::freeFileData(std::uint8_t* data)
{
    return m_allocations.release(data) ? 0 : SimErrorInvalidPointer;
}

std::int32_t CSimMiddleware::installApplication(MwHandle handle, std::uint32_t fileCount,
                                                const char16_t** fileNames,
                                                const char16_t* sourceFolder,
                                                const char16_t* targetFolder)
{
    if (!fileCount || !fileNames || !sourceFolder || !*sourceFolder) {
        return SimErrorInvalidParameter;
    }
    FileSystemPointer state;
    CSimPhone phone;
    if (const std::int32_t result = fileSystem(handle, state, phone)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    const CSimFileSystem phoneFiles(phone.folder());
    std::filesystem::path target;
    std::u16string normal;
    const std::u16string targetPath =
        targetFolder && *targetFolder ? std::u16string(targetFolder) : DefaultInstallFolder;
    if (const std::int32_t result = phoneFiles.resolve(targetPath, current, target, normal)) {
        return result;
    }
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (error) {
        return SimErrorIo;
    }
    state->cancelled = false;
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        if (!fileNames[i] || !CSimFileSystem::isPlainName(fileNames[i])) {
            return SimErrorInvalidParameter;
        }
        const std::u16string name = fileNames[i];
        const std::filesystem::path source =
            std::filesystem::path(std::u16string(sourceFolder)) / name;
        const int before = int(i * 100 / fileCount);
        const std::int32_t result =
            CSimFileSystem::copyFile(source, target / name, [&](int percent) {
                return notifyProgress(state, MwOperationInstall, before + percent / int(fileCount));
            });
        if (result) {
            return result;
        }
    }
    return 0;
}

std::int32_t CSimMiddleware::cancel(MwHandle handle)
{
    Lock lock(m_mutex);
    if (!m_users[FileSystem]) {
        return SimErrorNotInitialized;
    }
    auto it = m_fileSystems.find(handle);
    if (it == m_fileSystems.end()) {
        return SimErrorInvalidHandle;
    }
    it->second->cancelled = true;
    return 0;
}

// Media management

std::int32_t CSimMiddleware::openMM(MwHandle* handle)
{
    if (!handle) {
        return SimErrorInvalidParameter;
    }
    Lock lock(m_mutex);
    if (!m_users[MediaManagement]) {
        return SimErrorNotInitialized;
    }
    *handle = m_nextHandle++;
    m_mediaManagers[*handle] = true;
    return 0;
}

std::int32_t CSimMiddleware::closeMM(MwHandle handle)
{
    Lock lock(m_mutex);
    if (!m_users[MediaManagement]) {
        return SimErrorNotInitialized;
    }
    return m_mediaManagers.erase(handle) ? 0 : SimErrorInvalidHandle;
}

std::int32_t CSimMiddleware::media(MwHandle handle, std::uint32_t* count, MwMedia** records)
{
    if (!count || !records) {
        return SimErrorInvalidParameter;
    }
    std::vector<CSimPhone::BluetoothStack> stacks;
    {
        Lock lock(m_mutex);
        if (!m_users[MediaManagement]) {
            return SimErrorNotInitialized;
        }
        if (!m_mediaManagers.count(handle)) {
            return SimErrorInvalidHandle;
        }
        for (const auto& phone : m_phones) {
            for (const auto& stack : phone.bluetoothStacks()) {
                stacks.push_back(stack);
            }
        }
    }
    *count = 0;
    *records = nullptr;
    if (stacks.empty()) {
        return 0;
    }
    MwMedia* array = m_allocations.array<MwMedia>(stacks.size());
    if (!array) {
        return SimErrorIo;
    }
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        array[i].mediaId = std::uint32_t(i + 1);
        array[i].type = MwMediaTypeBluetooth;
        array[i].description = m_allocations.string(stacks[i].name);
        array[i].state = stacks[i].state;
    }
    *count = std::uint32_t(stacks.size());
    *records = array;
    return 0;
}

std::int32_t CSimMiddleware::freeMedia(std::uint32_t count, MwMedia* records)
{
    if (!records) {
        return count ? SimErrorInvalidParameter : 0;
    }
    if (!m_allocations.owns(records)) {
        return SimErrorInvalidPointer;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        m_allocations.release(records[i].description);
    }
    m_allocations.release(records);
    return 0;
}

// The scanner thread

void CSimMiddleware::startScanner()
{
    m_phonesFolder = CSimPhoneScanner::phonesFolder();
    {
        std::vector<CSimPhone> phones = m_scanner.scan(m_phonesFolder);
        Lock lock(m_mutex);
        m_phones.swap(phones);
    }
    m_stopScanner = Platform::createNativeEvent();
    m_refreshNow = Platform::createNativeEvent();
    m_scannerThread = Platform::startNativeThread(&CSimMiddleware::scannerMain, this);
}

void CSimMiddleware::stopScanner()
{
    Platform::setNativeEvent(m_stopScanner);
    // Waited for without limit: the library must not be unloaded under its own thread.
    if (m_scannerThread) {
        Platform::waitNativeThread(m_scannerThread, Platform::InfiniteWait);
        Platform::closeNativeThread(m_scannerThread);
    }
    m_scannerThread = 0;
    Platform::closeNativeEvent(m_stopScanner);
    Platform::closeNativeEvent(m_refreshNow);
    m_stopScanner = 0;
    m_refreshNow = 0;
    Lock lock(m_mutex);
    m_phones.clear();
}

void CSimMiddleware::scannerMain(void* argument)
{
    static_cast<CSimMiddleware*>(argument)->scanLoop();
}

void CSimMiddleware::scanLoop()
{
    m_scannerThreadId = Platform::currentNativeThreadId();
    const Platform::NativeEvent events[] = {m_stopScanner, m_refreshNow};
    const std::uint32_t interval = pollInterval();
    for (;;) {
        const int signalled = Platform::waitForNativeEvents(events, 2, interval);
        if (signalled == 0 || signalled == Platform::WaitFailed) {
            break;
        }
        if (signalled == 1) {
            Platform::resetNativeEvent(m_refreshNow);
        }
        rescan(signalled == 1);
    }
    m_scannerThreadId = 0;
}

void CSimMiddleware::rescan(bool listUpdated)
{
    std::vector<CSimPhone> phones = m_scanner.scan(m_phonesFolder);
    std::vector<std::u16string> removed, added, changed;
    {
        Lock lock(m_mutex);
        for (const auto& old : m_phones) {
            bool found = false;
            for (const auto& phone : phones) {
                if (phone.serialNumber() == old.serialNumber()) {
                    found = true;
                    if (phone != old) {
                        changed.push_back(phone.serialNumber());
                    }
                }
            }
            if (!found) {
                removed.push_back(old.serialNumber());
            }
        }
        for (const auto& phone : phones) {
            bool known = false;
            for (const auto& old : m_phones) {
                known = known || old.serialNumber() == phone.serialNumber();
            }
            if (!known) {
                added.push_back(phone.serialNumber());
            }
        }
        m_phones.swap(phones);
    }
    if (!listUpdated && removed.empty() && added.empty() && changed.empty()) {
        return;
    }
    Lock dispatch(m_dmNotifyMutex);
    std::vector<IDMAPIDeviceNotify*> listeners;
    {
        Lock lock(m_mutex);
        for (const auto& entry : m_deviceManagers) {
            if (entry.second) {
                listeners.push_back(entry.second);
            }
        }
    }
    for (IDMAPIDeviceNotify* listener : listeners) {
        if (listUpdated) {
            listener->deviceListUpdated();
        }
        for (const auto& serial : removed) {
            listener->deviceRemoved(serial.c_str(), 0);
        }
        for (const auto& serial : added) {
            listener->deviceAdded(serial.c_str(), 0);
        }
        for (const auto& serial : changed) {
            listener->deviceChanged(serial.c_str(), 0);
        }
    }
}
