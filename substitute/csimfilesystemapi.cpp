/*
 * Serves the file calls on a phone: opening a handle, choosing a current folder, reading files,
 * installing packages and cancelling. Each handle maps to a shared State with the phone's serial
 * number, connection, current folder, listener and cancel flag. A transfer takes its own pointer
 * to the State and looks the phone up afresh, then works without the table's mutex, so other
 * threads can cancel or close meanwhile. Progress runs through notifyProgress, whose result tells
 * the copy whether to go on. m_notifyMutex guards the listener and is taken before the table's
 * mutex where both are held.
 */
#include "substitute/csimfilesystemapi.h"

#include "substitute/phones/csimfilesystem.h"
#include "substitute/phones/simresults.h"

#include "platform/native/nativetext.h"
#include "platform/native/nativethread.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// Where a package goes when the caller names no target folder.
constexpr char16_t DefaultInstallFolder[] = u"C:\\Data\\Installs";

using Lock = std::lock_guard<Platform::CNativeMutex>;

// The connection a phone is reached on when the caller asks for none: USB before Bluetooth
// before infrared before serial, as the media bits rank them.
int connectionRank(std::uint32_t media)
{
    // The best bit decides, so a value with both USB and Bluetooth set ranks 4. A medium with none
    // of these bits ranks 0 but can still be chosen in openFS when nothing better fits.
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

// The text from the last dot counts, and only in all lower or all upper case: "a.b.xml" gives
// text/xml, while "a.Xml" or a name without a dot gives application/octet-stream.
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

// Unplugs the phone the way the tool does: its folder moves to the shelf in the phones folder.
void unplugPhone(const CSimPhone& phone)
{
    std::error_code error;
    const std::filesystem::path shelf = phone.folder().parent_path() / ".unplugged";
    std::filesystem::create_directories(shelf, error);
    // An older folder of the same name on the shelf would block the rename. Errors are ignored;
    // the callers report the phone as lost either way.
    std::filesystem::remove_all(shelf / phone.folder().filename(), error);
    std::filesystem::rename(phone.folder(), shelf / phone.folder().filename(), error);
}

} // namespace

CSimFileSystemApi::CSimFileSystemApi(CSimHandleTable& table, CSimAllocations& allocations)
    : m_table(table)
    , m_allocations(allocations)
{
}

std::int32_t CSimFileSystemApi::openFS(const char16_t* serialNumber, std::uint32_t* media,
                                       MwHandle* handle, std::uint32_t* deviceId)
{
    if (!handle) {
        return SimErrorInvalidParameter;
    }
    if (!m_table.isInitialized(CSimHandleTable::FileSystem)) {
        return SimErrorNotInitialized;
    }
    // A connection id of 0 counts as not given. A given id decides alone, and the wanted media are
    // then ignored.
    const std::uint32_t wantedId = deviceId ? *deviceId : 0;
    const std::uint32_t wantedMedia = media ? *media : MwMediaAny;
    const std::u16string serial = Platform::fromWide(serialNumber);
    // Either a serial number or a connection id is needed to tell which phone is meant.
    if (!wantedId && serial.empty()) {
        return SimErrorInvalidParameter;
    }
    CSimPhone phone;
    if (!m_table.findPhone(serial, wantedId, phone)) {
        return SimErrorDeviceNotFound;
    }
    const CSimPhone::Connection* chosen = nullptr;
    for (const auto& connection : phone.connections()) {
        // Without an id, 0 and MwMediaAny both accept every connection; otherwise one shared bit
        // in the low byte is enough.
        const bool fits = wantedId ? connection.deviceId == wantedId
                                   : (wantedMedia == MwMediaAny || wantedMedia == 0 ||
                                      (connection.media & wantedMedia & 0xFF));
        // Only a strictly higher rank replaces the choice, so of two equal connections the first
        // listed is kept. With an id, only connections carrying that id compete.
        if (fits && (!chosen || connectionRank(connection.media) > connectionRank(chosen->media))) {
            chosen = &connection;
        }
    }
    // The phone exists here but has no connection of the wanted kind, hence a different error from
    // an unknown phone.
    if (!chosen) {
        return SimErrorNotConnected;
    }
    auto state = std::make_shared<State>();
    state->serialNumber = phone.serialNumber();
    state->deviceId = chosen->deviceId;
    Lock lock(m_table.mutex());
    // Tested again under the lock, because the last user may have left since the check at the top;
    // a handle must not be added after that.
    if (!m_table.hasUsers(CSimHandleTable::FileSystem)) {
        return SimErrorNotInitialized;
    }
    *handle = m_table.newHandle();
    m_handles[*handle] = state;
    // The caller's values are replaced only on success and then name the connection actually
    // chosen, which may be one of several that were allowed.
    if (media) {
        *media = chosen->media;
    }
    if (deviceId) {
        *deviceId = chosen->deviceId;
    }
    return 0;
}

