// A stand-in for libmtp.so.9 with the few functions the phone library calls, built against the
// real libmtp.h so that its records are the real ones. Its devices are the folders of
// DIAGNOVA_FAKE_MTP_PHONES (a folder whose name starts with a dot is unplugged); each holds
// device.conf and the files of its one storage below fs/:
//
//     vendor = Google Inc              the raw device's entry in libmtp's device table
//     product = Nexus/Pixel (MTP)
//     vendorId = 0x18d1
//     productId = 0x4ee1
//     bus = 1
//     devnum = 7
//     manufacturer = Google            what the opened device answers; left out: NULL
//     model = Pixel 6a
//     serial = 1A2B3C4D5E
//     friendlyName = Ben's Pixel
//     version = 1.0
//     battery = 100 64                 maximum and current level
//     open = fail                      the device cannot be opened (held by another program)
//     storage = none                   the device shows no storage (it is locked)
//     capacity = 128000000000
//     free = 64000000000
//     description = Internal shared storage
//     read = fail                      reading a file fails at once
//     read = gone 1000                 the device goes after that many bytes of a file
//     folder = huge                    every folder lists 70,000 more entries
//
// It only repeats this project's reading of libmtp's interface: the tests of the real
// libmtp's "no device attached" path check the real thing.

#include <libmtp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The one storage a device has: new entries carry this id, and a listing for another storage gives
// null.
constexpr std::uint32_t StorageId = 0x00010001;

// What stands behind the device pointer a caller holds. LIBMTP_Open_Raw_Device_Uncached() creates
// it, the other functions cast the pointer back to it, and LIBMTP_Release_Device() deletes it.
struct FakeDevice
{
    LIBMTP_mtpdevice_t device; // first: the caller's pointer is ours
    fs::path folder;
    std::map<std::string, std::string> conf;
    // Only ever appended to while the device is open: removing or sorting entries would make ids
    // the caller already holds point at other files.
    std::vector<fs::path> objects; // object id - 1
};

// Later lines win over earlier ones with the same key, and a missing file gives an empty map. Only
// the first '=' splits, so "battery = 100 64" becomes the key "battery" with the value "100 64".
std::map<std::string, std::string> readConf(const fs::path& folder)
{
    std::map<std::string, std::string> values;
    std::ifstream file(folder / "device.conf");
    std::string line;
    while (std::getline(file, line)) {
        const auto at = line.find('=');
        if (line.empty() || line[0] == '#' || at == std::string::npos) {
            continue;
        }
        auto trim = [](std::string text) {
            const auto first = text.find_first_not_of(" \t\r");
            // Without this return, substr() would be given npos as its start and throw.
            if (first == std::string::npos) {
                return std::string();
            }
            return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
        };
        values[trim(line.substr(0, at))] = trim(line.substr(at + 1));
    }
    return values;
}

