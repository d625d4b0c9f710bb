/*
 * Keeps a list of the MTP phones on the bus and answers requests about them from that list or from
 * a short-lived session. readPhones() detects the devices, opens the new or doubtful ones, and
 * publishes the result in m_phones; the other methods copy a phone out with findPhone() and work
 * on the copy. The monitor's callback only sets m_changed and tells the listener, so the looking
 * happens in the next readPhones(). The libmtp mutex and m_mutex are taken one after the other,
 * not nested, which rules out a deadlock between them.
 */
#include "phonelib/mtp/cmtpbackend.h"

#include "phonelib/androidphone/androidpaths.h"
#include "phonelib/androidphone/androidphonelog.h"
#include "phonelib/mtp/cmtpsession.h"
#include "phonelib/mtp/mtpaccess.h"

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/providerresults.h"

#include "platform/native/nativetext.h"

#include <cstdio>

namespace {

using Lock = std::lock_guard<std::mutex>;

// The whole file is held in memory, so its size is bounded: 67108864 bytes still pass, one more
// gives ProviderErrorTooLarge.
constexpr std::size_t MaxFileSize = 64 * 1024 * 1024;

void debug(const std::string& text)
{
    std::fprintf(stderr, "diagnova phone library: mtp: %s\n", text.c_str());
}

std::string deviceName(const LIBMTP_raw_device_t& raw)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04x:%04x on bus %u device %u",
                  unsigned(raw.device_entry.vendor_id), unsigned(raw.device_entry.product_id),
                  unsigned(raw.bus_location), unsigned(raw.devnum));
    return text;
}

// A phone that cannot be opened tells no serial number: it is named after its place on the bus.
std::u16string placeSerial(const LIBMTP_raw_device_t& raw)
{
    char text[48];
    std::snprintf(text, sizeof text, "MTP-%04x-%04x-%u-%u", unsigned(raw.device_entry.vendor_id),
                  unsigned(raw.device_entry.product_id), unsigned(raw.bus_location),
                  unsigned(raw.devnum));
    return Platform::fromUtf8(text);
}

// The serial number becomes part of the log's file name, so characters a Windows path gives a
// meaning to are refused, as are spaces, control characters and more than 64 units. makeRecord()
// then uses the phone's place on the bus instead.
bool isUsableSerial(const std::u16string& serial)
{
    if (serial.empty() || serial.size() > 64) {
        return false;
    }
    for (const char16_t c : serial) {
        if (c <= u' ' || c == 0x7f || c == u':' || c == u'\\' || c == u'/' || c == u'*' ||
            c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|') {
            return false;
        }
    }
    return true;
}

// The folders of the companion's, from the top of a storage.
std::vector<std::string> companionFolders()
{
    return AndroidPaths::parts(AndroidPaths::CompanionFolder);
}

// From seconds since 1970 to 100-nanosecond ticks since 1601: second 1 becomes 11644473601 *
// 10000000 = 116444736010000000. Zero or a negative time means not known and stays 0.
std::uint64_t fileTime(std::int64_t seconds)
{
    return seconds > 0 ? (std::uint64_t(seconds) + 11644473600ull) * 10000000ull : 0;
}

} // namespace

CMtpBackend::CMtpBackend() = default;

CMtpBackend::~CMtpBackend()
{
    stop();
}

// m_events must be set before the monitor starts, because the callback uses it. The callback
// raises m_changed before it calls phonesChanged(), so that a readPhones() made in answer finds
// the flag set. If the monitor does not start, the backend still works at a refresh.
void CMtpBackend::start(CPhoneEvents& events)
{
    m_events = &events;
    m_changed.store(true);
    m_monitor = std::make_unique<CUdevMonitor>([this] {
        m_changed.store(true);
        m_events->phonesChanged();
    });
    if (!m_monitor->start()) {
        debug("no udev monitor: phones plugged in later show at a refresh only");
    }
}

// The monitor goes first, since its callback uses m_events, which is cleared below. A second call,
// such as the destructor's after an explicit stop(), finds nothing left to do.
void CMtpBackend::stop()
{
    m_monitor.reset();
    Lock lock(m_mutex);
    m_phones.clear();
    m_events = nullptr;
}