std::int32_t CSimFileSystemApi::closeFS(MwHandle handle)
{
    // Waits for a progress notice in progress to return. A transfer still running keeps its State
    // through its own pointer, so erasing the entry does not pull it away.
    Lock dispatch(m_notifyMutex);
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CSimHandleTable::FileSystem)) {
        return SimErrorNotInitialized;
    }
    return m_handles.erase(handle) ? 0 : SimErrorInvalidHandle;
}

std::int32_t CSimFileSystemApi::registerFSNotify(MwHandle handle, std::uint32_t state,
                                                 IFSAPINotify* notify)
{
    if ((state != MwRegister && state != MwUnregister) || (state == MwRegister && !notify)) {
        return SimErrorInvalidParameter;
    }
    // The listener is guarded by this mutex and not by the table's, so it cannot change while
    // notifyProgress is calling it. It must be locked before openState, which takes the table's
    // mutex.
    Lock dispatch(m_notifyMutex);
    StatePointer fileSystem;
    if (const std::int32_t result = openState(handle, fileSystem)) {
        return result;
    }
    if (state == MwUnregister) {
        // Unregistering needs the same pointer that was registered; null matches when there is no
        // listener.
        if (fileSystem->notify != notify) {
            return SimErrorInvalidParameter;
        }
        fileSystem->notify = nullptr;
    } else {
        fileSystem->notify = notify;
    }
    return 0;
}

// The shared pointer is copied under the lock, so the State stays valid for the caller even if the
// handle is closed right afterwards.
std::int32_t CSimFileSystemApi::openState(MwHandle handle, StatePointer& state)
{
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CSimHandleTable::FileSystem)) {
        return SimErrorNotInitialized;
    }
    auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
        return SimErrorInvalidHandle;
    }
    state = it->second;
    return 0;
}

// Turns a handle into its State and a current copy of the phone. The lookup uses the connection
// chosen in openFS, so a phone still reachable by another connection counts as not connected.
std::int32_t CSimFileSystemApi::fileSystem(MwHandle handle, StatePointer& state, CSimPhone& phone)
{
    if (const std::int32_t result = openState(handle, state)) {
        return result;
    }
    // The phone may have been unplugged, or lost the connection, since the handle was opened.
    return m_table.findPhone(state->serialNumber, state->deviceId, phone) ? 0
                                                                          : SimErrorNotConnected;
}

// Returns a copy, because setCurrentFolder may replace the string on another thread during a
// transfer.
std::u16string CSimFileSystemApi::currentFolder(const StatePointer& state)
{
    Lock lock(m_table.mutex());
    return state->currentFolder;
}

// False asks the running copy to stop. The cancel flag is read after the listener returns, so a
// cancel made from inside the notice takes effect at once.
bool CSimFileSystemApi::notifyProgress(const StatePointer& state, std::uint32_t operation,
                                       int percent)
{
    {
        Lock dispatch(m_notifyMutex);
        if (state->notify) {
            state->notify->notifyProgress(operation, percent, 0, 0);
        }
    }
    return !state->cancelled.load();
}

