/*
 * Runs the thread that compares each new reading of the phones folder with the table's list.
 * start() fills the table and creates the events before the thread exists; loop() then waits for
 * stop, refresh or the poll interval, and rescan() swaps in the new list and calls the listener.
 * stop() joins the thread before it frees what the thread uses.
 */
#include "substitute/csimphonewatcher.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

constexpr std::uint32_t DefaultPollMs = 250;
constexpr std::uint32_t MinimumPollMs = 20;

using Lock = std::lock_guard<Platform::CNativeMutex>;

std::uint32_t pollInterval()
{
    const char* text = std::getenv("DIAGNOVA_SIM_POLL_MS");
    if (!text || !*text) {
        return DefaultPollMs;
    }
    // Text without a number parses as 0 and so gives the minimum: "abc" and "5" both mean 20,
    // "100000" means 60000.
    const unsigned long value = std::strtoul(text, nullptr, 10);
    return value < MinimumPollMs ? MinimumPollMs : std::uint32_t(value > 60000 ? 60000 : value);
}

} // namespace

CSimPhoneWatcher::CSimPhoneWatcher(CSimHandleTable& table, Listener listener)
    : m_table(table)
    , m_listener(std::move(listener))
{
}

CSimPhoneWatcher::~CSimPhoneWatcher()
{
    // Normally the last Terminate has ended the thread; a caller that exits without it must
    // not have the thread run on in freed state.
    if (m_thread) {
        stop();
    }
}

void CSimPhoneWatcher::start()
{
    m_phonesFolder = CSimPhoneScanner::phonesFolder();
    // Watched before the first reading, so that nothing changes unseen in between.
    m_changes = std::make_unique<CSimFolderWatch>();
    m_changes->watch(m_phonesFolder, {});
    {
        // Declared before the lock, so the list swapped out is freed after the mutex is released.
        std::vector<CSimPhone> phones = m_scanner.scan(m_phonesFolder);
        Lock lock(m_table.mutex());
        m_table.swapPhones(phones);
    }
    // The first call could watch only the phones folder itself; now the folders found in it are
    // known too.
    m_changes->watch(m_phonesFolder, m_scanner.folders());
    m_stop = Platform::createNativeEvent();
    m_refresh = Platform::createNativeEvent();
    m_thread = Platform::startNativeThread(&CSimPhoneWatcher::threadMain, this);
}

void CSimPhoneWatcher::stop()
{
    Platform::setNativeEvent(m_stop);
    // Waited for without limit: the library must not be unloaded under its own thread.
    if (m_thread) {
        Platform::waitNativeThread(m_thread, Platform::InfiniteWait);
        Platform::closeNativeThread(m_thread);
    }
    // The events and m_changes may go only now, after the join, because loop() uses them to its
    // end.
    m_thread = 0;
    Platform::closeNativeEvent(m_stop);
    Platform::closeNativeEvent(m_refresh);
    m_stop = 0;
    m_refresh = 0;
    m_changes.reset();
    std::vector<CSimPhone> none;
    Lock lock(m_table.mutex());
    m_table.swapPhones(none);
}

void CSimPhoneWatcher::refreshNow()
{
    Platform::setNativeEvent(m_refresh);
}

bool CSimPhoneWatcher::isWatcherThread() const
{
    return Platform::currentNativeThreadId() == m_threadId.load();
}

void CSimPhoneWatcher::threadMain(void* argument)
{
    static_cast<CSimPhoneWatcher*>(argument)->loop();
}

void CSimPhoneWatcher::loop()
{
    m_threadId = Platform::currentNativeThreadId();
    // The order matters: the wait answers with the index, 0 for stop and 1 for refresh.
    const Platform::NativeEvent events[] = {m_stop, m_refresh};
    const std::uint32_t interval = pollInterval();
    for (;;) {
        const int signalled = Platform::waitForNativeEvents(events, 2, interval);
        if (signalled == 0 || signalled == Platform::WaitFailed) {
            break;
        }
        if (signalled == 1) {
            // Reset before the reading, so that a request made during it sets the event again and
            // gets a reading of its own.
            Platform::resetNativeEvent(m_refresh);
            rescan(true);
        } else if (m_changes->takeChanges()) {
            rescan(false);
        }
    }
    m_threadId = 0;
}

void CSimPhoneWatcher::rescan(bool listUpdated)
{
    std::vector<CSimPhone> phones = m_scanner.scan(m_phonesFolder);
    m_changes->watch(m_phonesFolder, m_scanner.folders());
    // With A and B in the table and a differing B and a new C read, removed holds A, changed B and
    // added C.
    CSimPhoneChanges changes;
    changes.listUpdated = listUpdated;
    {
        Lock lock(m_table.mutex());
        const std::vector<CSimPhone>& old = m_table.phones();
        // Serial numbers are unique in each list (the scanner skips a second phone with the
        // same one), so one index per list keeps this linear in the number of phones.
        std::unordered_map<std::u16string, const CSimPhone*> now;
        now.reserve(phones.size());
        for (const auto& phone : phones) {
            now.emplace(phone.serialNumber(), &phone);
        }
        std::unordered_map<std::u16string, bool> before;
        before.reserve(old.size());
        for (const auto& phone : old) {
            before.emplace(phone.serialNumber(), true);
            const auto found = now.find(phone.serialNumber());
            if (found == now.end()) {
                changes.removed.push_back(phone.serialNumber());
            } else if (*found->second != phone) {
                changes.changed.push_back(phone.serialNumber());
            }
        }
        for (const auto& phone : phones) {
            if (!before.count(phone.serialNumber())) {
                changes.added.push_back(phone.serialNumber());
            }
        }
        // Swapped only after the comparison, since old refers to the table's own list and would
        // show the new phones from here on.
        m_table.swapPhones(phones);
    }
    // Outside the lock; a refresh sets listUpdated, so the listener is called even when no phone
    // differs.
    if (!changes.isEmpty() && m_listener) {
        m_listener(changes);
    }
}