// Bus and device number give the place, vendor and product the kind of device. All four must
// agree, so a different model that got the same place does not pass for the old phone.
bool CMtpBackend::sameDevice(const LIBMTP_raw_device_t& a, const LIBMTP_raw_device_t& b)
{
    return a.bus_location == b.bus_location && a.devnum == b.devnum &&
           a.device_entry.vendor_id == b.device_entry.vendor_id &&
           a.device_entry.product_id == b.device_entry.product_id;
}

// Opens the phone just long enough to read its facts; the session's destructor lets it go on
// return. The caller must hold CMtpSession::mutex(). A phone that cannot be opened is returned as
// well, with the reason as its status and the maker from libmtp's device entry if there is one.
CMtpBackend::Phone CMtpBackend::look(const LIBMTP_raw_device_t& raw)
{
    Phone phone;
    phone.raw = raw;
    CAndroidFacts& facts = phone.facts;
    facts.connection = u"MTP";
    facts.canInstall = false;
    CMtpSession session(raw);
    if (!session.isOpen()) {
        facts.status = MtpAccess::openFailure(raw.bus_location, raw.devnum);
        if (raw.device_entry.vendor) {
            facts.manufacturer = Platform::fromUtf8(raw.device_entry.vendor);
        }
        debug(deviceName(raw) + ": cannot be opened");
        return phone;
    }
    session.readFacts(facts);
    // A phone that opens but shares no storage has no files to read. As its status is not Usable,
    // the next readPhones() that looks at the bus opens it again.
    if (facts.storages.empty()) {
        facts.status = AndroidStatus::NoStorage;
    }
    return phone;
}

// Returns false, with phones untouched, when nothing changed and no refresh is asked. With refresh
// true the exchange is skipped, so a pending change stays marked for the next plain call.
bool CMtpBackend::readPhones(bool refresh, std::vector<CPhoneRecord>& phones)
{
    if (!refresh && !m_changed.exchange(false)) {
        return false;
    }
    // Works on a copy, so that m_mutex is free during the slow libmtp calls and media() or
    // findPhone() need not wait for them. The pointer old below points into this copy, which stays
    // unchanged for the whole loop.
    std::vector<Phone> known;
    {
        Lock lock(m_mutex);
        known = m_phones;
    }
    std::vector<Phone> next;
    {
        std::lock_guard<std::mutex> mtp(CMtpSession::mutex());
        std::vector<LIBMTP_raw_device_t> devices;
        std::string error;
        if (!CMtpSession::detect(devices, error)) {
            debug(error);
        }
        for (const LIBMTP_raw_device_t& raw : devices) {
            const Phone* old = nullptr;
            for (const Phone& candidate : known) {
                if (sameDevice(candidate.raw, raw)) {
                    old = &candidate;
                }
            }
            // A phone already known is opened again only at a refresh, or when it could not
            // be used (it may be free now).
            Phone phone = old && !refresh && old->facts.status == AndroidStatus::Usable ? *old
                                                                                        : look(raw);
            // A phone still in its place keeps its id even when it was opened again, so addresses
            // handed out earlier stay valid. New ids run from 1 to 0x00FFFFFF and then start at 1
            // again; 0 is not given out.
            if (old) {
                phone.deviceId = old->deviceId;
            } else {
                phone.deviceId = m_nextDeviceId;
                m_nextDeviceId = m_nextDeviceId % 0x00FFFFFFu + 1;
            }
            // The id must be set by now, as it goes into the record. The phone joins next only
            // afterwards, so it is not compared with itself.
            makeRecord(phone, next);
            next.push_back(std::move(phone));
        }
    }
    phones.clear();
    for (const Phone& phone : next) {
        phones.push_back(phone.record);
    }
    Lock lock(m_mutex);
    m_phones.swap(next);
    return true;
}

