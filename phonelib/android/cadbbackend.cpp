/*
 * Serves the phones an adb server knows: it lists them, reads files from the companion's folder
 * and installs packages. The tracker calls trackerChanged(), which stores the list and notifies
 * m_events; readPhones() then builds records and replaces m_phones. File and install calls look
 * their phone up there, so they reach only what the last readPhones() listed. m_mutex guards
 * m_phones, the tracked list and its news flag. m_first, m_passing and m_nextDeviceId are used
 * without it, so start() and readPhones() must not overlap.
 */
#include "phonelib/android/cadbbackend.h"

#include "phonelib/android/adbfacts.h"
#include "phonelib/android/cadbbattery.h"
#include "phonelib/android/cadbproperties.h"
#include "phonelib/android/cadbstorage.h"
#include "phonelib/androidphone/androidpaths.h"
#include "phonelib/androidphone/androidphonelog.h"

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/providerresults.h"

#include "platform/native/nativetext.h"

#include <cstdio>
#include <cstdlib>

namespace {

using Lock = std::lock_guard<std::mutex>;

// Where the phone's shared storage is, for every user of the phone that adb's shell runs as.
constexpr char SharedStorage[] = "/sdcard/";
// The largest file read, as every provider library.
constexpr std::size_t MaxFileSize = 64 * 1024 * 1024;
// Answers of getprop, settings, dumpsys battery and df: a real phone gives a few dozen KiB.
constexpr std::size_t MaxAnswerSize = 1024 * 1024;
// How long a phone may be offline or connecting while it connects, before it is listed so.
constexpr auto PassingTime = std::chrono::milliseconds(2000);
// The tracker tells the list again a little later, for a phone that stays in such a state.
constexpr int SettleMs = 2100;
// The share of an installation's progress the push takes; "pm install" gives no progress.
constexpr int PushShare = 90;

std::u16string utf16(const std::string& text)
{
    return Platform::fromUtf8(text);
}

void debug(const std::string& text)
{
    std::fprintf(stderr, "diagnova phone library: adb: %s\n", text.c_str());
}

int settingInt(const char* name, int fallback, int minimum, int maximum)
{
    const char* text = std::getenv(name);
    if (!text || !*text) {
        return fallback;
    }
    // Text without a leading number reads as 0 and so ends at the minimum. For the silence limit,
    // 50 gives 100, 500000 gives 120000, and an unset variable gives 10000.
    const long value = std::strtol(text, nullptr, 10);
    return value < minimum ? minimum : value > maximum ? maximum : int(value);
}

// The model as the server's long list names it: blanks are underscores there.
std::u16string listedModel(const CAdbDevice& device)
{
    // "Some_Phone_5" becomes "Some Phone 5"; an underscore that belongs to the name turns into a
    // blank too, as the list does not tell them apart.
    std::string model = device.model;
    for (char& c : model) {
        if (c == '_') {
            c = ' ';
        }
    }
    return utf16(model);
}

// The server's name for a phone as a serial number the program can put into a phone path:
// network phones are "HOST:PORT".
std::u16string pathSafe(const std::string& serial)
{
    std::u16string safe = Platform::fromUtf8(serial);
    // "HOST:PORT" becomes "HOST_PORT". The result serves for records and paths only; calls to the
    // server need the unchanged device.serial.
    for (char16_t& c : safe) {
        if (c == u':' || c == u'\\' || c == u'/' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|') {
            c = u'_';
        }
    }
    return safe;
}

// The phone path of \a inside, a path within the companion's folder.
std::string companionPath(const std::string& inside)
{
    return std::string(SharedStorage) + AndroidPaths::CompanionFolder + "/" + inside;
}

// Seconds since 1970 as 100 ns steps since 1601.
std::uint64_t fileTime(std::uint32_t seconds)
{
    // 11644473600 is the number of seconds from 1601 to 1970, so 1 gives 116444736010000000. Zero
    // stays 0 instead of becoming the date 1970. The sum is made in 64 bits, where the largest
    // 32-bit time still fits.
    return seconds ? (std::uint64_t(seconds) + 11644473600ull) * 10000000ull : 0;
}

} // namespace

CAdbBackend::CAdbBackend() = default;

CAdbBackend::~CAdbBackend()
{
    stop();
}

CAdbClient CAdbBackend::client() const
{
    // Each caller gets a client of its own, made from the current server and silence limit, so
    // both must be set by start() before this is used.
    CAdbClient client(m_server);
    client.setSilenceLimit(m_silenceMs);
    return client;
}

