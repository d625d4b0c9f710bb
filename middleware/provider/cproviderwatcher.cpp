/*
 * Reads the phones of the backends, merges them into one list and puts that list into the handle
 * table, reporting the differences. start() does the first reading on the caller's thread; after
 * that a thread waits in loop() for a stop, a refresh, a change or the poll interval and calls
 * rescan(). The last list of each backend is kept, so a backend with nothing new still takes part
 * in the merge. stop() must end the thread before the backends, and the backends before the wake
 * event is closed.
 */
#include "middleware/provider/cproviderwatcher.h"

#include "platform/native/nativetext.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

} // namespace

CProviderWatcher::CProviderWatcher(CProviderHandleTable& table, const Backends& backends,
                                   Listener listener)
    : m_table(table)
    , m_backends(backends)
    , m_listener(std::move(listener))
{
}

CProviderWatcher::~CProviderWatcher()
{
    // Normally the last Terminate has ended the thread; a caller that exits without it must
    // not have the thread run on in freed state.
    if (m_thread) {
        stop();
    }
}

void CProviderWatcher::start()
{
    // The events exist before the backends start, so a phonesChanged() during the start is kept as
    // a set event and handled in the loop's first round.
    m_stop = Platform::createNativeEvent();
    m_refresh = Platform::createNativeEvent();
    m_wake = Platform::createNativeEvent();
    for (const auto& backend : m_backends) {
        backend->start(*this);
    }
    m_lists.assign(m_backends.size(), {});
    // Read before the thread starts, as m_lists has no lock of its own. No changes are worked out
    // here, so the listener hears nothing of the phones found at the start.
    for (std::size_t i = 0; i < m_backends.size(); ++i) {
        m_backends[i]->readPhones(true, m_lists[i]);
    }
    std::vector<CProviderPhone> phones = merged();
    {
        Lock lock(m_table.mutex());
        m_table.swapPhones(phones);
    }
    m_thread = Platform::startNativeThread(&CProviderWatcher::threadMain, this);
}

void CProviderWatcher::stop()
{
    Platform::setNativeEvent(m_stop);
    // Waited for without limit: the library must not be unloaded under its own thread.
    if (m_thread) {
        Platform::waitNativeThread(m_thread, Platform::InfiniteWait);
        Platform::closeNativeThread(m_thread);
    }
    m_thread = 0;
    // Stopped after the thread has ended, so that rescan() is not reading from a backend that is
    // being stopped.
    for (const auto& backend : m_backends) {
        backend->stop();
    }
    // The backends call phonesChanged() no more.
    Platform::closeNativeEvent(m_wake.exchange(0));
    Platform::closeNativeEvent(m_stop);
    Platform::closeNativeEvent(m_refresh);
    m_stop = 0;
    m_refresh = 0;
    m_lists.clear();
    // Declared before the lock, so it is destroyed after it: the old phones are freed with the
    // mutex already released.
    std::vector<CProviderPhone> none;
    Lock lock(m_table.mutex());
    m_table.swapPhones(none);
}

void CProviderWatcher::refreshNow()
{
    // Only sets the event; the reading and the listener call follow on the watcher's thread.
    // Several requests before the thread wakes become one rescan.
    Platform::setNativeEvent(m_refresh);
}

void CProviderWatcher::phonesChanged()
{
    // Zero before start() has made the event and after stop() has taken it, when a notice has
    // nobody to wake.
    if (const Platform::NativeEvent wake = m_wake.load()) {
        Platform::setNativeEvent(wake);
    }
}

bool CProviderWatcher::isWatcherThread() const
{
    // The stored ID is 0 while no loop runs. stop() waits for the thread, so calling it on that
    // thread would wait for itself.
    return Platform::currentNativeThreadId() == m_threadId.load();
}

void CProviderWatcher::threadMain(void* argument)
{
    static_cast<CProviderWatcher*>(argument)->loop();
}