// Looks at the disk anew on each call, so a test can plug and unplug a phone by renaming its
// folder while the program runs. An unset or empty variable means no phones.
std::vector<fs::path> pluggedFolders()
{
    std::vector<fs::path> folders;
    const char* root = std::getenv("DIAGNOVA_FAKE_MTP_PHONES");
    std::error_code error;
    if (!root || !*root || !fs::is_directory(root, error)) {
        return folders;
    }
    for (const auto& entry : fs::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] != '.' && entry.is_directory(error)) {
            folders.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting gives the devices the same order in every run.
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Base 0 takes the notation from the text: "0x18d1" is 6353, "7" is 7, and a leading zero means
// octal, so "010" is 8. A missing key or text without a number gives 0.
unsigned long number(const std::map<std::string, std::string>& conf, const char* key)
{
    const auto found = conf.find(key);
    return found == conf.end() ? 0 : std::strtoul(found->second.c_str(), nullptr, 0);
}

// The string comes from strdup() because it is released with free(), by the caller or by
// freeStorage(). A key that is left out gives null, whereas a key with an empty value gives an
// empty string.
char* copy(const std::map<std::string, std::string>& conf, const char* key)
{
    const auto found = conf.find(key);
    return found == conf.end() ? nullptr : strdup(found->second.c_str());
}

// libmtp's device table lives as long as the library; so do these names.
const char* keptName(const std::string& text)
{
    // Pointers to strings rather than strings: when the vector grows, it moves its elements, and
    // the characters of a short string may lie inside the string object, so c_str() handed out
    // earlier would dangle. Equal texts share one entry, so repeated detection does not add names
    // again.
    static std::vector<std::unique_ptr<std::string>> names;
    for (const auto& name : names) {
        if (*name == text) {
            return name->c_str();
        }
    }
    names.push_back(std::make_unique<std::string>(text));
    return names.back()->c_str();
}

// Puts the error at the head of the list, so the newest comes first. Record and text come from the
// malloc family because LIBMTP_Clear_Errorstack() releases them with free().
void pushError(FakeDevice* fake, const char* text)
{
    auto* error = static_cast<LIBMTP_error_t*>(std::calloc(1, sizeof(LIBMTP_error_t)));
    error->errornumber = LIBMTP_ERROR_GENERAL;
    error->error_text = strdup(text);
    error->next = fake->device.errorstack;
    fake->device.errorstack = error;
}

// The same path keeps its id across listings; a new one gets the next number, so the first path
// seen is 1 and the third is 3. Ids start at 1, which leaves 0 to be refused as invalid.
std::uint32_t objectId(FakeDevice* fake, const fs::path& path)
{
    for (std::size_t i = 0; i < fake->objects.size(); ++i) {
        if (fake->objects[i] == path) {
            return std::uint32_t(i + 1);
        }
    }
    fake->objects.push_back(path);
    return std::uint32_t(fake->objects.size());
}

LIBMTP_file_t* newEntry(std::uint32_t id, std::uint32_t parent, const std::string& name,
                        bool folder, std::uint64_t size)
{
    // Zeroed memory leaves next null, so a new entry is the end of its list until another is
    // linked behind it. The entry then belongs to the caller, who frees it with
    // LIBMTP_destroy_file_t().
    auto* file = static_cast<LIBMTP_file_t*>(std::calloc(1, sizeof(LIBMTP_file_t)));
    file->item_id = id;
    file->parent_id = parent;
    file->storage_id = StorageId;
    file->filename = strdup(name.c_str());
    file->filesize = size;
    // The same for every entry; the time of the file on disk is not looked at.
    file->modificationdate = 1700000000;
    file->filetype = folder ? LIBMTP_FILETYPE_FOLDER : LIBMTP_FILETYPE_UNKNOWN;
    return file;
}

} // namespace

extern "C" {

// One flag for the whole process; nothing sets it back.
static bool initialised = false;

void LIBMTP_Init(void)
{
    initialised = true;
}

// As libmtp: no file type is known before LIBMTP_Init.
char const* LIBMTP_Get_Filetype_Description(LIBMTP_filetype_t type)
{
    if (!initialised)
        return "Unknown filetype";
    return type == LIBMTP_FILETYPE_FOLDER ? "Folder" : "Undefined filetype";
}

// The level is ignored, but programs built against libmtp.h need the function to link.
void LIBMTP_Set_Debug(int) {}

// The caller frees the array with free(), but not the vendor and product names in it, which belong
// to keptName(). Both results are set before the first return, so an empty bus leaves null and 0
// behind.
LIBMTP_error_number_t LIBMTP_Detect_Raw_Devices(LIBMTP_raw_device_t** devices, int* count)
{
    const std::vector<fs::path> folders = pluggedFolders();
    *devices = nullptr;
    *count = 0;
    // An empty bus has an error code of its own and is not a success with a count of 0.
    if (folders.empty()) {
        return LIBMTP_ERROR_NO_DEVICE_ATTACHED;
    }
    auto* raw = static_cast<LIBMTP_raw_device_t*>(
        std::calloc(folders.size(), sizeof(LIBMTP_raw_device_t)));
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const auto conf = readConf(folders[i]);
        raw[i].device_entry.vendor = const_cast<char*>(keptName(conf.count("vendor") ? conf.at("vendor") : ""));
        raw[i].device_entry.product = const_cast<char*>(keptName(conf.count("product") ? conf.at("product") : ""));
        raw[i].device_entry.vendor_id = std::uint16_t(number(conf, "vendorId"));
        raw[i].device_entry.product_id = std::uint16_t(number(conf, "productId"));
        raw[i].bus_location = std::uint32_t(number(conf, "bus"));
        // Cut to 8 bits, so 263 would become 7. LIBMTP_Open_Raw_Device_Uncached() makes the same
        // cast before it compares; the two must stay alike or a detected device could not be found
        // again.
        raw[i].devnum = std::uint8_t(number(conf, "devnum"));
    }
    *devices = raw;
    *count = int(folders.size());
    return LIBMTP_ERROR_NONE;
}