bool CSimFileSystemApi::stall(const StatePointer& state, std::uint32_t operation,
                              std::uint32_t milliseconds)
{
    if (milliseconds == 0) {
        return true;
    }
    // Reports 0 percent before waiting, so a listener knows of the operation while it stalls and
    // can cancel it.
    if (!notifyProgress(state, operation, 0)) {
        return false;
    }
    // In short slices, so that a cancel ends the wait as it would end a real transfer.
    constexpr std::uint32_t slice = 10;
    for (std::uint32_t waited = 0; waited < milliseconds; waited += slice) {
        if (state->cancelled.load()) {
            return false;
        }
        // The last slice is shortened to what is left: a stall of 25 ms sleeps 10, 10 and 5.
        Platform::sleepNativeThread(std::min(slice, milliseconds - waited));
    }
    return !state->cancelled.load();
}

std::int32_t CSimFileSystemApi::setCurrentFolder(MwHandle handle, const char16_t* folder)
{
    if (!folder) {
        return SimErrorInvalidParameter;
    }
    StatePointer state;
    CSimPhone phone;
    if (const std::int32_t result = fileSystem(handle, state, phone)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    std::u16string normal;
    // The folder is checked on the phone without the table's mutex held. If the check fails, the
    // previous current folder stays in force; otherwise the normal form is stored, not the
    // caller's spelling.
    if (const std::int32_t result =
            CSimFileSystem(phone.folder()).checkFolder(folder, current, normal)) {
        return result;
    }
    Lock lock(m_table.mutex());
    state->currentFolder = normal;
    return 0;
}

std::int32_t CSimFileSystemApi::readFile(MwHandle handle, MwFileInfo* file, std::uint8_t** data,
                                         const char16_t* folder, bool unplug,
                                         std::uint32_t stallMs)
{
    if (!file || !data || !file->name) {
        return SimErrorInvalidParameter;
    }
    *data = nullptr;
    const std::u16string name = file->name;
    // The name must be plain because it is appended to the folder below; the folder is chosen by
    // the separate argument.
    if (!CSimFileSystem::isPlainName(name)) {
        return SimErrorPathRefused;
    }
    StatePointer state;
    CSimPhone phone;
    if (const std::int32_t result = fileSystem(handle, state, phone)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    std::u16string path = folder && *folder ? std::u16string(folder) : current;
    // A separator is added only if missing: "C:\Data" with "a.xml" becomes "C:\Data\a.xml", and a
    // folder ending in either slash is used as it is.
    if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) {
        path += u'\\';
    }
    // Clears a cancel left from an earlier operation on this handle, which would otherwise end
    // this one at its first notice.
    state->cancelled = false;
    if (!stall(state, MwOperationRead, stallMs)) {
        return SimErrorCancelled;
    }
    CSimFileSystem::File read;
    bool vanished = false;
    const std::int32_t result =
        CSimFileSystem(phone.folder()).readFile(path + name, current, read, [&](int percent) {
            // The simulated loss waits for the first progress above 0, so that it strikes during
            // the transfer. The copy is then stopped by the same false that a cancel gives, and
            // vanished tells the two apart.
            if (unplug && percent > 0) {
                vanished = true;
                unplugPhone(phone);
                return false;
            }
            return notifyProgress(state, MwOperationRead, percent);
        });
    // Tested before result, so that the caller sees a lost connection and not the error of the
    // interrupted copy.
    if (vanished) {
        return SimErrorNotConnected;
    }
    if (result) {
        return result;
    }
    // The contents are copied into a block the caller must return through freeFileData; the output
    // fields are filled only after that has worked.
    std::uint8_t* block = m_allocations.bytes(read.data);
    if (!block) {
        return SimErrorIo;
    }
    *data = block;
    file->size = std::uint32_t(read.data.size());
    file->attributes = 0x20; // archive, as files copied from a PC carry it
    // The time is split into two 32-bit halves: 0x0000000500000007 gives 5 in modifiedHigh and 7
    // in modifiedLow.
    file->modifiedLow = std::uint32_t(read.modified & 0xFFFFFFFFu);
    file->modifiedHigh = std::uint32_t(read.modified >> 32);
    file->mimeType = m_allocations.string(mimeTypeOf(read.name));
    return 0;
}

std::int32_t CSimFileSystemApi::freeFileInfo(MwFileInfo* file)
{
    if (!file) {
        return SimErrorInvalidParameter;
    }
    // The name belongs to the caller unless we handed it out.
    if (file->name && m_allocations.owns(file->name)) {
        m_allocations.release(file->name);
    }
    // The result depends on the MIME type alone, as a name supplied by the caller is legitimate.
    // The structure is then reset, so the caller needs its own pointer to such a name.
    const bool ours = m_allocations.release(file->mimeType);
    *file = MwFileInfo();
    return ours ? 0 : SimErrorInvalidPointer;
}

std::int32_t CSimFileSystemApi::freeFileData(std::uint8_t* data)
{
    return m_allocations.release(data) ? 0 : SimErrorInvalidPointer;
}

std::int32_t CSimFileSystemApi::installApplication(MwHandle handle, std::uint32_t fileCount,
                                                   const char16_t** fileNames,
                                                   const char16_t* sourceFolder,
                                                   const char16_t* targetFolder, bool unplug,
                                                   std::uint32_t stallMs)
{
    if (!fileCount || !fileNames || !sourceFolder || !*sourceFolder) {
        return SimErrorInvalidParameter;
    }
    StatePointer state;
    CSimPhone phone;
    if (const std::int32_t result = fileSystem(handle, state, phone)) {
        return result;
    }
    const std::u16string current = currentFolder(state);
    const CSimFileSystem phoneFiles(phone.folder());
    const std::u16string targetPath =
        targetFolder && *targetFolder ? std::u16string(targetFolder) : DefaultInstallFolder;
    // The target folder is made before the stall and the first file, so it remains on the phone
    // even if the installation is cancelled.
    if (const std::int32_t result = phoneFiles.makeFolder(targetPath, current)) {
        return result;
    }
    state->cancelled = false;
    if (!stall(state, MwOperationInstall, stallMs)) {
        return SimErrorCancelled;
    }
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        // Names are checked as their turn comes: if the third is refused, the first two are
        // already installed.
        if (!fileNames[i] || !CSimFileSystem::isPlainName(fileNames[i])) {
            return SimErrorInvalidParameter;
        }
        const std::u16string name = fileNames[i];
        const std::filesystem::path source =
            std::filesystem::path(std::u16string(sourceFolder)) / name;
        // Each file gets an equal share of the overall percentage. With four files the second
        // starts at 25, and 60 percent of it is reported as 25 + 60 / 4 = 40.
        const int before = int(i * 100 / fileCount);
        bool vanished = false;
        const std::int32_t result =
            phoneFiles.install(source, targetPath, current, name, [&](int percent) {
                // As in readFile, the phone disappears at the first progress above 0; the files
                // after that one are not attempted.
                if (unplug && percent > 0) {
                    vanished = true;
                    unplugPhone(phone);
                    return false;
                }
                return notifyProgress(state, MwOperationInstall, before + percent / int(fileCount));
            });
        if (vanished) {
            return SimErrorNotConnected;
        }
        if (result) {
            return result;
        }
    }
    return 0;
}

// Only sets a flag, which the transfer notices at its next progress notice or stall slice, so the
// call returns without waiting for it. It does not take m_notifyMutex, which lets a listener
// cancel from within a notice. With no transfer running it has no effect, since the next one
// clears the flag.
std::int32_t CSimFileSystemApi::cancel(MwHandle handle)
{
    StatePointer state;
    if (const std::int32_t result = openState(handle, state)) {
        return result;
    }
    state->cancelled = true;
    return 0;
}

void CSimFileSystemApi::closeAll()
{
    Lock dispatch(m_notifyMutex);
    Lock lock(m_table.mutex());
    // Drops the table's pointers only; a transfer in progress holds its State until it ends, and
    // its cancel flag is not set here.
    m_handles.clear();
}

int CSimFileSystemApi::openHandles()
{
    Lock lock(m_table.mutex());
    // Counts the handles in the table; a State kept alive by a transfer after closing is not
    // included.
    return int(m_handles.size());
}