void CMtpBackend::makeRecord(Phone& phone, const std::vector<Phone>& others)
{
    const CAndroidFacts& facts = phone.facts;
    CPhoneRecord& record = phone.record;
    record = CPhoneRecord();
    std::u16string serial = isUsableSerial(facts.serialNumber) ? facts.serialNumber
                                                               : placeSerial(phone.raw);
    // Of two phones with the same serial number the later one is named after its place, so that
    // both can be told apart in the list.
    for (const Phone& other : others) {
        if (other.record.serialNumber == serial) {
            serial = placeSerial(phone.raw);
        }
    }
    record.serialNumber = serial;
    record.manufacturer = facts.manufacturer;
    record.model = facts.model;
    record.friendlyName = !facts.name.empty()    ? facts.name
                          : !facts.model.empty() ? facts.model
                                                 : std::u16string(u"MTP device");
    record.hasDescription = true;
    // A usable phone is described by maker and model; for another the description carries the
    // advice, which is how the user learns what to do.
    if (facts.status == AndroidStatus::Usable) {
        record.description = facts.manufacturer.empty() ? facts.model
                                                        : facts.manufacturer + u" " + facts.model;
        record.softwareVersion = facts.deviceVersion;
    } else {
        record.description = AndroidStatus::advice(facts.status);
    }
    record.connections.push_back({MwMediaUsb, phone.deviceId});
}

std::vector<CPhoneMedium> CMtpBackend::media()
{
    Lock lock(m_mutex);
    if (m_phones.empty()) {
        return {};
    }
    return {{MwMediaTypeUsb, MwMediaStateActive, u"USB (MTP)"}};
}

// Serial number and id must both match, so an address from before a replug, when the phone has a
// new id, finds nothing. The phone is copied out, and the caller goes on without m_mutex.
bool CMtpBackend::findPhone(const CPhoneAddress& address, Phone& phone)
{
    Lock lock(m_mutex);
    for (const Phone& candidate : m_phones) {
        if (candidate.record.serialNumber == address.serialNumber &&
            candidate.deviceId == address.deviceId) {
            phone = candidate;
            return true;
        }
    }
    return false;
}

std::int32_t CMtpBackend::checkFolder(const CPhoneAddress& address, const std::u16string& folder,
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
    // An empty inside needs no look at the phone: the folder is accepted even when the phone is
    // not usable.
    if (inside.empty()) {
        return 0;
    }
    if (phone.facts.status != AndroidStatus::Usable) {
        return ProviderErrorNotUsable;
    }
    std::lock_guard<std::mutex> mtp(CMtpSession::mutex());
    CMtpSession session(phone.raw);
    if (!session.isOpen()) {
        return ProviderErrorNotConnected;
    }
    // The path on the phone is the companion's folder followed by the parts below it, walked from
    // the top of a storage.
    std::vector<std::string> folders = companionFolders();
    for (const std::string& part : AndroidPaths::parts(inside)) {
        folders.push_back(part);
    }
    return session.findFolder(folders) == CMtpSession::Ok ? 0 : ProviderErrorNotFound;
}