void CAdbBackend::start(CPhoneEvents& events)
{
    m_events = &events;
    const char* program = std::getenv("DIAGNOVA_ADB");
    const CAdbServer environment = CAdbServer::fromEnvironment();
    m_server = CAdbServer(environment, program ? std::string(program) : std::string("adb"));
    m_silenceMs = settingInt("DIAGNOVA_ADB_SILENCE_MS", 10000, 100, 120000);
    // Makes the next readPhones() ask the server even without a refresh or news from the tracker.
    m_first = true;
    {
        Lock lock(m_mutex);
        m_trackedDevices.clear();
        m_trackerNews = false;
        m_phones.clear();
    }
    m_passing.clear();
    // Created after the lists are cleared and m_events is set, because its callback uses both and
    // may come as soon as the tracker runs.
    m_tracker = std::make_unique<CAdbDeviceTracker>(
        m_server, [this](const std::vector<CAdbDevice>& devices, const CAdbStatus& status) {
            trackerChanged(devices, status);
        });
    m_tracker->setSettleTime(SettleMs);
    // Not fatal: readPhones() with refresh still asks the server, only the notices are missing.
    if (!m_tracker->start()) {
        debug("cannot follow the phone list: no plug and unplug notices");
    }
}

void CAdbBackend::stop()
{
    // The tracker goes first, while m_events is still set, and before the lock is taken, since
    // trackerChanged() locks m_mutex itself.
    m_tracker.reset();
    Lock lock(m_mutex);
    m_phones.clear();
    m_trackedDevices.clear();
    m_events = nullptr;
}

void CAdbBackend::trackerChanged(const std::vector<CAdbDevice>& devices, const CAdbStatus& status)
{
    if (!status) {
        debug("phone list: " + status.toString());
    }
    {
        // The lock ends with this block, before the listener is told. A listener that calls
        // media() or readPhones() straight from the notice would otherwise block on the same
        // mutex.
        Lock lock(m_mutex);
        m_trackedDevices = devices;
        m_trackerNews = true;
    }
    // Between start() and the tracker's end in stop(), m_events stays set.
    m_events->phonesChanged();
}

bool CAdbBackend::readPhones(bool refresh, std::vector<CPhoneRecord>& phones)
{
    std::vector<CAdbDevice> devices;
    if (m_first || refresh) {
        // A fresh look asks the server itself, starting it when none runs.
        const CAdbStatus status = client().devices(devices);
        // An unavailable server is not logged. After any failure the work goes on with whatever
        // devices holds, so the call still returns true and replaces the phone list.
        if (!status && status.code() != CAdbStatus::ServerUnavailable) {
            debug("phone list: " + status.toString());
        }
        Lock lock(m_mutex);
        m_trackerNews = false;
    } else {
        {
            Lock lock(m_mutex);
            if (!m_trackerNews) {
                // No news: phones is left untouched, and no phone or server is asked.
                return false;
            }
            devices = m_trackedDevices;
            m_trackerNews = false;
        }
        // The tracker says when; the long list says what: the states the tracker does not
        // follow (offline to unauthorized), and the models.
        // A server that went is not started again here.
        CAdbClient listing{CAdbServer(m_server, std::string())};
        listing.setSilenceLimit(m_silenceMs);
        std::vector<CAdbDevice> current;
        // If the long list cannot be had, the one the tracker delivered is used.
        if (listing.devices(current)) {
            devices.swap(current);
        }
    }
    // Phones found passing at the start are not just being plugged in: listed at once.
    const auto now = std::chrono::steady_clock::now();
    std::vector<CAdbDevice> listed;
    std::map<std::string, std::pair<std::string, std::chrono::steady_clock::time_point>> passing;
    for (const CAdbDevice& device : devices) {
        if (device.state == CAdbDevice::Offline || device.state == CAdbDevice::Connecting) {
            if (m_first) {
                // Dated back by the full PassingTime, so isPassing() finds the time already over
                // and the phone is listed.
                m_passing[device.serial] = {device.stateText, now - PassingTime};
            }
            const bool young = isPassing(device, now);
            // Only phones still offline or connecting are carried over. After the swap below the
            // others are forgotten, so a phone that falls into such a state later gets its full
            // time again.
            passing[device.serial] = m_passing[device.serial];
            if (young) {
                continue;
            }
        }
        listed.push_back(device);
    }
    m_passing.swap(passing);
    m_first = false;

    // Runs without the lock, because it may question phones over adb; until the swap at the end,
    // the other calls keep seeing the previous list.
    std::vector<Phone> next = phonesOf(listed);
    phones.clear();
    for (const Phone& phone : next) {
        phones.push_back(phone.record);
    }
    Lock lock(m_mutex);
    m_phones.swap(next);
    return true;
}

