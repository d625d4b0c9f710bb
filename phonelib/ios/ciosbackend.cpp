/*
 * Lists the iPhones usbmuxd reports, checks folders and reads files in the companion application's
 * Documents folder, and installs packages. Events on libusbmuxd's thread leave a udid in m_recheck
 * or m_removals, set m_dirty and wake the provider; readPhones() then asks the phones that need it
 * and publishes the result in m_phones. Operations on one phone begin with findPhone(), which
 * copies the entry out, and open a CIosSession where the phone itself must answer. Removal counts
 * compared before and after tell an unplugged phone from one that failed.
 */
#include "phonelib/ios/ciosbackend.h"

#include "phonelib/ios/ciosdocuments.h"
#include "phonelib/ios/ciosinstaller.h"
#include "phonelib/ios/ciossession.h"
#include "phonelib/ios/iosbus.h"
#include "phonelib/ios/iospaths.h"
#include "phonelib/ios/iosphonelog.h"

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/cproviderhandletable.h"
#include "middleware/provider/providerresults.h"
#include "middleware/provider/providertext.h"

#include "platform/native/nativetext.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

using Lock = std::lock_guard<std::mutex>;

// Removal counts are kept for phones seen lately; a longer list starts afresh.
constexpr std::size_t MaxRemovalCounts = 1024;

// A missing fact falls back to a more general one: with class "iPad" and neither name nor product
// type, both friendlyName and model become "iPad"; with no class either, they become "iPhone".
CPhoneRecord recordOf(const std::string& udid, const CIosFacts& facts, std::uint32_t deviceId)
{
    CPhoneRecord record;
    record.serialNumber = Platform::fromUtf8(udid);
    const std::u16string kind = facts.deviceClass.empty() ? u"iPhone" : facts.deviceClass;
    record.friendlyName = facts.deviceName.empty() ? kind : facts.deviceName;
    record.manufacturer = u"Apple";
    record.model = facts.productType.empty() ? kind : facts.productType;
    record.hasDescription = true;
    if (facts.status == IosStatus::Usable) {
        record.description = u"Apple " + record.model;
        if (!facts.productVersion.empty()) {
            record.description += u", iOS " + facts.productVersion;
        }
    } else {
        record.description = IosStatus::advice(facts.status);
    }
    record.softwareVersion = facts.productVersion;
    record.connections.push_back({MwMediaUsb, deviceId});
    return record;
}

CPhoneFile generatedLog(const CIosFacts& facts, const std::string& udid, IosPhoneLog::Reason reason,
                        const std::u16string& name)
{
    CPhoneFile file;
    file.data = IosPhoneLog::write(facts, Platform::fromUtf8(udid), reason);
    file.name = name;
    return file;
}

