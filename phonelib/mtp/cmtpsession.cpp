/*
 * Wraps one opened MTP device: the constructor opens it, the destructor releases it, and the
 * methods between use it directly, so a caller must check isOpen() first. find() walks the folders
 * with child(), one listing per level, and hands the file's id and size to read(), which collects
 * the bytes through two callbacks. The callbacks note why they stopped a transfer, since libmtp's
 * own result does not tell. Callers hold mutex() around all of it, detect() included.
 */
#include "phonelib/mtp/cmtpsession.h"

#include "platform/native/nativetext.h"

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

namespace {

// Changes ASCII letters only, whatever the locale. The bytes of other UTF-8 characters pass
// unchanged, so accented letters still compare with regard to case.
std::string lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

struct Transfer
{
    std::vector<std::uint8_t>* data;
    std::size_t limit;
    bool tooLarge = false;
};

// Called by libmtp for each block received. The size never passes the limit, so the subtraction
// cannot wrap: with limit 100 and 90 bytes held, a block of 11 is refused and one of 10 accepted.
// The error return ends the transfer, and tooLarge tells read() why.
uint16_t putData(void*, void* priv, uint32_t sendlen, unsigned char* bytes, uint32_t* putlen)
{
    auto* transfer = static_cast<Transfer*>(priv);
    if (sendlen > transfer->limit - transfer->data->size()) {
        transfer->tooLarge = true;
        *putlen = 0;
        return LIBMTP_HANDLER_RETURN_ERROR;
    }
    transfer->data->insert(transfer->data->end(), bytes, bytes + sendlen);
    *putlen = sendlen;
    return LIBMTP_HANDLER_RETURN_OK;
}

struct ProgressContext
{
    const CMtpSession::Progress* progress;
    bool cancelled = false;
};

int reportProgress(uint64_t const sent, uint64_t const total, void const* const data)
{
    // The callback type hands the context over as const, but the object in read() is not const, so
    // writing to it is allowed. An empty progress function means no reports, and a nonzero return
    // asks libmtp to stop.
    auto* context = static_cast<ProgressContext*>(const_cast<void*>(data));
    if (*context->progress && !(*context->progress)(sent, total)) {
        context->cancelled = true;
        return 1;
    }
    return 0;
}

} // namespace

std::mutex& CMtpSession::mutex()
{
    static std::mutex lock;
    return lock;
}