bool CAdbBackend::isPassing(const CAdbDevice& device, std::chrono::steady_clock::time_point now)
{
    auto& seen = m_passing[device.serial];
    // A change of state, say from offline to connecting, starts the time anew, and so does a
    // serial not seen before, whose stored text is empty.
    if (seen.first != device.stateText) {
        seen = {device.stateText, now};
    }
    // At exactly 2000 ms the phone no longer counts as passing. SettleMs is 100 ms longer, so the
    // tracker's second notice finds the time over.
    return now - seen.second < PassingTime;
}

std::vector<CAdbBackend::Phone> CAdbBackend::phonesOf(const std::vector<CAdbDevice>& devices)
{
    std::vector<Phone> known;
    {
        Lock lock(m_mutex);
        // A copy, so that the lock is not held while readFacts() waits for phones.
        known = m_phones;
    }
    std::vector<Phone> next;
    for (const CAdbDevice& device : devices) {
        Phone phone;
        bool found = false;
        for (const Phone& old : known) {
            if (old.device.serial == device.serial) {
                // The device ID stays while the phone remains listed, even when its state changes.
                // A phone missing from one list is unknown in the next and gets a new ID, so
                // addresses with the old one no longer match in findPhone().
                phone.deviceId = old.deviceId;
                // What the phone said stays true while its state does.
                if (old.device.stateText == device.stateText && old.factsRead) {
                    phone = old;
                }
                found = true;
                break;
            }
        }
        // Set after the copy from old, which would otherwise bring back the earlier listing.
        phone.device = device;
        if (!found) {
            phone.deviceId = m_nextDeviceId;
            // Counts up to 0x00FFFFFF and then starts again at 1, so this step never yields 0.
            m_nextDeviceId = m_nextDeviceId % 0x00FFFFFFu + 1;
        }
        if (!phone.factsRead) {
            readFacts(phone);
        }
        // next holds just the phones before this one. Of two entries with the same serial number,
        // the first therefore keeps it and the later one takes the server's name.
        makeRecord(phone, next);
        next.push_back(std::move(phone));
    }
    return next;
}

void CAdbBackend::readFacts(Phone& phone)
{
    CAndroidFacts facts;
    facts.connection = u"USB debugging (adb)";
    facts.status = AdbFacts::statusOf(phone.device.state);
    facts.model = listedModel(phone.device);
    // A phone that is not usable has nothing more to tell, so its facts count as read. For a
    // usable one this becomes true only when getprop succeeds; until then each new list asks
    // again.
    phone.factsRead = facts.status != AndroidStatus::Usable;
    if (facts.status == AndroidStatus::Usable) {
        const CAdbClient adb = client();
        std::string output;
        CAdbStatus status = adb.shell(phone.device.serial, "getprop", output, MaxAnswerSize);
        CAdbProperties properties;
        std::string error;
        if (status && properties.parse(output, error)) {
            // Replaces the model from the server's list with the phone's own; the listed one
            // remains when getprop fails.
            AdbFacts::addProperties(properties, facts);
            phone.factsRead = true;
        } else {
            debug(phone.device.serial + ": getprop: " + (status ? error : status.toString()));
        }
        // Asked separately and allowed to fail: without a name, makeRecord() shows the model or
        // "Android phone".
        status = adb.shell(phone.device.serial, "settings get global device_name", output, 4096);
        if (status) {
            facts.name = AdbFacts::deviceName(output);
        }
    }
    phone.facts = std::move(facts);
}

void CAdbBackend::makeRecord(Phone& phone, const std::vector<Phone>& others)
{
    const CAndroidFacts& facts = phone.facts;
    CPhoneRecord& record = phone.record;
    record = CPhoneRecord();
    // The phone's own serial number where it gave one and no other phone has it; the server's
    // name for it otherwise (on USB that is the same number; over the network its colon
    // becomes an underscore, since the program names the log after the serial number).
    std::u16string serial = facts.serialNumber;
    // Compared with the finished records, since those hold the serial numbers by which findPhone()
    // tells phones apart.
    for (const Phone& other : others) {
        if (other.record.serialNumber == serial) {
            serial.clear();
        }
    }
    record.serialNumber = serial.empty() ? pathSafe(phone.device.serial) : serial;
    record.manufacturer = facts.manufacturer;
    record.model = facts.model;
    record.friendlyName = !facts.name.empty()    ? facts.name
                          : !facts.model.empty() ? facts.model
                                                 : std::u16string(u"Android phone");
    record.hasDescription = true;
    if (facts.status == AndroidStatus::Usable) {
        record.description = facts.manufacturer.empty() ? facts.model
                                                        : facts.manufacturer + u" " + facts.model;
        if (!facts.androidVersion.empty()) {
            record.softwareVersion = u"Android " + facts.androidVersion;
        }
    } else {
        // For a phone that cannot be used, the description carries the advice for the user instead
        // of maker and model.
        record.description = AndroidStatus::advice(facts.status);
    }
    // Every phone is entered under the USB medium, network phones included, which matches the
    // single medium that media() reports.
    record.connections.push_back({MwMediaUsb, phone.deviceId});
}