// Finds the phone by bus and device number in a fresh look at the folders, so one unplugged since
// detection gives null. If two phones share both numbers, the first by folder name is opened.
LIBMTP_mtpdevice_t* LIBMTP_Open_Raw_Device_Uncached(LIBMTP_raw_device_t* raw)
{
    for (const fs::path& folder : pluggedFolders()) {
        const auto conf = readConf(folder);
        if (std::uint32_t(number(conf, "bus")) != raw->bus_location ||
            std::uint8_t(number(conf, "devnum")) != raw->devnum) {
            continue;
        }
        if (conf.count("open") && conf.at("open") == "fail") {
            // As libmtp says it when the interface is claimed by another program.
            std::fprintf(stderr, "LIBMTP PANIC: Unable to initialize device\n");
            return nullptr;
        }
        auto* fake = new FakeDevice();
        // Only the C record is cleared, as errorstack and storage must begin as null for the
        // functions that walk them. Clearing the whole FakeDevice would overwrite the path, map
        // and vector.
        std::memset(&fake->device, 0, sizeof fake->device);
        fake->folder = folder;
        // A copy from the moment of opening: later edits of device.conf show in an open device
        // only after it is opened again.
        fake->conf = conf;
        fake->device.object_bitsize = 32;
        return &fake->device;
    }
    return nullptr;
}

void LIBMTP_Clear_Errorstack(LIBMTP_mtpdevice_t* device)
{
    LIBMTP_error_t* error = device->errorstack;
    while (error) {
        // Read before the record is freed, since it is gone afterwards.
        LIBMTP_error_t* next = error->next;
        std::free(error->error_text);
        std::free(error);
        error = next;
    }
    // Without this, the next pushError() would link to freed memory.
    device->errorstack = nullptr;
}

LIBMTP_error_t* LIBMTP_Get_Errorstack(LIBMTP_mtpdevice_t* device)
{
    // The list still belongs to the device: it is valid until LIBMTP_Clear_Errorstack() or
    // LIBMTP_Release_Device(), and the caller must not free it.
    return device->errorstack;
}

// Prints the list but keeps it; clearing is a separate call.
void LIBMTP_Dump_Errorstack(LIBMTP_mtpdevice_t* device)
{
    for (LIBMTP_error_t* error = device->errorstack; error; error = error->next) {
        std::fprintf(stderr, "LIBMTP: %s\n", error->error_text ? error->error_text : "");
    }
}

// Leaves storage null, so it may be called again at once. Fields that were not filled in are null
// from calloc(), which free() accepts.
static void freeStorage(LIBMTP_mtpdevice_t* device)
{
    LIBMTP_devicestorage_t* storage = device->storage;
    while (storage) {
        LIBMTP_devicestorage_t* next = storage->next;
        std::free(storage->StorageDescription);
        std::free(storage->VolumeIdentifier);
        std::free(storage);
        storage = next;
    }
    device->storage = nullptr;
}

void LIBMTP_Release_Device(LIBMTP_mtpdevice_t* device)
{
    auto* fake = reinterpret_cast<FakeDevice*>(device);
    // The errors and the storage are plain C lists that the destructor knows nothing of, so they
    // must be freed while the device still exists.
    LIBMTP_Clear_Errorstack(device);
    freeStorage(device);
    delete fake;
}

// Gives a new string that the caller frees, or null when the key is left out. The four getters
// below work the same way with their own keys.
char* LIBMTP_Get_Manufacturername(LIBMTP_mtpdevice_t* device)
{
    return copy(reinterpret_cast<FakeDevice*>(device)->conf, "manufacturer");
}