void CMtpSession::initialise()
{
    // libmtp builds tables at LIBMTP_Init and has no call that frees them. So it stays loaded
    // once it is (when the phone library is unloaded and loaded again it finds them), and it
    // is initialised once per process: before LIBMTP_Init it knows no file type.
    if (void* library = dlopen("libmtp.so.9", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) {
        dlclose(library);
    }
    const char* folder = LIBMTP_Get_Filetype_Description(LIBMTP_FILETYPE_FOLDER);
    if (!folder || std::strcmp(folder, "Unknown filetype") == 0) {
        LIBMTP_Init();
    }
}

bool CMtpSession::detect(std::vector<LIBMTP_raw_device_t>& devices, std::string& error)
{
    // The flag lasts as long as this library is loaded; after a reload it is new, and the file
    // type test in initialise() keeps LIBMTP_Init from running twice.
    static std::once_flag initialised;
    std::call_once(initialised, [] { initialise(); });
    devices.clear();
    LIBMTP_raw_device_t* raw = nullptr;
    int count = 0;
    const LIBMTP_error_number_t result = LIBMTP_Detect_Raw_Devices(&raw, &count);
    if (result == LIBMTP_ERROR_NONE && raw && count > 0) {
        // No computer has more phones than this on its buses.
        const int kept = count < 64 ? count : 64;
        devices.assign(raw, raw + kept);
    }
    // libmtp allocates the array with malloc and leaves it to the caller; free takes a null
    // pointer too. The entries were copied above.
    std::free(raw);
    // An empty bus is a success with no devices. error is set only when false is returned.
    if (result == LIBMTP_ERROR_NONE || result == LIBMTP_ERROR_NO_DEVICE_ATTACHED) {
        return true;
    }
    error = "detecting MTP devices failed (libmtp error " + std::to_string(int(result)) + ")";
    return false;
}

// The open call wants a pointer to non-const, hence the copy. Opened uncached, the device is not
// read through at the start, and child() can list single folders. On failure m_device stays null.
CMtpSession::CMtpSession(const LIBMTP_raw_device_t& raw)
{
    LIBMTP_raw_device_t copy = raw;
    m_device = LIBMTP_Open_Raw_Device_Uncached(&copy);
}

CMtpSession::~CMtpSession()
{
    if (m_device) {
        LIBMTP_Release_Device(m_device);
    }
}

// Takes over a text that libmtp allocated: it is copied, freed and cut to MaxText bytes. Null,
// which means no answer, becomes an empty text.
std::string CMtpSession::taken(char* text)
{
    if (!text) {
        return std::string();
    }
    std::string result(text);
    std::free(text);
    if (result.size() > MaxText) {
        result.resize(MaxText);
    }
    return result;
}

void CMtpSession::readFacts(CAndroidFacts& facts)
{
    // A text with control characters is no name: taken as not given.
    const auto text = [](char* answer) {
        const std::string value = taken(answer);
        for (const unsigned char c : value) {
            if (c < 0x20 || c == 0x7f) {
                return std::u16string();
            }
        }
        return Platform::fromUtf8(value);
    };
    facts.manufacturer = text(LIBMTP_Get_Manufacturername(m_device));
    facts.model = text(LIBMTP_Get_Modelname(m_device));
    facts.serialNumber = text(LIBMTP_Get_Serialnumber(m_device));
    facts.name = text(LIBMTP_Get_Friendlyname(m_device));
    facts.deviceVersion = text(LIBMTP_Get_Deviceversion(m_device));
    std::uint8_t maximum = 0;
    std::uint8_t current = 0;
    // A maximum of 0 would divide by zero, and a level above the maximum makes no sense; in both
    // cases batteryPercent keeps the value it came with. A level of 3 out of 4 gives 75.
    if (LIBMTP_Get_Batterylevel(m_device, &maximum, &current) == 0 && maximum > 0 &&
        current <= maximum) {
        facts.batteryPercent = current * 100 / maximum;
    }
    // Cleared first, so a failed query leaves no storages, which CMtpBackend::look() reports as
    // NoStorage.
    facts.storages.clear();
    if (LIBMTP_Get_Storage(m_device, LIBMTP_STORAGE_SORTBY_NOTSORTED) == 0) {
        for (LIBMTP_devicestorage_t* storage = m_device->storage;
             storage && facts.storages.size() < MaxStorages; storage = storage->next) {
            std::string description =
                storage->StorageDescription ? storage->StorageDescription : "";
            if (description.size() > MaxText) {
                description.resize(MaxText);
            }
            // Free space is capped at the capacity, so a log cannot show more free than there is.
            const std::uint64_t free = storage->FreeSpaceInBytes <= storage->MaxCapacity
                                           ? storage->FreeSpaceInBytes
                                           : storage->MaxCapacity;
            facts.storages.push_back(
                {Platform::fromUtf8(description), free, storage->MaxCapacity});
        }
    }
    // Questions a phone does not answer leave messages; they are dropped so that a later failure
    // is not reported with them.
    takeErrors();
}

bool CMtpSession::hasStorage()
{
    return !storageIds().empty();
}

// Copies the ids out of libmtp's list, so the walks in find() and findFolder() do not hold
// pointers into it.
std::vector<std::pair<std::uint32_t, std::string>> CMtpSession::storageIds()
{
    std::vector<std::pair<std::uint32_t, std::string>> ids;
    if (LIBMTP_Get_Storage(m_device, LIBMTP_STORAGE_SORTBY_NOTSORTED) != 0) {
        return ids;
    }
    for (LIBMTP_devicestorage_t* storage = m_device->storage;
         storage && ids.size() < MaxStorages; storage = storage->next) {
        ids.emplace_back(storage->id,
                         storage->StorageDescription ? storage->StorageDescription : "");
    }
    return ids;
}

// An exact name wins over one that differs in letter case, wherever it stands: looking for
// "log.xml" among "Log.xml", "LOG.XML" and "log.xml", the first is taken, the second passed over,
// and the third replaces the first. Past MaxFolderEntries the result is false with tooMany set,
// even if a match was seen, so found counts only when true is returned.
bool CMtpSession::child(std::uint32_t storage, std::uint32_t parent, const std::string& name,
                        bool folder, File& found, bool& tooMany)
{
    LIBMTP_file_t* entries = LIBMTP_Get_Files_And_Folders(m_device, storage, parent);
    bool exact = false;
    bool any = false;
    std::size_t count = 0;
    const std::string wanted = lowered(name);
    // Every entry is freed, also those past the limit.
    while (entries) {
        LIBMTP_file_t* entry = entries;
        entries = entries->next;
        if (++count > MaxFolderEntries) {
            tooMany = true;
        } else if (entry->filename && (entry->filetype == LIBMTP_FILETYPE_FOLDER) == folder &&
                   !exact) {
            const std::string entryName = entry->filename;
            // Folders by any letter case; a file by its exact name first.
            if (entryName == name || (!any && lowered(entryName) == wanted)) {
                exact = entryName == name;
                any = true;
                found.id = entry->item_id;
                found.size = entry->filesize;
                found.modified = std::int64_t(entry->modificationdate);
            }
        }
        LIBMTP_destroy_file_t(entry);
    }
    return any && !tooMany;
}

// Tries the storages in the phone's order, and the first that has the whole path wins. A folder
// absent from one storage just leads on to the next, but an oversized one ends the search with
// Failed, since the file might be in the part not looked at.
CMtpSession::Result CMtpSession::find(const std::vector<std::string>& folders,
                                      const std::string& name, File& file)
{
    for (const auto& storage : storageIds()) {
        std::uint32_t parent = LIBMTP_FILES_AND_FOLDERS_ROOT;
        bool tooMany = false;
        bool inside = true;
        for (const std::string& folder : folders) {
            File found;
            if (!child(storage.first, parent, folder, true, found, tooMany)) {
                inside = false;
                break;
            }
            parent = found.id;
        }
        if (tooMany) {
            return Failed;
        }
        if (inside && child(storage.first, parent, name, false, file, tooMany)) {
            return Ok;
        }
        if (tooMany) {
            return Failed;
        }
    }
    takeErrors();
    return NotFound;
}

// The same walk as find() without the file at its end. With no folders given, the first storage is
// already a match.
CMtpSession::Result CMtpSession::findFolder(const std::vector<std::string>& folders)
{
    for (const auto& storage : storageIds()) {
        std::uint32_t parent = LIBMTP_FILES_AND_FOLDERS_ROOT;
        bool tooMany = false;
        bool inside = true;
        for (const std::string& folder : folders) {
            File found;
            if (!child(storage.first, parent, folder, true, found, tooMany)) {
                inside = false;
                break;
            }
            parent = found.id;
        }
        if (tooMany) {
            return Failed;
        }
        if (inside) {
            return Ok;
        }
    }
    takeErrors();
    return NotFound;
}

CMtpSession::Result CMtpSession::read(const File& file, std::size_t limit,
                                      std::vector<std::uint8_t>& data, const Progress& progress)
{
    data.clear();
    // The size the phone states is checked before anything is sent and bounds the reserve;
    // putData() checks again by the bytes that really arrive.
    if (file.size > limit) {
        return TooLarge;
    }
    data.reserve(std::size_t(file.size));
    Transfer transfer{&data, limit};
    ProgressContext context{&progress};
    const int result =
        LIBMTP_Get_File_To_Handler(m_device, file.id, putData, &transfer, reportProgress, &context);
    // The flags count even when libmtp returns 0, so a cancel at the last block is still a cancel.
    // After anything but Ok, data is empty.
    if (result == 0 && !context.cancelled && !transfer.tooLarge) {
        return Ok;
    }
    data.clear();
    if (context.cancelled) {
        takeErrors();
        return Cancelled;
    }
    if (transfer.tooLarge) {
        takeErrors();
        return TooLarge;
    }
    // The messages stay on the stack here, unlike in the two cases above, for the caller to fetch
    // with takeErrors().
    return Failed;
}

// Joins at most eight messages, each cut to MaxText, then clears the whole stack, so the ones past
// eight are dropped too.
std::string CMtpSession::takeErrors()
{
    std::string text;
    std::size_t count = 0;
    for (LIBMTP_error_t* error = LIBMTP_Get_Errorstack(m_device); error && count < 8;
         error = error->next, ++count) {
        if (error->error_text) {
            text += (text.empty() ? "" : "; ") + std::string(error->error_text).substr(0, MaxText);
        }
    }
    LIBMTP_Clear_Errorstack(m_device);
    return text;
}
