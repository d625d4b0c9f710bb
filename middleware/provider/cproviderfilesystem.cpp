/*
 * Opens file connections to plugged phones and runs folder checks, reads and installs on them
 * through the backend that found the phone. A handle leads to a shared state with the phone,
 * current folder, listener and cancel flag; a transfer keeps its own pointer to that state. The
 * table's mutex guards the handle map and current folder, the notice mutex guards the listener and
 * is taken first. Backend transfers run with neither held and report through a callback, which
 * also carries cancellation and the played unplugging back to them.
 */
#include "middleware/provider/cproviderfilesystem.h"

#include "middleware/provider/providerresults.h"

#include "platform/native/nativetext.h"

#include <mutex>
#include <vector>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

// The connection a phone is reached on when the caller asks for none: USB before Bluetooth
// before infrared before serial, as the media bits rank them.
int connectionRank(std::uint32_t media)
{
    // The bits are tested from the best down, so a value with both the USB and Bluetooth bits
    // ranks as USB, 4.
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

// The last dot decides, and just the all-lower and all-upper spellings match: "a.XML" is text/xml,
// while "a.Xml" and a name without a dot get the general type.
std::u16string mimeTypeOf(const std::u16string& name)
{
    const auto dot = name.rfind(u'.');
    const std::u16string extension =
        dot == std::u16string::npos ? std::u16string() : name.substr(dot);
    if (extension == u".xml" || extension == u".XML") {
        return u"text/xml";
    }
    if (extension == u".ico" || extension == u".ICO") {
        return u"image/x-icon";
    }
    return u"application/octet-stream";
}

} // namespace

CProviderFileSystem::CProviderFileSystem(CProviderHandleTable& table,
                                         CProviderAllocations& allocations,
                                         const Backends& backends)
    : m_table(table)
    , m_allocations(allocations)
    , m_backends(backends)
{
}

// Accepts a single path component. Separators, colons and the two dot names are refused, because
// the name is appended to a folder and must not lead out of it: "data.xml" passes, "..\data.xml"
// does not.
bool CProviderFileSystem::isPlainName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..") {
        return false;
    }
    for (const char16_t c : name) {
        if (c == u'\\' || c == u'/' || c == u':' || c < 0x20) {
            return false;
        }
    }
    return true;
}

// Media and device id are read as wishes and, on success, overwritten with the connection chosen.
// A non-zero id decides alone; otherwise the media wish filters the phone's connections and the
// best rank wins.
std::int32_t CProviderFileSystem::openFS(const char16_t* serialNumber, std::uint32_t* media,
                                         MwHandle* handle, std::uint32_t* deviceId)
{
    if (!handle) {
        return ProviderErrorInvalidParameter;
    }
    if (!m_table.isInitialized(CProviderHandleTable::FileSystem)) {
        return ProviderErrorNotInitialized;
    }
    const std::uint32_t wantedId = deviceId ? *deviceId : 0;
    const std::uint32_t wantedMedia = media ? *media : MwMediaAny;
    const std::u16string serial = Platform::fromWide(serialNumber);
    if (!wantedId && serial.empty()) {
        return ProviderErrorInvalidParameter;
    }
    CProviderPhone phone;
    if (!m_table.findPhone(serial, wantedId, phone)) {
        return ProviderErrorDeviceNotFound;
    }
    // Points into the local phone object, so it is valid only while that object lives and its
    // connection list is unchanged.
    const CPhoneRecord::Connection* chosen = nullptr;
    for (const auto& connection : phone.record.connections) {
        const bool fits = wantedId ? connection.deviceId == wantedId
                                   : (wantedMedia == MwMediaAny || wantedMedia == 0 ||
                                      (connection.media & wantedMedia & 0xFF));
        // The comparison is strict, so the first of several equally ranked connections is kept.
        if (fits && (!chosen || connectionRank(connection.media) > connectionRank(chosen->media))) {
            chosen = &connection;
        }
    }
    if (!chosen) {
        return ProviderErrorNotConnected;
    }
    auto state = std::make_shared<State>();
    state->phone.serialNumber = phone.record.serialNumber;
    // Ids in the table are shifted by one span per backend, and the backend wants its own: for
    // backend 1, span + 7 becomes 7. fileSystem() adds the shift back before it searches the
    // table.
    state->phone.deviceId =
        chosen->deviceId - std::uint32_t(phone.backend) * CProviderHandleTable::DeviceIdSpan;
    state->backend = phone.backend;
    Lock lock(m_table.mutex());
    // Tested again under the lock, since the last Terminate may have come during the phone search;
    // a handle added then would outlive closeAll().
    if (!m_table.hasUsers(CProviderHandleTable::FileSystem)) {
        return ProviderErrorNotInitialized;
    }
    *handle = m_table.newHandle();
    m_handles[*handle] = state;
    if (media) {
        *media = chosen->media;
    }
    if (deviceId) {
        *deviceId = chosen->deviceId;
    }
    return 0;
}

