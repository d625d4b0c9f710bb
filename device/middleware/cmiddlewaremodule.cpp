#include "device/middleware/cmiddlewaremodule.h"

#include "platform/native/nativedebug.h"
#include "platform/registry.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

namespace {

// How long a stopping watcher may take before it is left to end on its own.
constexpr std::uint32_t WatcherStopTimeoutMs = 1000;

struct WatcherStart
{
    CMiddlewareModule* module;
    Platform::NativeEvent stopEvent; // the watcher's own handle of the stop event
    Platform::NativeEvent releaseEvent;
    Platform::NativeEvent reloadEvent;
};

Platform::NativeEvent openOrCreate(const char16_t* name)
{
    const Platform::NativeEvent event = Platform::openNamedNativeEvent(name);
    return event ? event : Platform::createNamedNativeEvent(name);
}

// The libraries this thread holds through a CModuleHold, by module; a thread holds few.
struct HeldLibrary
{
    const CMiddlewareModule* module;
    Platform::NativeLibrary library;
    int depth;
};
constexpr int MaxHeldModules = 8;
thread_local HeldLibrary t_held[MaxHeldModules] = {};

HeldLibrary* heldBy(const CMiddlewareModule* module)
{
    for (HeldLibrary& held : t_held) {
        if (held.module == module) {
            return &held;
        }
    }
    return nullptr;
}

std::u16string widened(const char* text)
{
    std::u16string wide;
    for (; *text; ++text) {
        wide += char16_t(static_cast<unsigned char>(*text));
    }
    return wide;
}

} // namespace

CMiddlewareModule::CCallGuard::CCallGuard(CMiddlewareModule& module)
    : m_module(module)
{
    m_library = m_module.enter();
}

CMiddlewareModule::CCallGuard::~CCallGuard()
{
    m_module.leave();
}

Platform::NativeLibrary CMiddlewareModule::enter()
{
    // Counted before the handle is read: whoever clears the handle and then sees the counter at
    // 0 knows that no call can still be using the library.
    m_inFlight.fetch_add(1);
    if (const HeldLibrary* held = heldBy(this)) {
        return held->library;
    }
    return m_library.load();
}

void CMiddlewareModule::leave()
{
    m_inFlight.fetch_sub(1);
}

Platform::NativeLibrary CMiddlewareModule::beginHold()
{
    const Platform::NativeLibrary library = enter();
    if (HeldLibrary* held = heldBy(this)) {
        ++held->depth;
    } else if (HeldLibrary* slot = heldBy(nullptr)) {
        *slot = HeldLibrary{this, library, 1};
    }
    return library;
}

void CMiddlewareModule::endHold()
{
    if (HeldLibrary* held = heldBy(this); held && --held->depth == 0) {
        *held = HeldLibrary{};
    }
    leave();
}

CMiddlewareModule::CMiddlewareModule(const char* name)
    : m_name(name)
{
}

MwResult CMiddlewareModule::initialize(std::int32_t version, void* reserved)
{
    Platform::NativeThread oldThread = 0;
    Platform::NativeEvent oldStop = 0;
    {
        std::lock_guard<Platform::CNativeMutex> lock(m_lifecycle);
        if (m_library.load()) {
            ++m_userCount;
            return MwOk;
        }
        Platform::NativeLibrary library = 0;
        const MwResult loaded = loadLibrary(library);
        if (loaded != MwOk) {
            return loaded;
        }
        const std::string exportName = std::string(m_name) + "_Initialize";
        auto init = reinterpret_cast<InitializeFunction>(
            Platform::resolveNativeSymbol(library, exportName.c_str()));
        if (!init) {
            // A library that cannot be initialised is of no use to anybody; keeping it loaded
            // would let the next Initialize report success without initialising.
            Platform::unloadNativeLibrary(library);
            return MwErrorFunctionNotFound;
        }
        m_savedVersion = version;
        const MwResult result = init(version, reserved);
        if (result < 0) {
            Platform::unloadNativeLibrary(library);
            return result;
        }
        // A failed Initialize is not counted: its caller never calls Terminate for it.
        ++m_userCount;
        m_library.store(library);

        oldThread = m_watcherThread;
        oldStop = m_stopEvent;
        m_watcherThread = 0;
        m_stopEvent = 0;
        Platform::setNativeEvent(oldStop);
        startWatcher();
    }
    // Outside the lock: a stopping watcher may be waiting for it.
    if (oldThread) {
        Platform::waitNativeThread(oldThread, WatcherStopTimeoutMs);
        Platform::closeNativeThread(oldThread);
    }
    Platform::closeNativeEvent(oldStop);
    return MwOk;
}