char* LIBMTP_Get_Modelname(LIBMTP_mtpdevice_t* device)
{
    return copy(reinterpret_cast<FakeDevice*>(device)->conf, "model");
}

char* LIBMTP_Get_Serialnumber(LIBMTP_mtpdevice_t* device)
{
    return copy(reinterpret_cast<FakeDevice*>(device)->conf, "serial");
}

char* LIBMTP_Get_Deviceversion(LIBMTP_mtpdevice_t* device)
{
    return copy(reinterpret_cast<FakeDevice*>(device)->conf, "version");
}

char* LIBMTP_Get_Friendlyname(LIBMTP_mtpdevice_t* device)
{
    return copy(reinterpret_cast<FakeDevice*>(device)->conf, "friendlyName");
}

int LIBMTP_Get_Batterylevel(LIBMTP_mtpdevice_t* device, uint8_t* const maximum,
                            uint8_t* const current)
{
    const auto& conf = reinterpret_cast<FakeDevice*>(device)->conf;
    const auto found = conf.find("battery");
    unsigned most = 0;
    unsigned now = 0;
    // Both numbers are needed: "100 64" gives maximum 100 and level 64, but "100" alone is
    // reported as not supported, and the caller's variables stay as they were.
    if (found == conf.end() || std::sscanf(found->second.c_str(), "%u %u", &most, &now) != 2) {
        pushError(reinterpret_cast<FakeDevice*>(device), "battery level not supported");
        return -1;
    }
    *maximum = std::uint8_t(most);
    *current = std::uint8_t(now);
    return 0;
}

int LIBMTP_Get_Storage(LIBMTP_mtpdevice_t* device, int const)
{
    auto* fake = reinterpret_cast<FakeDevice*>(device);
    // Every call builds the record anew, so pointers into device->storage from an earlier call are
    // no longer valid.
    freeStorage(device);
    if (fake->conf.count("storage") && fake->conf.at("storage") == "none") {
        // Storage is null here, and the 1 tells this case from the 0 of a filled record.
        return 1;
    }
    auto* storage =
        static_cast<LIBMTP_devicestorage_t*>(std::calloc(1, sizeof(LIBMTP_devicestorage_t)));
    storage->id = StorageId;
    storage->MaxCapacity = number(fake->conf, "capacity");
    storage->FreeSpaceInBytes = number(fake->conf, "free");
    storage->StorageDescription = copy(fake->conf, "description");
    device->storage = storage;
    return 0;
}

// Lists one level, without going into subfolders. Null stands for an empty folder as well as for
// an unknown storage or parent.
LIBMTP_file_t* LIBMTP_Get_Files_And_Folders(LIBMTP_mtpdevice_t* device, uint32_t const storage,
                                            uint32_t const parent)
{
    auto* fake = reinterpret_cast<FakeDevice*>(device);
    if (storage != StorageId) {
        return nullptr;
    }
    fs::path folder = fake->folder / "fs";
    if (parent != LIBMTP_FILES_AND_FOLDERS_ROOT) {
        // A folder's id exists only once its own parent has been listed, so a caller has to work
        // its way down from the root.
        if (parent == 0 || parent > fake->objects.size()) {
            return nullptr;
        }
        folder = fake->objects[parent - 1];
    }
    LIBMTP_file_t* first = nullptr;
    // Points at the link to fill next: first itself, then the next field of the last entry. This
    // keeps the order and needs no special case for the first entry.
    LIBMTP_file_t** next = &first;
    std::error_code error;
    std::vector<fs::path> entries;
    // With the error code, a folder that has disappeared gives no entries instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        entries.push_back(entry.path());
    }
    // Sorted before objectId() is called, so new paths get their numbers in a repeatable order.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& path : entries) {
        const bool isFolder = fs::is_directory(path, error);
        *next = newEntry(objectId(fake, path), parent, path.filename().string(), isFolder,
                         isFolder ? 0 : fs::file_size(path, error));
        next = &(*next)->next;
    }
    if (fake->conf.count("folder") && fake->conf.at("folder") == "huge") {
        // These ids run from 0x7f000000 to 0x7f01116f, far above the ones objectId() counts up
        // from 1, and have no path in objects: asking for such a file or folder fails.
        for (int i = 0; i < 70000; ++i) {
            *next = newEntry(0x7f000000u + std::uint32_t(i), parent,
                             "filler" + std::to_string(i), false, 1);
            next = &(*next)->next;
        }
    }
    return first;
}

