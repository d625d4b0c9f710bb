#pragma once

#include "middleware/api/middlewareapi.h"

#include "platform/native/cnativemutex.h"
#include "platform/native/nativeevent.h"
#include "platform/native/nativelibrary.h"
#include "platform/native/nativethread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

/** One module of the connectivity middleware (FSAPI, DMAPI or MCAPI) as the binding sees it:
 *  the library loaded for it, its users, the API version they asked for and the watcher thread
 *  that releases and reloads the library when the middleware announces it.
 *
 *  Calls in flight and release: a forwarding call, and a CModuleHold for its whole life, counts
 *  itself in the module's in-flight counter before it reads the library handle, and out again
 *  at its end. Whoever unloads first clears the handle and then waits a bounded time until the
 *  counter is 0 before it terminates and unloads; when the time runs out the handle is put
 *  back, the library stays loaded and a debug message says so. So no call runs inside a library
 *  that goes away, and normal calls take no lock. Calls made by a thread that holds the module
 *  go to the library it holds, never to one loaded after it. Initialize, Terminate and the
 *  watcher's release and reload are serialised among themselves by the module's lifecycle
 *  mutex, which normal calls never touch.
 *
 *  Reload listeners are called on the watcher thread after a reload, under the listener mutex
 *  only (not the lifecycle mutex), so they may call the module; they must not add or remove
 *  listeners themselves. */
class CMiddlewareModule
{
public:
    /** \a name is the module's name ("FSAPI", "DMAPI" or "MCAPI"): its registry value and the
     *  prefix of its initialise and terminate exports. */
    explicit CMiddlewareModule(const char* name);
    CMiddlewareModule(const CMiddlewareModule&) = delete;
    CMiddlewareModule& operator=(const CMiddlewareModule&) = delete;

    MwResult initialize(std::int32_t version, void* reserved);
    MwResult terminate(void* reserved);

    /** Told after the watcher loaded and initialised the library again. */
    using ReloadListener = void (*)(void* context);
    /** Adds \a listener with \a context; returns its number for removeReloadListener. */
    int addReloadListener(ReloadListener listener, void* context);
    /** Removes the listener numbered \a id; once this returns it is not called any more. */
    void removeReloadListener(int id);

    /** The file of the library loaded for the module now, as the loader names it; empty when
     *  none is loaded. */
    std::u16string libraryPath();

    /** How long a release waits for calls in flight before it leaves the library loaded. */
    static constexpr std::uint32_t ReleaseWaitMs = 3000;

    /** Calls the library's export \a name as a function of type \a Function. */
    template <typename Function, typename... Arguments>
    MwResult forward(const char* name, Arguments... arguments)
    {
        CCallGuard call(*this);
        if (!call.library()) {
            return MwErrorNotLoaded;
        }
        void* address = Platform::resolveNativeSymbol(call.library(), name);
        if (!address) {
            return MwErrorFunctionNotFound;
        }
        return reinterpret_cast<Function>(address)(arguments...);
    }

private:
    friend class CModuleHold;

    using InitializeFunction = decltype(&FSAPI_Initialize);
    using TerminateFunction = decltype(&FSAPI_Terminate);

    /** Counts one forwarding call in flight for its whole run. */
    class CCallGuard
    {
    public:
        explicit CCallGuard(CMiddlewareModule& module);
        ~CCallGuard();
        CCallGuard(const CCallGuard&) = delete;
        CCallGuard& operator=(const CCallGuard&) = delete;
        Platform::NativeLibrary library() const { return m_library; }

    private:
        CMiddlewareModule& m_module;
        Platform::NativeLibrary m_library;
    };

    /** Counts one user in flight and returns the library it may use: the one this thread holds
     *  already, else the current one (0 when none). */
    Platform::NativeLibrary enter();
    void leave();
    /** enter() for a CModuleHold: the library stays this thread's until the matching
     *  endHold(). */
    Platform::NativeLibrary beginHold();
    void endHold();

    MwResult loadLibrary(Platform::NativeLibrary& library) const;
    /** Clears the handle, waits a bounded time for the calls in flight, terminates (when the
     *  library exports it) and unloads. Under the lifecycle mutex. */
    void release(void* reserved, bool onlyWithTerminate);
    /** Reloads and initialises with the saved version, for the watcher; true when it loaded
     *  the library. Under the mutex. */
    bool reload();
    void tellReloaded();
    void startWatcher();
    /** Takes the watcher out of the module and stops it: signal, wait at most 1000 ms, close. */
    void stopWatcher();
    static void watcherMain(void* argument);
    void watch(Platform::NativeEvent stopEvent, Platform::NativeEvent releaseEvent,
               Platform::NativeEvent reloadEvent);

    const char* m_name;
    std::atomic<Platform::NativeLibrary> m_library{0};
    std::atomic<int> m_inFlight{0};
    std::uint32_t m_userCount = 0;
    std::int32_t m_savedVersion = 0;
    Platform::NativeThread m_watcherThread = 0;
    Platform::NativeEvent m_stopEvent = 0;
    Platform::CNativeMutex m_lifecycle;

    struct Listener
    {
        int id;
        ReloadListener function;
        void* context;
    };
    Platform::CNativeMutex m_listenerMutex;
    std::vector<Listener> m_listeners;
    int m_nextListenerId = 1;
};

/** The three modules; they live until the process ends, so that a watcher thread that did not
 *  stop in time never outlives its module. */
CMiddlewareModule& fsapiModule();
CMiddlewareModule& dmapiModule();
CMiddlewareModule& mcapiModule();