MwResult CMiddlewareModule::terminate(void* reserved)
{
    {
        std::lock_guard<Platform::CNativeMutex> lock(m_lifecycle);
        if (m_userCount == 0) {
            return MwErrorNotLoaded;
        }
        if (--m_userCount > 0) {
            return MwOk;
        }
        release(reserved, false);
        Platform::setNativeEvent(m_stopEvent);
    }
    stopWatcher();
    return MwOk;
}

std::u16string CMiddlewareModule::libraryPath()
{
    // Counted in flight like a call, so that the library cannot go while it is asked.
    CCallGuard call(*this);
    return call.library() ? Platform::nativeLibraryPath(call.library()) : std::u16string();
}

MwResult CMiddlewareModule::loadLibrary(Platform::NativeLibrary& library) const
{
    library = 0;
    std::u16string path;
    if (Platform::readRegistryString(MwRegistryKey, widened(m_name), path) && !path.empty()) {
        library = Platform::loadNativeLibrary(path);
    }
    if (!library) {
        library =
            Platform::loadNativeLibrary(Platform::nativeLibraryFileName(MwDefaultLibraryName));
    }
    return library ? MwOk : MwErrorLibraryNotFound;
}

void CMiddlewareModule::release(void* reserved, bool onlyWithTerminate)
{
    const Platform::NativeLibrary library = m_library.load();
    if (!library) {
        return;
    }
    const std::string exportName = std::string(m_name) + "_Terminate";
    auto term = reinterpret_cast<TerminateFunction>(
        Platform::resolveNativeSymbol(library, exportName.c_str()));
    if (!term && onlyWithTerminate) {
        return;
    }
    m_library.store(0);
    // New calls fail from here on; those already running finish inside the library first. A
    // call that never returns must not hang the watcher or the program's exit.
    // Timed by the clock: a sleep of 1 ms lasts a timer tick (about 16 ms on Windows), so
    // counting sleeps would stretch the wait many times over.
    const auto start = std::chrono::steady_clock::now();
    while (m_inFlight.load() != 0) {
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(ReleaseWaitMs)) {
            m_library.store(library);
            const std::string message = std::string("Middleware: ") + m_name +
                                        " still in use after " + std::to_string(ReleaseWaitMs) +
                                        " ms; the library stays loaded";
            Platform::writeNativeDebugMessage(message.c_str());
            return;
        }
        Platform::sleepNativeThread(1);
    }
    if (term) {
        term(reserved);
    }
    Platform::unloadNativeLibrary(library);
}

bool CMiddlewareModule::reload()
{
    // Only for users: a reload that comes after the last Terminate loads nothing.
    if (m_library.load() || m_userCount == 0) {
        return false;
    }
    Platform::NativeLibrary library = 0;
    if (loadLibrary(library) != MwOk) {
        return false;
    }
    const std::string exportName = std::string(m_name) + "_Initialize";
    if (auto init = reinterpret_cast<InitializeFunction>(
            Platform::resolveNativeSymbol(library, exportName.c_str()))) {
        init(m_savedVersion, nullptr);
    }
    m_library.store(library);
    return true;
}

int CMiddlewareModule::addReloadListener(ReloadListener listener, void* context)
{
    std::lock_guard<Platform::CNativeMutex> lock(m_listenerMutex);
    const int id = m_nextListenerId++;
    m_listeners.push_back(Listener{id, listener, context});
    return id;
}

