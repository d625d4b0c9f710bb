/*
 * Presents the simulated phones to the watcher and to the transfers. readPhones scans the folders
 * and swaps the result into m_phones; the transfers then pick their phone from that list by serial
 * number and connection id. findPhone hands them a copy, so the mutex is free while files are
 * copied, and a scan can replace the list meanwhile. start must come before readPhones, because it
 * creates the folder watch that readPhones uses.
 */
#include "substitute/csimbackend.h"

#include "middleware/api/middlewareapi.h"

#include "substitute/phones/csimfilesystem.h"
#include "substitute/phones/simresults.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

constexpr std::uint32_t DefaultPollMs = 250;
constexpr std::uint32_t MinimumPollMs = 20;

// Where a package goes when the caller names no target folder.
constexpr char16_t DefaultInstallFolder[] = u"C:\\Data\\Installs";

// The record leaves out the phone's folder: later calls name the phone by serial number and
// deviceId, and findPhone leads back to the folder. Bluetooth stacks are left out too, since
// media() reports them.
CPhoneRecord recordOf(const CSimPhone& phone)
{
    CPhoneRecord record;
    record.serialNumber = phone.serialNumber();
    record.friendlyName = phone.friendlyName();
    record.manufacturer = phone.manufacturer();
    record.model = phone.model();
    record.description = phone.description();
    record.hasDescription = phone.hasDescription();
    for (const auto& connection : phone.connections()) {
        record.connections.push_back({connection.media, connection.deviceId});
    }
    return record;
}

} // namespace

void CSimBackend::start(CPhoneEvents&)
{
    m_phonesFolder = CSimPhoneScanner::phonesFolder();
    // Watched before the first reading, so that nothing changes unseen in between.
    m_changes = std::make_unique<CSimFolderWatch>();
    // No phone folders are known before the first scan, so the list is empty here; readPhones
    // passes the real ones.
    m_changes->watch(m_phonesFolder, {});
    m_first = true;
}

// Once the list is empty, findPhone fails and new transfers answer SimErrorNotConnected, while one
// already running keeps its own copy of the phone. The watch is gone as well, so start must run
// again before the next readPhones.
void CSimBackend::stop()
{
    m_changes.reset();
    Lock lock(m_mutex);
    m_phones.clear();
}

std::uint32_t CSimBackend::pollInterval() const
{
    const char* text = std::getenv("DIAGNOVA_SIM_POLL_MS");
    if (!text || !*text) {
        return DefaultPollMs;
    }
    // Text without a leading number reads as 0 and so gives the minimum. For example "5" and "abc"
    // give 20, "100" gives 100 and "100000" gives 60000.
    const unsigned long value = std::strtoul(text, nullptr, 10);
    return value < MinimumPollMs ? MinimumPollMs : std::uint32_t(value > 60000 ? 60000 : value);
}

bool CSimBackend::readPhones(bool refresh, std::vector<CPhoneRecord>& phones)
{
    // On this return the caller's list is left as it was; false means unchanged, not that no
    // phones are plugged.
    if (!m_first && !refresh && !m_changes->takeChanges()) {
        return false;
    }
    m_first = false;
    std::vector<CSimPhone> scanned = m_scanner.scan(m_phonesFolder);
    // The set of phone folders may differ after each scan, so the watch is renewed with those just
    // found.
    m_changes->watch(m_phonesFolder, m_scanner.folders());
    phones.clear();
    phones.reserve(scanned.size());
    for (const auto& phone : scanned) {
        phones.push_back(recordOf(phone));
    }
    // The lock covers the swap alone, so transfers do not wait for the scan. The records must be
    // filled before it, because scanned holds the previous list afterwards.
    Lock lock(m_mutex);
    m_phones.swap(scanned);
    return true;
}

std::vector<CPhoneMedium> CSimBackend::media()
{
    std::vector<CPhoneMedium> stacks;
    Lock lock(m_mutex);
    for (const auto& phone : m_phones) {
        // Entries are not merged: two phones with one stack each give two entries, even if the
        // names are equal.
        for (const auto& stack : phone.bluetoothStacks()) {
            stacks.push_back({MwMediaTypeBluetooth, stack.state, stack.name});
        }
    }
    return stacks;
}

// Both the serial number and the connection must match. A phone that has lost its USB connection
// but kept Bluetooth is no longer found under the USB deviceId. On false, phone is not written.
bool CSimBackend::findPhone(const CPhoneAddress& address, CSimPhone& phone)
{
    Lock lock(m_mutex);
    for (const auto& candidate : m_phones) {
        if (candidate.serialNumber() != address.serialNumber) {
            continue;
        }
        for (const auto& connection : candidate.connections()) {
            if (connection.deviceId == address.deviceId) {
                phone = candidate;
                return true;
            }
        }
    }
    return false;
}

std::int32_t CSimBackend::checkFolder(const CPhoneAddress& address, const std::u16string& folder,
                                      const std::u16string& currentFolder,
                                      std::u16string& normalFolder)
{
    CSimPhone phone;
    if (!findPhone(address, phone)) {
        return SimErrorNotConnected;
    }
    return CSimFileSystem(phone.folder()).checkFolder(folder, currentFolder, normalFolder);
}

std::int32_t CSimBackend::readFile(const CPhoneAddress& address, const std::u16string& devicePath,
                                   const std::u16string& currentFolder, CPhoneFile& file,
                                   const Progress& progress)
{
    CSimPhone phone;
    if (!findPhone(address, phone)) {
        return SimErrorNotConnected;
    }
    CSimFileSystem::File read;
    if (const std::int32_t result =
            CSimFileSystem(phone.folder()).readFile(devicePath, currentFolder, read, progress)) {
        return result;
    }
    // The caller's file is touched only after a successful read; the swap moves the contents over
    // without copying them.
    file.data.swap(read.data);
    file.name = read.name;
    file.modified = read.modified;
    return 0;
}

std::int32_t CSimBackend::install(const CPhoneAddress& address,
                                  const std::filesystem::path& package, const std::u16string& name,
                                  const std::u16string& targetFolder,
                                  const std::u16string& currentFolder, const Progress& progress)
{
    CSimPhone phone;
    if (!findPhone(address, phone)) {
        return SimErrorNotConnected;
    }
    const CSimFileSystem phoneFiles(phone.folder());
    const std::u16string target = targetFolder.empty() ? DefaultInstallFolder : targetFolder;
    // The folder has to exist before the package is copied into it; a failure here ends the call
    // with nothing installed.
    if (const std::int32_t result = phoneFiles.makeFolder(target, currentFolder)) {
        return result;
    }
    return phoneFiles.install(package, target, currentFolder, name, progress);
}

bool CSimBackend::losePhone(const CPhoneAddress& address)
{
    CSimPhone phone;
    if (!findPhone(address, phone)) {
        return false;
    }
    // Unplugged the way the tool does it: the folder moves to the shelf in the phones folder.
    std::error_code error;
    const std::filesystem::path shelf = phone.folder().parent_path() / ".unplugged";
    std::filesystem::create_directories(shelf, error);
    // A folder left on the shelf by an earlier unplugging would make the rename fail, so it is
    // removed first. Each call sets error anew, so the returned value tells of the rename alone.
    std::filesystem::remove_all(shelf / phone.folder().filename(), error);
    std::filesystem::rename(phone.folder(), shelf / phone.folder().filename(), error);
    return !error;
}