std::vector<CPhoneMedium> CAdbBackend::media()
{
    Lock lock(m_mutex);
    if (m_phones.empty()) {
        return {};
    }
    return {{MwMediaTypeUsb, MwMediaStateActive, u"USB (Android Debug Bridge)"}};
}

bool CAdbBackend::findPhone(const CPhoneAddress& address, Phone& phone)
{
    Lock lock(m_mutex);
    for (const Phone& candidate : m_phones) {
        // Both must match: the serial number alone would also accept an address from before the
        // phone was unplugged and listed again.
        if (candidate.record.serialNumber == address.serialNumber &&
            candidate.deviceId == address.deviceId) {
            // A copy, so the caller can work through a long transfer without the lock while
            // readPhones() replaces the list.
            phone = candidate;
            return true;
        }
    }
    return false;
}

std::int32_t CAdbBackend::checkFolder(const CPhoneAddress& address, const std::u16string& folder,
                                      const std::u16string& currentFolder,
                                      std::u16string& normalFolder)
{
    Phone phone;
    if (!findPhone(address, phone)) {
        return ProviderErrorNotConnected;
    }
    std::string inside;
    if (const std::int32_t result =
            AndroidPaths::checkFolder(folder, currentFolder, normalFolder, inside)) {
        return result;
    }
    // Accepted without asking the phone, and before its status is checked, so this also succeeds
    // for a phone that is not usable.
    if (inside.empty()) {
        return 0;
    }
    if (phone.facts.status != AndroidStatus::Usable) {
        return ProviderErrorNotUsable;
    }
    CAdbSync::FileInfo info;
    const CAdbStatus status = client().stat(phone.device.serial, companionPath(inside), info);
    if (!status) {
        return resultOf(status);
    }
    // Compares the file type bits with those of a directory. A plain file with mode 0100644 leaves
    // 0100000 and is reported as not found.
    return (info.mode & 0170000u) == 0040000u ? 0 : ProviderErrorNotFound;
}

std::int32_t CAdbBackend::resultOf(const CAdbStatus& status)
{
    switch (status.code()) {
    case CAdbStatus::Ok:
        return 0;
    case CAdbStatus::FileNotFound:
    // Shares the code for a missing file, which covers a package missing on the PC as well.
    case CAdbStatus::LocalFileError:
        return ProviderErrorNotFound;
    case CAdbStatus::TooLarge:
        return ProviderErrorTooLarge;
    case CAdbStatus::Cancelled:
        return ProviderErrorCancelled;
    case CAdbStatus::Timeout:
        return ProviderErrorTimedOut;
    case CAdbStatus::Unauthorized:
        return ProviderErrorNotUsable;
    case CAdbStatus::BadAnswer:
        return ProviderErrorIo;
    case CAdbStatus::Refused:
    case CAdbStatus::InstallFailed:
        return ProviderErrorRefused;
    case CAdbStatus::ServerUnavailable:
    case CAdbStatus::ConnectionLost:
    case CAdbStatus::DeviceNotFound:
    case CAdbStatus::Offline:
        return ProviderErrorNotConnected;
    }
    // Reached only for a code that the switch does not list.
    return ProviderErrorIo;
}

std::vector<std::uint8_t> CAdbBackend::writtenLog(const Phone& phone)
{
    // Works on a copy, so battery and storage rows do not pile up in the phone's kept facts from
    // one log to the next.
    CAndroidFacts facts = phone.facts;
    if (facts.serialNumber.empty()) {
        facts.serialNumber = phone.record.serialNumber;
    }
    if (facts.status != AndroidStatus::Usable) {
        return AndroidPhoneLog::write(facts, AndroidPhoneLog::PhoneNotUsable);
    }
    // Asked when the log is written, so that it tells the battery of now.
    const CAdbClient adb = client();
    std::string output;
    std::string error;
    CAdbBattery battery;
    // Each answer is optional: if the command or the parsing fails, that part is left out and the
    // log is still written.
    if (adb.shell(phone.device.serial, "dumpsys battery", output, MaxAnswerSize) &&
        battery.parse(output, error)) {
        AdbFacts::addBattery(battery, facts);
    }
    CAdbStorage storage;
    if (adb.shell(phone.device.serial, "df -k /data", output, MaxAnswerSize) &&
        storage.parse(output, error)) {
        AdbFacts::addStorage(storage, facts);
    }
    return AndroidPhoneLog::write(facts, AndroidPhoneLog::NoCompanionLog);
}