void CProviderWatcher::loop()
{
    m_threadId = Platform::currentNativeThreadId();
    const Platform::NativeEvent wake = m_wake.load();
    const Platform::NativeEvent events[] = {m_stop, m_refresh, wake};
    std::uint32_t interval = Platform::InfiniteWait;
    // The shortest interval above 0 wins: backends asking for 0, 5000 and 2000 give 2000. If all
    // give 0, the wait has no time limit and the thread wakes on events alone.
    for (const auto& backend : m_backends) {
        const std::uint32_t asked = backend->pollInterval();
        if (asked && asked < interval) {
            interval = asked;
        }
    }
    for (;;) {
        const int signalled = Platform::waitForNativeEvents(events, 3, interval);
        // A failed wait ends the loop as a stop does; going on could fail again at once and spin.
        if (signalled == 0 || signalled == Platform::WaitFailed) {
            break;
        }
        // Reset before reading, so that a change during the reading wakes the next round.
        if (signalled == 1) {
            Platform::resetNativeEvent(m_refresh);
            rescan(true, true);
        } else {
            // A timeout also comes here and has no event to reset; both cases then read without
            // forcing a refresh.
            if (signalled == 2) {
                Platform::resetNativeEvent(wake);
            }
            rescan(false, false);
        }
    }
    m_threadId = 0;
}

std::vector<CProviderPhone> CProviderWatcher::merged() const
{
    std::vector<CProviderPhone> phones;
    std::unordered_set<std::u16string> serials;
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        // The first backend has offset 0 and keeps its IDs. For the second, ID 5 becomes
        // 0x01000005.
        const std::uint32_t offset = std::uint32_t(i) * CProviderHandleTable::DeviceIdSpan;
        for (const CPhoneRecord& record : m_lists[i]) {
            // An earlier backend's phone of the same serial number hides this one.
            if (record.serialNumber.empty() || !serials.insert(record.serialNumber).second) {
                continue;
            }
            CProviderPhone phone{record, i};
            if (offset) {
                phone.record.connections.clear();
                for (CPhoneRecord::Connection connection : record.connections) {
                    // An ID of a full span or more would run into the next backend's range, and 0
                    // means "no device ID" in findPhone(). The phone stays listed even if this
                    // leaves it without connections.
                    if (connection.deviceId == 0 ||
                        connection.deviceId >= CProviderHandleTable::DeviceIdSpan) {
                        continue;
                    }
                    connection.deviceId += offset;
                    phone.record.connections.push_back(connection);
                }
            }
            phones.push_back(std::move(phone));
        }
    }
    return phones;
}

void CProviderWatcher::rescan(bool refresh, bool listUpdated)
{
    bool read = false;
    for (std::size_t i = 0; i < m_backends.size(); ++i) {
        std::vector<CPhoneRecord> phones;
        // Read into a list of its own, so that a backend returning false leaves its previous list
        // untouched for the merge.
        if (m_backends[i]->readPhones(refresh, phones)) {
            m_lists[i].swap(phones);
            read = true;
        }
    }
    // A refresh goes on even when no backend gave a new list, because the listener is still owed
    // its list-updated notice.
    if (!read && !listUpdated) {
        return;
    }
    std::vector<CProviderPhone> phones = merged();
    CProviderChanges changes;
    changes.listUpdated = listUpdated;
    {
        Lock lock(m_table.mutex());
        const std::vector<CProviderPhone>& old = m_table.phones();
        // Serial numbers are unique in each list (merged() keeps the first of each), so one
        // index per list keeps this linear in the number of phones.
        std::unordered_map<std::u16string, const CPhoneRecord*> now;
        now.reserve(phones.size());
        for (const auto& phone : phones) {
            now.emplace(phone.record.serialNumber, &phone.record);
        }
        std::unordered_set<std::u16string> before;
        before.reserve(old.size());
        for (const auto& phone : old) {
            before.insert(phone.record.serialNumber);
            // With A and B listed before and a changed B and a new C now, this loop reports A as
            // removed and B as changed; the next one reports C as added.
            const auto found = now.find(phone.record.serialNumber);
            if (found == now.end()) {
                changes.removed.push_back(phone.record.serialNumber);
            } else if (*found->second != phone.record) {
                changes.changed.push_back(phone.record.serialNumber);
            }
        }
        for (const auto& phone : phones) {
            if (!before.count(phone.record.serialNumber)) {
                changes.added.push_back(phone.record.serialNumber);
            }
        }
        // Must come after both comparisons: old refers to the table's own list, which holds the
        // new phones from here on. The previous phones move to the outer variable and are freed
        // after the lock.
        m_table.swapPhones(phones);
    }
    // Called with the mutex released, so the listener can use the table's locking methods without
    // blocking itself.
    if (!changes.isEmpty() && m_listener) {
        m_listener(changes);
    }
}
