#pragma once

#include "middleware/provider/cphoneaddress.h"
#include "middleware/provider/cphoneevents.h"
#include "middleware/provider/cphonefile.h"
#include "middleware/provider/cphonemedium.h"
#include "middleware/provider/cphonerecord.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/** One kind of phone behind a middleware library made with the provider (simulated phones,
 *  iPhones, ...). The provider holds the exports, handles, allocations, faults and the
 *  notification thread; a backend only lists its phones and moves files. A library is a list
 *  of backends (createPhoneBackends()); its phones are the phones of all of them, a serial
 *  number listed by an earlier backend hiding the same one of a later backend.
 *
 *  Threads and order:
 *  - start() and stop() come on a caller's thread, one at a time, under the provider's
 *    lifecycle lock: start() when the first module is initialised, stop() after the last
 *    terminate. No other call comes before start() or after stop() returned, and stop() comes
 *    only after every other call of the backend has returned.
 *  - readPhones() comes on one thread at a time: once on the initialising thread right after
 *    start(), then only on the provider's watcher thread.
 *  - media(), checkFolder(), readFile() and install() come on any caller thread, at the same
 *    time as each other and as readPhones(); a backend guards its own state.
 *  - The backend may call CPhoneEvents::phonesChanged() on any thread between start() and the
 *    end of stop() (the provider ignores it after that).
 *
 *  Paths are the phone paths the program uses ("C:\Data\Diagnova\x.xml"); each backend maps
 *  them onto its phones and refuses what leaves the part it serves (ProviderErrorPathRefused)
 *  or does not exist there (ProviderErrorNotFound). Results are 0 or ProviderError... codes. */
class CPhoneBackend
{
public:
    /** Progress of a transfer, 0 to 100 and rising, called on the transfer's thread; returning
     *  false cancels it: the backend stops soon, closes what it opened and answers
     *  ProviderErrorCancelled. */
    using Progress = std::function<bool(int percent)>;

    virtual ~CPhoneBackend() = default;

    /** Starts watching for phones; \a events lives until stop() returned. */
    virtual void start(CPhoneEvents& events) = 0;
    /** Stops watching and lets go of every phone; waits for the backend's own threads. */
    virtual void stop() = 0;

    /** Every how many milliseconds the watcher asks readPhones() without being told; 0: only
     *  after phonesChanged() and at a refresh. */
    virtual std::uint32_t pollInterval() const { return 0; }

    /** Puts the phones now into \a phones and answers true, or answers false (leaving
     *  \a phones alone) when nothing changed since the last call. \a refresh asks for a fresh
     *  look at the phones (CONARefreshDeviceList), not the backend's last knowledge. The first
     *  call after start() always fills \a phones. */
    virtual bool readPhones(bool refresh, std::vector<CPhoneRecord>& phones) = 0;

    /** The PC's media this backend reports now (MCAPI). */
    virtual std::vector<CPhoneMedium> media() = 0;

    /** Whether \a folder, absolute or relative to \a currentFolder, is a folder of the phone;
     *  its normal form in \a normalFolder. */
    virtual std::int32_t checkFolder(const CPhoneAddress& phone, const std::u16string& folder,
                                     const std::u16string& currentFolder,
                                     std::u16string& normalFolder) = 0;
    /** Reads the phone file \a devicePath (absolute, or relative to \a currentFolder) into
     *  \a file, reporting progress from 0 to 100. */
    virtual std::int32_t readFile(const CPhoneAddress& phone, const std::u16string& devicePath,
                                  const std::u16string& currentFolder, CPhoneFile& file,
                                  const Progress& progress) = 0;
    /** Installs the PC's package file \a package, known on the phone as \a name, into
     *  \a targetFolder (empty: where the phone installs packages), reporting progress. */
    virtual std::int32_t install(const CPhoneAddress& phone, const std::filesystem::path& package,
                                 const std::u16string& name, const std::u16string& targetFolder,
                                 const std::u16string& currentFolder, const Progress& progress) = 0;

    /** For the fault file's "unplug": makes \a phone go away as if unplugged. False when the
     *  backend cannot (the fault then plays as a lost connection only). */
    virtual bool losePhone(const CPhoneAddress& phone)
    {
        (void)phone;
        return false;
    }
};

/** The backends of the library, in order: defined once by each library made with
 *  add_middleware_library(). Called once, when the library is loaded. */
std::vector<std::unique_ptr<CPhoneBackend>> createPhoneBackends();
