// A tiny middleware library for the binding's tests. Built four times: without CONAOpenDM
// (STUB_PARTIAL), with a DMAPI_Initialize that fails (STUB_FAILING), without DMAPI_Initialize
// at all (STUB_NO_INITIALIZE), and with a file-system module whose CONAReadFile blocks until
// the test calls stubUnblockReads (STUB_BLOCKING).

#include "middleware/api/middlewareapi.h"

#if defined(STUB_BLOCKING)
#include <condition_variable>
#include <mutex>

namespace {
std::mutex gate;
std::condition_variable opened;
bool unblocked = false;
int readsInside = 0;
} // namespace
#endif

extern "C" {

#if !defined(STUB_NO_INITIALIZE)
MwResult MW_CALL DMAPI_Initialize(std::int32_t, void*)
{
#if defined(STUB_FAILING)
    return -42;
#else
    return 0;
#endif
}
#endif

MwResult MW_CALL DMAPI_Terminate(void*)
{
    return 0;
}

MwResult MW_CALL DMAPI_GetAPIVersion()
{
    return 7;
}

#if defined(STUB_BLOCKING)
MwResult MW_CALL FSAPI_Initialize(std::int32_t, void*)
{
    return 0;
}

MwResult MW_CALL FSAPI_Terminate(void*)
{
    return 0;
}

MwResult MW_CALL FSAPI_GetAPIVersion()
{
    return 7;
}

MwResult MW_CALL CONAReadFile(MwHandle, MwFileInfo* file, std::uint8_t** data, std::uint32_t,
                              const char16_t*)
{
    std::unique_lock<std::mutex> lock(gate);
    ++readsInside;
    opened.wait(lock, [] { return unblocked; });
    --readsInside;
    static std::uint8_t bytes[] = {'o', 'k'};
    file->size = sizeof bytes;
    *data = bytes;
    return 0;
}

MwResult MW_CALL CONAFreeFileDataMemory(std::uint8_t*)
{
    return 0;
}

MwResult MW_CALL CONAFreeFileInfoStructure(MwFileInfo*)
{
    return 0;
}

/** Reads waiting inside CONAReadFile now. */
MW_EXPORT int stubReadsInside()
{
    std::lock_guard<std::mutex> lock(gate);
    return readsInside;
}

/** Lets every read, waiting or to come, return. */
MW_EXPORT void stubUnblockReads()
{
    std::lock_guard<std::mutex> lock(gate);
    unblocked = true;
    opened.notify_all();
}
#endif

} // extern "C"
