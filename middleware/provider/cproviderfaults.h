#pragma once

#include "platform/native/cnativemutex.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

/** Faults a provider library plays on purpose, so that the program's failure paths can be
 *  tried against the real library. DIAGNOVA_MW_FAULTS (or the substitute's older
 *  DIAGNOVA_SIM_FAULTS) names a file (read when the first module is initialised) that lists
 *  exported functions and what each does instead of its normal work:
 *
 *      CONAReadFile = fail                 returns ProviderErrorInjected, or the code after "fail"
 *      CONAGetDevice = null                works, then leaves null strings in its records
 *      CONAInstallApplication = stall 1500 waits that many milliseconds first, then works
 *      CONAReadFile = unplug               the phone goes away in the middle of the transfer
 *
 *  The file is read again whenever its size or time changes, so the faults of a loaded library
 *  can change between calls. Damaged lines are skipped with a message on stderr; a file larger
 *  than 64 KiB means no faults.
 *
 *  Threads: any caller thread; m_mutex guards the cached list and is never held while a call
 *  stalls. */
class CProviderFaults
{
public:
    enum Kind
    {
        None,
        Fail,
        NullStrings,
        Stall,
        Unplug
    };
    struct Fault
    {
        Kind kind = None;
        std::int32_t code = 0;
        std::uint32_t milliseconds = 0;
    };

    CProviderFaults() = default;
    CProviderFaults(const CProviderFaults&) = delete;
    CProviderFaults& operator=(const CProviderFaults&) = delete;

    /** Takes the fault file from DIAGNOVA_SIM_FAULTS (none when unset). */
    void configure();
    /** The fault for the export \a function now. */
    Fault fault(const char* function);
    /** For the start of the export \a function: stalls when asked, then gives the result the
     *  call must return at once (0: go on, with \a fault telling what else to play). */
    std::int32_t enter(const char* function, Fault& fault);
    /** How many calls played a fault so far. */
    int played() const { return m_played.load(); }

private:
    void reread();

    Platform::CNativeMutex m_mutex;
    std::filesystem::path m_file;
    std::filesystem::file_time_type m_time{};
    std::uintmax_t m_size = std::uintmax_t(-1);
    std::map<std::string, Fault> m_faults;
    std::atomic<int> m_played{0};
};