std::int32_t CAdbBackend::readFile(const CPhoneAddress& address, const std::u16string& devicePath,
                                   const std::u16string& currentFolder, CPhoneFile& file,
                                   const Progress& progress)
{
    Phone phone;
    if (!findPhone(address, phone)) {
        return ProviderErrorNotConnected;
    }
    std::string name;
    if (const std::int32_t result = AndroidPaths::companionFile(devicePath, currentFolder, name)) {
        return result;
    }
    // The log is named after the record's serial number, not the server's name for the phone. It
    // is the one file that can be delivered without existing on the phone.
    const bool isLog = name == AndroidPaths::logName(phone.record.serialNumber);
    if (!progress(0)) {
        return ProviderErrorCancelled;
    }
    if (phone.facts.status != AndroidStatus::Usable) {
        if (!isLog) {
            return ProviderErrorNotUsable;
        }
        // The written log states why the phone cannot be used, so reading it succeeds where other
        // files give ProviderErrorNotUsable.
        file.data = writtenLog(phone);
        file.name = Platform::fromUtf8(name.substr(name.find_last_of('/') + 1));
        return progress(100) ? 0 : ProviderErrorCancelled;
    }

    std::atomic<bool> cancel{false};
    int reported = 0;
    CAdbSync::FileInfo info;
    const std::string path = companionPath(name);
    const CAdbStatus status = client().pull(
        phone.device.serial, path, MaxFileSize, file.data,
        [&](std::uint64_t done, std::uint64_t total) {
            // 16 of 64 MiB gives 25. Only rising values below 100 are passed on; 100 is kept for
            // the end, after the data and name are in place.
            const int percent = total ? int(done * 100 / total) : 100;
            if (percent > reported && percent < 100) {
                reported = percent;
                if (!progress(percent)) {
                    // Only asks the transfer to stop; the result then comes from the status that
                    // pull() returns.
                    cancel.store(true);
                }
            }
        },
        &cancel, &info);
    // A usable phone without a companion log gets one written from its facts, with battery and
    // storage asked now. Other missing files remain an error.
    if (status.code() == CAdbStatus::FileNotFound && isLog) {
        file.data = writtenLog(phone);
    } else if (!status) {
        debug(phone.device.serial + ": pull " + path + ": " + status.toString());
        // Drops what had arrived before the failure, so the caller never gets part of a file.
        file.data.clear();
        return resultOf(status);
    }
    // "logs/a.txt" gives "a.txt". Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    file.name = Platform::fromUtf8(name.substr(name.find_last_of('/') + 1));
    file.modified = fileTime(info.modified);
    return progress(100) ? 0 : ProviderErrorCancelled;
}

std::int32_t CAdbBackend::install(const CPhoneAddress& address,
                                  const std::filesystem::path& package, const std::u16string&,
                                  const std::u16string& targetFolder, const std::u16string&,
                                  const Progress& progress)
{
    Phone phone;
    if (!findPhone(address, phone)) {
        return ProviderErrorNotConnected;
    }
    // The package manager decides where an application goes.
    if (!targetFolder.empty()) {
        return ProviderErrorNotSupported;
    }
    if (phone.facts.status != AndroidStatus::Usable) {
        return ProviderErrorNotUsable;
    }
    if (!progress(0)) {
        return ProviderErrorCancelled;
    }
    std::atomic<bool> cancel{false};
    int reported = 0;
    const CAdbStatus status = client().install(
        phone.device.serial, package.string(),
        [&](std::uint64_t done, std::uint64_t total) {
            // The push fills 0 to 90: half the package sent gives 45. The value then rests at 90
            // until the phone has finished installing, and 100 follows only on success.
            const int percent = total ? int(done * PushShare / total) : PushShare;
            if (percent > reported) {
                reported = percent;
                if (!progress(percent)) {
                    cancel.store(true);
                }
            }
        },
        &cancel);
    // A stop asked for through cancel arrives here too, as a status that resultOf() turns into
    // ProviderErrorCancelled.
    if (!status) {
        debug(phone.device.serial + ": install " + package.string() + ": " + status.toString());
        return resultOf(status);
    }
    return progress(100) ? 0 : ProviderErrorCancelled;
}