// Waits for a progress call under way. It must not be called from inside one, because that thread
// already holds the notice mutex; cancel() is the call to use there.
std::int32_t CProviderFileSystem::closeFS(MwHandle handle)
{
    Lock dispatch(m_notifyMutex);
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CProviderHandleTable::FileSystem)) {
        return ProviderErrorNotInitialized;
    }
    return m_handles.erase(handle) ? 0 : ProviderErrorInvalidHandle;
}

std::int32_t CProviderFileSystem::registerFSNotify(MwHandle handle, std::uint32_t state,
                                                   IFSAPINotify* notify)
{
    if ((state != MwRegister && state != MwUnregister) || (state == MwRegister && !notify)) {
        return ProviderErrorInvalidParameter;
    }
    // Held to the end because it, and not the table's mutex, guards the listener pointer that
    // notifyProgress() reads.
    Lock dispatch(m_notifyMutex);
    StatePointer fileSystem;
    // Asks for the handle only and not for the phone, so a listener can still be unregistered
    // after the phone was unplugged.
    if (const std::int32_t result = openState(handle, fileSystem)) {
        return result;
    }
    if (state == MwUnregister) {
        if (fileSystem->notify != notify) {
            return ProviderErrorInvalidParameter;
        }
        fileSystem->notify = nullptr;
    } else {
        fileSystem->notify = notify;
    }
    return 0;
}

// Checks the handle alone and copies the shared pointer, so the state stays alive for the caller
// even if the handle is closed meanwhile.
std::int32_t CProviderFileSystem::openState(MwHandle handle, StatePointer& state)
{
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CProviderHandleTable::FileSystem)) {
        return ProviderErrorNotInitialized;
    }
    auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
        return ProviderErrorInvalidHandle;
    }
    state = it->second;
    return 0;
}

// For calls that talk to the phone: besides the handle, the phone must still be listed on the
// connection it was opened with.
std::int32_t CProviderFileSystem::fileSystem(MwHandle handle, StatePointer& state)
{
    if (const std::int32_t result = openState(handle, state)) {
        return result;
    }
    // The phone may have been unplugged, or lost the connection, since the handle was opened.
    CProviderPhone phone;
    const std::uint32_t deviceId =
        state->phone.deviceId + std::uint32_t(state->backend) * CProviderHandleTable::DeviceIdSpan;
    // Backend and serial number are compared again, so that another phone found by this search is
    // not taken for the one opened.
    const bool listed = m_table.findPhone(state->phone.serialNumber, deviceId, phone) &&
                        phone.backend == state->backend &&
                        phone.record.serialNumber == state->phone.serialNumber;
    return listed ? 0 : ProviderErrorNotConnected;
}

// Returns a copy made under the lock, since setCurrentFolder() may replace the string on another
// thread.
std::u16string CProviderFileSystem::currentFolder(const StatePointer& state)
{
    Lock lock(m_table.mutex());
    return state->currentFolder;
}

bool CProviderFileSystem::notifyProgress(const StatePointer& state, std::uint32_t operation,
                                         int percent)
{
    {
        Lock dispatch(m_notifyMutex);
        if (state->notify) {
            state->notify->notifyProgress(operation, percent, 0, 0);
        }
    }
    // Read after the listener has run, so a cancel() made inside the notice already counts for
    // this step.
    return !state->cancelled.load();
}

// Builds the callback that fits one backend call into the whole operation's percentage: with
// before 50 and share 50, a report of 40 becomes 70. It holds the state by value but the vanished
// flag by reference, so that flag must outlive the backend call.
CPhoneBackend::Progress CProviderFileSystem::progress(const StatePointer& state,
                                                      std::uint32_t operation, int before,
                                                      int share, bool unplug, bool& vanished)
{
    return [this, state, operation, before, share, unplug, &vanished](int percent) {
        // Waits for a report above 0, so the phone goes away after the transfer has started and
        // not before it.
        if (unplug && percent > 0) {
            vanished = true;
            m_backends[state->backend]->losePhone(state->phone);
            return false;
        }
        return notifyProgress(state, operation, before + percent * share / 100);
    };
}