void CMiddlewareModule::removeReloadListener(int id)
{
    // Waits for a delivery in progress, so the listener's context may go away afterwards.
    std::lock_guard<Platform::CNativeMutex> lock(m_listenerMutex);
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const Listener& entry) { return entry.id == id; }),
                      m_listeners.end());
}

void CMiddlewareModule::tellReloaded()
{
    std::lock_guard<Platform::CNativeMutex> lock(m_listenerMutex);
    for (const Listener& entry : m_listeners) {
        entry.function(entry.context);
    }
}

void CMiddlewareModule::startWatcher()
{
    m_stopEvent = Platform::createNativeEvent();
    if (!m_stopEvent) {
        return;
    }
    // The named events are opened here rather than in the thread, so that a release that comes
    // as soon as Initialize has returned is not missed.
    auto* start =
        new WatcherStart{this, Platform::duplicateNativeEvent(m_stopEvent),
                         openOrCreate(MwReleaseEventName), openOrCreate(MwReloadEventName)};
    m_watcherThread = Platform::startNativeThread(&CMiddlewareModule::watcherMain, start);
    if (!m_watcherThread) {
        Platform::closeNativeEvent(start->stopEvent);
        Platform::closeNativeEvent(start->releaseEvent);
        Platform::closeNativeEvent(start->reloadEvent);
        delete start;
    }
}

void CMiddlewareModule::stopWatcher()
{
    Platform::NativeThread thread = 0;
    Platform::NativeEvent stop = 0;
    {
        std::lock_guard<Platform::CNativeMutex> lock(m_lifecycle);
        // An Initialize in between started a watcher of its own; that one stays.
        if (m_userCount > 0) {
            return;
        }
        thread = m_watcherThread;
        stop = m_stopEvent;
        m_watcherThread = 0;
        m_stopEvent = 0;
    }
    Platform::setNativeEvent(stop);
    if (thread) {
        Platform::waitNativeThread(thread, WatcherStopTimeoutMs);
        Platform::closeNativeThread(thread);
    }
    Platform::closeNativeEvent(stop);
}

void CMiddlewareModule::watcherMain(void* argument)
{
    auto* start = static_cast<WatcherStart*>(argument);
    start->module->watch(start->stopEvent, start->releaseEvent, start->reloadEvent);
    Platform::closeNativeEvent(start->stopEvent);
    Platform::closeNativeEvent(start->releaseEvent);
    Platform::closeNativeEvent(start->reloadEvent);
    delete start;
}

void CMiddlewareModule::watch(Platform::NativeEvent stopEvent, Platform::NativeEvent releaseEvent,
                              Platform::NativeEvent reloadEvent)
{
    const Platform::NativeEvent events[] = {stopEvent, releaseEvent, reloadEvent};
    const Platform::NativeEvent stopOnly[] = {stopEvent};

    bool running = stopEvent && releaseEvent && reloadEvent;
    while (running) {
        const int signalled = Platform::waitForNativeEvents(events, 3, Platform::InfiniteWait);
        if (signalled == 0 || signalled == Platform::WaitFailed) {
            break;
        }
        if (signalled != 1 && signalled != 2) {
            continue;
        }
        bool reloaded = false;
        {
            std::lock_guard<Platform::CNativeMutex> lock(m_lifecycle);
            // A watcher being stopped leaves the library to whoever stops it.
            if (Platform::waitForNativeEvents(stopOnly, 1, 0) == 0) {
                break;
            }
            if (signalled == 1) {
                release(nullptr, true);
            } else {
                reloaded = reload();
            }
        }
        running = Platform::resetNativeEvent(signalled == 1 ? releaseEvent : reloadEvent);
        // Outside the lifecycle mutex: a listener may call the module again.
        if (reloaded) {
            tellReloaded();
        }
    }
}

CMiddlewareModule& fsapiModule()
{
    static auto* module = new CMiddlewareModule("FSAPI");
    return *module;
}

CMiddlewareModule& dmapiModule()
{
    static auto* module = new CMiddlewareModule("DMAPI");
    return *module;
}

CMiddlewareModule& mcapiModule()
{
    static auto* module = new CMiddlewareModule("MCAPI");
    return *module;
}