// Frees this entry alone. Whoever walks a list must read next before the call.
void LIBMTP_destroy_file_t(LIBMTP_file_t* file)
{
    if (file) {
        std::free(file->filename);
        std::free(file);
    }
}

// Hands the file to put in blocks of at most 65536 bytes and reports progress after them. Returns
// 0 when everything is delivered; each -1 comes with an error on the device's stack. An empty file
// succeeds without a call to put.
int LIBMTP_Get_File_To_Handler(LIBMTP_mtpdevice_t* device, uint32_t const id,
                               MTPDataPutFunc put, void* priv,
                               LIBMTP_progressfunc_t const callback, void const* const data)
{
    auto* fake = reinterpret_cast<FakeDevice*>(device);
    if (id == 0 || id > fake->objects.size()) {
        pushError(fake, "LIBMTP_Get_File_To_Handler(): Could not get object info.");
        return -1;
    }
    const std::string mode = fake->conf.count("read") ? fake->conf.at("read") : "";
    if (mode == "fail") {
        pushError(fake, "PTP Layer error 02ff: LIBMTP_Get_File_To_Handler(): Could not get file "
                        "from device.");
        return -1;
    }
    std::ifstream file(fake->objects[id - 1], std::ios::binary);
    std::vector<unsigned char> content((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
    // The largest value stands for "never", as no file reaches it.
    std::size_t goneAt = std::size_t(-1);
    if (mode.rfind("gone ", 0) == 0) {
        // Skips the five characters of "gone ", so "gone 1000" gives 1000.
        goneAt = std::strtoul(mode.c_str() + 5, nullptr, 10);
    }
    const std::uint64_t total = content.size();
    std::size_t sent = 0;
    while (sent < content.size()) {
        std::size_t block = std::min<std::size_t>(65536, content.size() - sent);
        // With "gone 100000" and a file of 150000 bytes, the first block is 65536, and the second
        // is cut to 34464 so that exactly 100000 bytes arrive. With "gone 0" the block is empty
        // and put is not called.
        if (sent + block > goneAt) {
            block = goneAt - sent;
        }
        std::uint32_t taken = 0;
        // Any answer but OK ends the transfer, including a cancel by the receiver; blocks handed
        // over before that are not taken back.
        if (block > 0 && put(nullptr, priv, std::uint32_t(block), content.data() + sent, &taken) !=
                             LIBMTP_HANDLER_RETURN_OK) {
            pushError(fake, "LIBMTP_Get_File_To_Handler(): Could not get file from device.");
            return -1;
        }
        sent += block;
        // Comes before the progress call, so the last bytes before the loss are not reported. A
        // limit equal to the file's size still fails, though all the data arrived; a larger one
        // has no effect.
        if (sent >= goneAt) {
            // Unplugged: the folder is put aside, so the bus no longer lists it.
            std::error_code error;
            // A folder "pixel" becomes ".pixel.gone", which pluggedFolders() passes over because
            // of the dot. The open device keeps the old path, so its later listings come back
            // empty; renaming the folder back plugs the phone in again.
            fs::rename(fake->folder, fake->folder.parent_path() /
                                         ("." + fake->folder.filename().string() + ".gone"),
                       error);
            pushError(fake, "PTP_ERROR_IO: failed to read in bulk mode (LIBUSB_ERROR_NO_DEVICE)");
            return -1;
        }
        // sent already includes the block just delivered. A result other than 0 cancels, even
        // after the last block.
        if (callback && callback(sent, total, data) != 0) {
            pushError(fake, "LIBMTP_Get_File_To_Handler(): Cancelled transfer.");
            return -1;
        }
    }
    return 0;
}

} // extern "C"
