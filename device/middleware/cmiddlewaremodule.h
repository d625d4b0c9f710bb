#pragma once

#include "device/middleware/api/middlewareapi.h"

#include "platform/native/cnativemutex.h"
#include "platform/native/nativeevent.h"
#include "platform/native/nativelibrary.h"
#include "platform/native/nativethread.h"

#include <atomic>
#include <cstdint>

/** One module of the connectivity middleware (FSAPI, DMAPI or MCAPI) as the binding sees it:
 *  the library loaded for it, its users, the API version they asked for and the watcher thread
 *  that releases and reloads the library when the middleware announces it.
 *
 *  Calls in flight and release: a forwarding call counts itself in the module's in-flight
 *  counter before it reads the library handle, and out again after the call returns. Whoever
 *  unloads first clears the handle and then waits until the counter is 0 before it terminates
 *  and unloads, so no call can run inside a library that goes away, and normal calls take no
 *  lock. Initialize, Terminate and the watcher's release and reload are serialised among
 *  themselves by the module's lifecycle mutex, which normal calls never touch. */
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

    MwResult loadLibrary(Platform::NativeLibrary& library) const;
    /** Clears the handle, waits for the calls in flight, terminates (when the library exports
     *  it) and unloads. Under the lifecycle mutex. */
    void release(void* reserved, bool onlyWithTerminate);
    /** Reloads and initialises with the saved version, for the watcher. Under the mutex. */
    void reload();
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
};

/** The three modules; they live until the process ends, so that a watcher thread that did not
 *  stop in time never outlives its module. */
CMiddlewareModule& fsapiModule();
CMiddlewareModule& dmapiModule();
CMiddlewareModule& mcapiModule();