// Checks what costs nothing first: the address, the path, then a cancel. The companion's own file
// is preferred; only the phone's log name has a substitute, written from the facts, so other files
// fail with an error. A cancel at the last progress call gives ProviderErrorCancelled though
// file.data is filled.
std::int32_t CMtpBackend::readFile(const CPhoneAddress& address, const std::u16string& devicePath,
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
    const bool isLog = name == AndroidPaths::logName(phone.record.serialNumber);
    if (!progress(0)) {
        return ProviderErrorCancelled;
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept:
    // "a/b.xml" and "b.xml" both give "b.xml".
    file.name = Platform::fromUtf8(name.substr(name.find_last_of('/') + 1));
    CAndroidFacts facts = phone.facts;
    // The log then names the phone as the list does. facts is a local copy; the published phone is
    // not altered.
    if (facts.serialNumber.empty()) {
        facts.serialNumber = phone.record.serialNumber;
    }
    if (facts.status != AndroidStatus::Usable) {
        if (!isLog) {
            return ProviderErrorNotUsable;
        }
        file.data = AndroidPhoneLog::write(facts, AndroidPhoneLog::PhoneNotUsable);
        return progress(100) ? 0 : ProviderErrorCancelled;
    }

    // Held until the method returns, so other libmtp work waits for the whole transfer. progress
    // is called under this lock and must not call back into a method that takes it, since
    // std::mutex is not recursive.
    std::lock_guard<std::mutex> mtp(CMtpSession::mutex());
    // The phone must still be where it was listed: another device may have its place now.
    std::vector<LIBMTP_raw_device_t> devices;
    std::string error;
    CMtpSession::detect(devices, error);
    bool present = false;
    for (const LIBMTP_raw_device_t& raw : devices) {
        present = present || sameDevice(raw, phone.raw);
    }
    if (!present) {
        return ProviderErrorNotConnected;
    }
    CMtpSession session(phone.raw);
    if (!session.isOpen()) {
        debug(deviceName(phone.raw) + ": cannot be opened for reading");
        return MtpAccess::openFailure(phone.raw.bus_location, phone.raw.devnum) ==
                       AndroidStatus::PermissionDenied
                   ? ProviderErrorNotUsable
                   : ProviderErrorNotConnected;
    }
    std::vector<std::string> folders = companionFolders();
    // A name with the parts a and b.xml adds a to the companion's folders and leaves b.xml as the
    // file to find.
    std::vector<std::string> parts = AndroidPaths::parts(name);
    const std::string fileName = parts.back();
    parts.pop_back();
    folders.insert(folders.end(), parts.begin(), parts.end());
    CMtpSession::File found;
    CMtpSession::Result result = session.find(folders, fileName, found);
    // Only NotFound leads to the substitute. A folder with too many entries gives Failed, and so
    // is not mistaken for one without a log.
    if (result == CMtpSession::NotFound && isLog) {
        // No companion log: the phone's own answers, read afresh for the battery of now.
        session.readFacts(facts);
        // readFacts() has overwritten the serial number, so the fallback from above is needed
        // again.
        if (facts.serialNumber.empty()) {
            facts.serialNumber = phone.record.serialNumber;
        }
        file.data = AndroidPhoneLog::write(facts, AndroidPhoneLog::NoCompanionLog);
        return progress(100) ? 0 : ProviderErrorCancelled;
    }
    if (result == CMtpSession::Ok) {
        int reported = 0;
        // Passes a percentage on only when it has grown, which keeps the callback from running for
        // each block: of 5000 bytes, 49 are still 0 %, 50 give 1. 100 is held back until the read
        // has succeeded. A cancel is noticed at the next step up.
        result = session.read(found, MaxFileSize, file.data,
                              [&](std::uint64_t done, std::uint64_t total) {
                                  const int percent = total ? int(done * 100 / total) : 100;
                                  if (percent > reported && percent < 100) {
                                      reported = percent;
                                      return progress(percent);
                                  }
                                  return true;
                              });
    }
    switch (result) {
    case CMtpSession::Ok:
        file.modified = fileTime(found.modified);
        return progress(100) ? 0 : ProviderErrorCancelled;
    case CMtpSession::NotFound:
        return ProviderErrorNotFound;
    case CMtpSession::TooLarge:
        return ProviderErrorTooLarge;
    case CMtpSession::Cancelled:
        return ProviderErrorCancelled;
    case CMtpSession::Failed:
        break;
    }
    // takeErrors() needs the open session, and read() leaves the messages there for this case.
    debug(deviceName(phone.raw) + ": reading " + name + " failed: " + session.takeErrors());
    // A phone unplugged in the middle is no longer on the bus.
    CMtpSession::detect(devices, error);
    for (const LIBMTP_raw_device_t& raw : devices) {
        if (sameDevice(raw, phone.raw)) {
            return ProviderErrorIo;
        }
    }
    return ProviderErrorNotConnected;
}

std::int32_t CMtpBackend::install(const CPhoneAddress& address, const std::filesystem::path&,
                                  const std::u16string&, const std::u16string&,
                                  const std::u16string&, const Progress&)
{
    Phone phone;
    if (!findPhone(address, phone)) {
        return ProviderErrorNotConnected;
    }
    debug(deviceName(phone.raw) +
          ": MTP only copies files and cannot install applications; switch on USB debugging "
          "(Developer options) on the phone to install over adb");
    return ProviderErrorNotSupported;
}