// libusbmuxd and libimobiledevice keep state of their own for the life of the process (the
// event listener's context, the device collection) and never give it back; unloading them with
// this library would lose that memory at every release of the middleware, and a listener
// thread could outlive its code. They stay loaded once used; this library still unloads.
void keepLibrariesLoaded()
{
    for (const char* name :
         {"libimobiledevice-1.0.so.6", "libusbmuxd-2.0.so.6", "libplist-2.0.so.3"}) {
        // Already loaded as this library's dependencies: only marked as never to unload.
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace

bool CIosBackend::isUsableUdid(const char* udid)
{
    if (!udid) {
        return false;
    }
    std::size_t length = 0;
    for (const char* c = udid; *c; ++c) {
        // The length is counted before the character is judged, so 64 characters pass and the 65th
        // ends the scan. An empty text skips the loop and fails at the end with length 0.
        if (++length > 64 || !((*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'Z') ||
                               (*c >= 'a' && *c <= 'z') || *c == '-')) {
            return false;
        }
    }
    return length > 0;
}

void CIosBackend::start(CPhoneEvents& events)
{
    keepLibrariesLoaded();
    // m_events and the reset state must be in place before the subscription below, as libusbmuxd's
    // thread may call onEvent() at once for phones already plugged in.
    m_events = &events;
    m_first = true;
    m_known.clear();
    m_tooManyReported = false;
    // libusbmuxd listens on a thread of its own; when usbmuxd does not run yet, it waits for
    // its socket to appear.
    m_subscribed = idevice_event_subscribe(&CIosBackend::onEvent, this) == IDEVICE_E_SUCCESS;
}

void CIosBackend::stop()
{
    // Must run without m_mutex: noteEvent() takes it on the thread that is waited for here, and
    // holding it would block both. m_events is cleared afterwards because that thread may use it
    // until then.
    if (m_subscribed) {
        // Waits for libusbmuxd's thread: no event comes after this.
        idevice_event_unsubscribe();
        m_subscribed = false;
    }
    m_events = nullptr;
    m_known.clear();
    Lock lock(m_mutex);
    m_phones.clear();
    m_recheck.clear();
    m_removals.clear();
    m_ownIds.clear();
}

void CIosBackend::onEvent(const idevice_event_t* event, void* self)
{
    if (event) {
        static_cast<CIosBackend*>(self)->noteEvent(int(event->event), event->udid);
    }
}

// Runs on libusbmuxd's thread. The udid is noted before m_dirty is set and the provider is woken,
// so a reading that sees the flag also finds the note.
void CIosBackend::noteEvent(int kind, const char* udid)
{
    if (!isUsableUdid(udid)) {
        return;
    }
    {
        Lock lock(m_mutex);
        if (kind == IDEVICE_DEVICE_REMOVE) {
            if (m_removals.size() >= MaxRemovalCounts && !m_removals.count(udid)) {
                m_removals.clear();
            }
            ++m_removals[udid];
            m_recheck.erase(udid);
        } else if (m_recheck.size() < MaxPhones) {
            // Added again (a new usbmuxd number) or paired: asked afresh at the next reading.
            m_recheck.insert(udid);
        }
    }
    m_dirty = true;
    if (m_events) {
        m_events->phonesChanged();
    }
}

// Takes m_mutex itself, so the caller must not hold it. Callers compare two results for a
// difference: the count also shows an unplugging that was followed by plugging in again, which
// stillListed() would miss.
std::uint64_t CIosBackend::removals(const std::string& udid)
{
    Lock lock(m_mutex);
    const auto found = m_removals.find(udid);
    return found == m_removals.end() ? 0 : found->second;
}

// Opens a handle just to see whether usbmuxd knows the udid and frees it at once. The lookup is
// limited to USB, so a phone reachable over the network alone counts as gone.
bool CIosBackend::stillListed(const std::string& udid)
{
    idevice_t device = nullptr;
    if (idevice_new_with_options(&device, udid.c_str(), IDEVICE_LOOKUP_USBMUX) !=
        IDEVICE_E_SUCCESS) {
        return false;
    }
    idevice_free(device);
    return true;
}

// Handle 5 is returned as it is. Handle 0 gives 0x00F00000 to the first phone and 0x00F00001 to
// the next, and a udid already in m_ownIds gets its number again. Our numbers start where the
// accepted usbmuxd numbers end, so the two cannot collide.
std::uint32_t CIosBackend::deviceIdFor(const std::string& udid, std::uint32_t muxHandle)
{
    // usbmuxd's own number, which changes when the phone is plugged in again; a number that
    // does not fit the provider's range gets one of ours instead.
    if (muxHandle > 0 && muxHandle < 0x00F00000) {
        return muxHandle;
    }
    Lock lock(m_mutex);
    const auto found = m_ownIds.find(udid);
    if (found != m_ownIds.end()) {
        return found->second;
    }
    if (m_nextOwnId >= CProviderHandleTable::DeviceIdSpan - 1) {
        m_nextOwnId = 0x00F00000;
    }
    return m_ownIds[udid] = m_nextOwnId++;
}

bool CIosBackend::query(const std::string& udid, Phone& phone)
{
    // Taken before the session opens, so an unplugging at any moment of the handshake changes the
    // count.
    const std::uint64_t removedBefore = removals(udid);
    CIosSession session(udid);
    if (!session.hasDevice()) {
        return false;
    }
    // A phone unplugged while it was asked fails the handshake too: it is gone, not a phone
    // that does not answer.
    if (!session.isTrusted() && (removals(udid) != removedBefore || !stillListed(udid))) {
        return false;
    }
    phone.udid = udid;
    phone.facts = CIosFacts();
    session.readIdentity(phone.facts);
    phone.record = recordOf(udid, phone.facts, deviceIdFor(udid, session.muxHandle()));
    phone.asked = std::chrono::steady_clock::now();
    return true;
}

std::vector<CIosBackend::Phone> CIosBackend::phonesWithoutService()
{
    std::vector<Phone> phones;
    const IosBus::Service service = IosBus::probeService();
    for (const IosBus::Device& device : IosBus::devicesOnBus()) {
        Phone phone;
        phone.udid = Platform::toUtf8(device.serialNumber);
        if (!isUsableUdid(phone.udid.c_str())) {
            continue;
        }
        // The single probe above decides the status for the whole list: NotPermitted becomes
        // PermissionDenied, any other answer NoService. Neither is Usable, so readPhones() asks
        // these phones again once RetryMs has passed.
        phone.facts.status =
            service == IosBus::NotPermitted ? IosStatus::PermissionDenied : IosStatus::NoService;
        phone.facts.deviceClass = device.product;
        phone.record = recordOf(phone.udid, phone.facts, deviceIdFor(phone.udid, 0));
        phone.asked = std::chrono::steady_clock::now();
        phones.push_back(std::move(phone));
    }
    return phones;
}

// False means that nothing called for a reading, and records is then untouched; true means that
// records holds the whole new list.
bool CIosBackend::readPhones(bool refresh, std::vector<CPhoneRecord>& records)
{
    const auto now = std::chrono::steady_clock::now();
    bool retry = false;
    for (const auto& entry : m_known) {
        if (entry.second.facts.status != IosStatus::Usable &&
            now - entry.second.asked >= std::chrono::milliseconds(RetryMs)) {
            retry = true;
        }
    }
    // Cleared before m_recheck is taken: an event that arrives in between is handled now and
    // causes one more reading, whereas the other order could lose it.
    const bool dirty = m_dirty.exchange(false);
    if (!m_first && !refresh && !dirty && !retry) {
        return false;
    }
    m_first = false;
    std::set<std::string> recheck;
    {
        Lock lock(m_mutex);
        recheck.swap(m_recheck);
    }

    std::vector<Phone> phones;
    idevice_info_t* list = nullptr;
    int count = 0;
    const bool listed = idevice_get_device_list_extended(&list, &count) == IDEVICE_E_SUCCESS;
    if (!listed) {
        phones = phonesWithoutService();
    } else {
        std::set<std::string> seen;
        for (int i = 0; list && i < count && list[i]; ++i) {
            // isUsableUdid() rules out a null udid before seen makes a string of it. A udid listed
            // twice keeps its first entry.
            const idevice_info_t info = list[i];
            // Phones reached over the network are not the USB phones the program lists.
            if (info->conn_type != CONNECTION_USBMUXD || !isUsableUdid(info->udid) ||
                !seen.insert(info->udid).second) {
                continue;
            }
            if (phones.size() >= MaxPhones) {
                if (!m_tooManyReported) {
                    std::fprintf(stderr,
                                 "diagnova phones: usbmuxd lists %d devices; only the first %zu "
                                 "are shown\n",
                                 count, MaxPhones);
                    m_tooManyReported = true;
                }
                break;
            }
            const std::string udid = info->udid;
            const auto known = m_known.find(udid);
            // The test for an unknown phone must come before known->second is used, as end() has
            // no entry to look at. A usable phone without an event is not asked again unless
            // refresh is set.
            const bool askAgain = refresh || known == m_known.end() || recheck.count(udid) ||
                                  (known->second.facts.status != IosStatus::Usable &&
                                   now - known->second.asked >= std::chrono::milliseconds(RetryMs));
            Phone phone;
            if (!askAgain) {
                // The copy keeps its old asked time, so RetryMs goes on running.
                phone = known->second;
            } else if (!query(udid, phone)) {
                continue;
            }
            phones.push_back(std::move(phone));
        }
    }
    if (list) {
        idevice_device_list_extended_free(list);
    }

    m_known.clear();
    records.clear();
    records.reserve(phones.size());
    for (const Phone& phone : phones) {
        m_known[phone.udid] = phone;
        records.push_back(phone.record);
    }
    // Locked just for the swap, after the slow questions to the phones, so events and findPhone()
    // are not held up. The previous list is freed after the lock is released, because phones was
    // declared first.
    Lock lock(m_mutex);
    m_phones.swap(phones);
    m_serviceReached = listed;
    return true;
}

std::vector<CPhoneMedium> CIosBackend::media()
{
    Lock lock(m_mutex);
    return {{MwMediaTypeUsb, m_serviceReached ? MwMediaStateActive : MwMediaStateNotAvailable,
             u"USB (usbmuxd)"}};
}

bool CIosBackend::findPhone(const CPhoneAddress& address, Phone& phone)
{
    const std::string udid = Platform::toUtf8(address.serialNumber);
    Lock lock(m_mutex);
    for (const Phone& candidate : m_phones) {
        // Both parts must match: once the list is read after a replugging, usbmuxd's new number
        // makes an old address fail although the udid is the same.
        if (candidate.udid == udid && !candidate.record.connections.empty() &&
            candidate.record.connections.front().deviceId == address.deviceId) {
            phone = candidate;
            return true;
        }
    }
    return false;
}

std::int32_t CIosBackend::checkFolder(const CPhoneAddress& address, const std::u16string& folder,
                                      const std::u16string& currentFolder,
                                      std::u16string& normalFolder)
{
    Phone phone;
    if (!findPhone(address, phone)) {
        return ProviderErrorNotConnected;
    }
    const IosPaths::Mapped mapped = IosPaths::map(folder, currentFolder);
    switch (mapped.kind) {
    case IosPaths::Refused:
        return ProviderErrorPathRefused;
    case IosPaths::Outside:
        return ProviderErrorNotFound;
    case IosPaths::Above:
        normalFolder = mapped.normal;
        return 0;
    case IosPaths::Documents:
        break;
    }
    // The log folder is there even without the application: its log is written then.
    if (mapped.afcPath == "Documents") {
        normalFolder = mapped.normal;
        return 0;
    }
    if (phone.facts.status != IosStatus::Usable) {
        return ProviderErrorNotUsable;
    }
    CIosSession session(phone.udid);
    if (!session.isTrusted()) {
        return session.hasDevice() ? ProviderErrorNotUsable : ProviderErrorNotConnected;
    }
    CIosDocuments documents(session.device());
    bool isFolder = false;
    std::uint64_t size = 0;
    if (const std::int32_t result = documents.open()) {
        return result;
    }
    // Not found is a clear answer from the phone and is passed on. Another failure may come from
    // an unplugged phone, so usbmuxd is asked before it is reported.
    if (const std::int32_t result = documents.info(mapped.afcPath, isFolder, size)) {
        return result == ProviderErrorNotFound || stillListed(phone.udid)
                   ? result
                   : ProviderErrorNotConnected;
    }
    if (!isFolder) {
        return ProviderErrorNotFound;
    }
    normalFolder = mapped.normal;
    return 0;
}

std::int32_t CIosBackend::readFile(const CPhoneAddress& address, const std::u16string& devicePath,
                                   const std::u16string& currentFolder, CPhoneFile& file,
                                   const Progress& progress)
{
    Phone phone;
    if (!findPhone(address, phone)) {
        return ProviderErrorNotConnected;
    }
    const IosPaths::Mapped mapped = IosPaths::map(devicePath, currentFolder);
    if (mapped.kind == IosPaths::Refused) {
        return ProviderErrorPathRefused;
    }
    if (mapped.kind != IosPaths::Documents || mapped.afcPath == "Documents") {
        return ProviderErrorNotFound;
    }
    // "Documents/" is 10 characters long, so the search starts after it: "Documents/a.xml" has no
    // further slash and can be the log, while "Documents/b/a.xml" has one at index 11 and cannot.
    const bool isLog = mapped.afcPath.find('/', 10) == std::string::npos &&
                       IosPaths::isLogName(mapped.name, address.serialNumber);
    const auto serve = [&](const CIosFacts& facts, IosPhoneLog::Reason reason) {
        if (!progress(0)) {
            return ProviderErrorCancelled;
        }
        file = generatedLog(facts, phone.udid, reason, mapped.name);
        return progress(100) ? 0 : ProviderErrorCancelled;
    };
    if (phone.facts.status != IosStatus::Usable) {
        return isLog ? serve(phone.facts, IosPhoneLog::PhoneNotUsable) : ProviderErrorNotUsable;
    }
    const std::uint64_t removedBefore = removals(phone.udid);
    CIosSession session(phone.udid);
    if (!session.hasDevice()) {
        return ProviderErrorNotConnected;
    }
    if (!session.isTrusted()) {
        // Trust was taken back since the phone was listed: list it anew.
        m_dirty = true;
        if (m_events) {
            m_events->phonesChanged();
        }
        // The listed facts still say Usable; the session's status replaces that, so the log
        // explains the present state.
        CIosFacts facts = phone.facts;
        facts.status = session.status();
        return isLog ? serve(facts, IosPhoneLog::PhoneNotUsable) : ProviderErrorNotUsable;
    }
    CIosDocuments documents(session.device());
    std::int32_t result = documents.open();
    if (result == 0) {
        result = documents.read(mapped.afcPath, file.data, progress);
    }
    if (result == 0) {
        file.name = mapped.name;
        return 0;
    }
    if (result == ProviderErrorCancelled || result == ProviderErrorTooLarge) {
        return result;
    }
    // Must come before the fallback below, or a phone unplugged meanwhile could get a log made of
    // missing answers. The count catches a quick replugging, stillListed() a removal whose event
    // has not arrived yet.
    if (removals(phone.udid) != removedBefore || !stillListed(phone.udid)) {
        return ProviderErrorNotConnected;
    }
    if (result == ProviderErrorNotFound && isLog) {
        // No companion log (or no companion): the phone's own answers stand in for it.
        CIosFacts facts;
        // Asked afresh over the open session: the listing read the identity alone, without the
        // health values.
        session.readIdentity(facts);
        session.readHealth(facts);
        return serve(facts, IosPhoneLog::NoCompanionLog);
    }
    return result;
}

std::int32_t CIosBackend::install(const CPhoneAddress& address,
                                  const std::filesystem::path& package, const std::u16string& name,
                                  const std::u16string& targetFolder, const std::u16string&,
                                  const Progress& progress)
{
    Phone phone;
    if (!findPhone(address, phone)) {
        return ProviderErrorNotConnected;
    }
    // An iPhone installs through its installation service, never into a folder of one's
    // choosing.
    if (!targetFolder.empty()) {
        return ProviderErrorNotSupported;
    }
    if (phone.facts.status != IosStatus::Usable) {
        return ProviderErrorNotUsable;
    }
    const std::uint64_t removedBefore = removals(phone.udid);
    CIosSession session(phone.udid);
    if (!session.hasDevice()) {
        return ProviderErrorNotConnected;
    }
    if (!session.isTrusted()) {
        return ProviderErrorNotUsable;
    }
    CIosInstaller installer;
    const std::string udid = phone.udid;
    // The last argument lets the installer find out about an unplugging while it works. It calls
    // removals(), which locks m_mutex, so the mutex must not be held across this call.
    const std::int32_t result =
        installer.install(session.device(), session.lockdown(), package, name, progress,
                          [this, udid, removedBefore] { return removals(udid) != removedBefore; });
    // Success, a cancel and a known disconnection stand as they are. After another error the phone
    // is looked for, so that a pulled cable is reported as not connected.
    if (result && result != ProviderErrorNotConnected && result != ProviderErrorCancelled &&
        !stillListed(udid)) {
        return ProviderErrorNotConnected;
    }
    return result;
}