std::int32_t CProviderFileSystem::setCurrentFolder(MwHandle handle, const char16_t* folder)
{
    if (!folder) {
        return ProviderErrorInvalidParameter;
    }
    StatePointer state;
    if (const std::int32_t result = fileSystem(handle, state)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    std::u16string normal;
    if (const std::int32_t result =
            m_backends[state->backend]->checkFolder(state->phone, folder, current, normal)) {
        return result;
    }
    // The backend has answered by now, so the lock covers just the assignment. After a refusal the
    // former folder stays in force.
    Lock lock(m_table.mutex());
    state->currentFolder = normal;
    return 0;
}

std::int32_t CProviderFileSystem::readFile(MwHandle handle, MwFileInfo* file, std::uint8_t** data,
                                           const char16_t* folder, bool unplug)
{
    if (!file || !data || !file->name) {
        return ProviderErrorInvalidParameter;
    }
    *data = nullptr;
    const std::u16string name = file->name;
    if (!isPlainName(name)) {
        return ProviderErrorPathRefused;
    }
    StatePointer state;
    if (const std::int32_t result = fileSystem(handle, state)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    // A null or empty folder means the handle's current one.
    std::u16string path = folder && *folder ? std::u16string(folder) : current;
    if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) {
        path += u'\\';
    }
    // Clears a cancel left from an earlier transfer; the flag belongs to the handle, so a cancel()
    // made before this point has no effect on the read.
    state->cancelled = false;
    CPhoneFile read;
    bool vanished = false;
    const std::int32_t result = m_backends[state->backend]->readFile(
        state->phone, path + name, current, read,
        progress(state, MwOperationRead, 0, 100, unplug, vanished));
    // Comes before the backend's own result, so a played unplugging is reported as a lost
    // connection whatever code the backend gave.
    if (vanished) {
        return ProviderErrorNotConnected;
    }
    if (result) {
        return result;
    }
    // The size field has 32 bits; a larger file would be reported with a truncated size.
    if (read.data.size() > 0xFFFFFFFFu) {
        return ProviderErrorTooLarge;
    }
    // Allocated before the caller's record is touched, so the failures up to here leave that
    // record as it was.
    std::uint8_t* block = m_allocations.bytes(read.data);
    if (!block) {
        return ProviderErrorIo;
    }
    *data = block;
    file->size = std::uint32_t(read.data.size());
    file->attributes = 0x20; // archive, as files copied from a PC carry it
    // The 64-bit time is split in halves: 0x0123456789ABCDEF gives low 0x89ABCDEF and high
    // 0x01234567.
    file->modifiedLow = std::uint32_t(read.modified & 0xFFFFFFFFu);
    file->modifiedHigh = std::uint32_t(read.modified >> 32);
    file->mimeType = m_allocations.string(mimeTypeOf(read.name.empty() ? name : read.name));
    return 0;
}

// The MIME type alone decides the result, and a null one counts as ours. The record is reset in
// either case, so the caller needs its own pointer to a name it allocated.
std::int32_t CProviderFileSystem::freeFileInfo(MwFileInfo* file)
{
    if (!file) {
        return ProviderErrorInvalidParameter;
    }
    // The name belongs to the caller unless we handed it out.
    if (file->name && m_allocations.owns(file->name)) {
        m_allocations.release(file->name);
    }
    const bool ours = m_allocations.release(file->mimeType);
    *file = MwFileInfo();
    return ours ? 0 : ProviderErrorInvalidPointer;
}

std::int32_t CProviderFileSystem::freeFileData(std::uint8_t* data)
{
    return m_allocations.release(data) ? 0 : ProviderErrorInvalidPointer;
}

// Installs the files in the order given and stops at the first failure; files installed before it
// are not undone.
std::int32_t CProviderFileSystem::installApplication(MwHandle handle, std::uint32_t fileCount,
                                                     const char16_t** fileNames,
                                                     const char16_t* sourceFolder,
                                                     const char16_t* targetFolder, bool unplug)
{
    if (!fileCount || !fileNames || !sourceFolder || !*sourceFolder) {
        return ProviderErrorInvalidParameter;
    }
    StatePointer state;
    if (const std::int32_t result = fileSystem(handle, state)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    const std::u16string target = targetFolder ? std::u16string(targetFolder) : std::u16string();
    state->cancelled = false;
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        if (!fileNames[i] || !isPlainName(fileNames[i])) {
            return ProviderErrorInvalidParameter;
        }
        const std::u16string name = fileNames[i];
        const std::filesystem::path source =
            std::filesystem::path(std::u16string(sourceFolder)) / name;
        bool vanished = false;
        // Each file gets an equal whole-number share of the progress. With 3 files the second
        // starts at 33 with a share of 33, so its half-way report shows 49, and the last file ends
        // at 99.
        const std::int32_t result = m_backends[state->backend]->install(
            state->phone, source, name, target, current,
            progress(state, MwOperationInstall, int(i * 100 / fileCount), int(100 / fileCount),
                     unplug, vanished));
        if (vanished) {
            return ProviderErrorNotConnected;
        }
        if (result) {
            return result;
        }
    }
    return 0;
}

// Takes only the table's mutex and needs no listed phone, so it works during a transfer, from
// inside a progress notice and after an unplugging. The transfer sees the flag at its next
// progress report.
std::int32_t CProviderFileSystem::cancel(MwHandle handle)
{
    StatePointer state;
    if (const std::int32_t result = openState(handle, state)) {
        return result;
    }
    state->cancelled = true;
    return 0;
}

// Takes both locks in the same order as closeFS(), so it waits for a progress call under way and
// must not be called from one. A transfer still running keeps its state through its own pointer.
void CProviderFileSystem::closeAll()
{
    Lock dispatch(m_notifyMutex);
    Lock lock(m_table.mutex());
    m_handles.clear();
}

int CProviderFileSystem::openHandles()
{
    Lock lock(m_table.mutex());
    return int(m_handles.size());
}
