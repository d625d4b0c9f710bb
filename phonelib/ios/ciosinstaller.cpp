/*
 * Copies a package to the phone over AFC and then has installation_proxy install it from there.
 * install() first runs upload(), which sends the file chunk by chunk into the staging folder and
 * removes it again when sending fails or is cancelled. It then starts the installation and polls a
 * CInstallState that onStatus() fills from libimobiledevice's thread. The upload has to be
 * finished first, because installation_proxy is handed just the path on the phone. Both halves
 * report through the same progress callback, which cancels by returning false.
 */
#include "phonelib/ios/ciosinstaller.h"

#include "phonelib/ios/ciosdocuments.h"

#include "middleware/provider/providerresults.h"

#include "platform/native/nativetext.h"

#include <libimobiledevice/afc.h>
#include <libimobiledevice/installation_proxy.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// upload() creates this folder and install() builds the target path from it, so both have to use
// the same constant.
constexpr const char* StagingFolder = "PublicStaging";

/** What the phone said about the installation so far; shared with libimobiledevice's status
 *  thread under m_mutex. */
struct CInstallState
{
    std::mutex mutex;
    std::condition_variable changed;
    // The phone's own scale, 0 to 100; install() maps it to the second half of the progress.
    int percent = 0;
    bool complete = false;
    bool failed = false;
    std::string error;
    // Counts every status message, even one without a new percentage, so install() can tell a slow
    // phone from a silent one.
    int messages = 0;
};

// Parses the status before taking the mutex and holds the lock just to store the outcome. data is
// the CInstallState on install()'s stack, which stays valid because install() frees the client
// before it returns.
void onStatus(plist_t, plist_t status, void* data)
{
    auto* state = static_cast<CInstallState*>(data);
    char* errorName = nullptr;
    char* description = nullptr;
    std::uint64_t code = 0;
    // INSTPROXY_E_SUCCESS here means that the status carries no error; any other result is the
    // phone's refusal.
    const bool failed =
        instproxy_status_get_error(status, &errorName, &description, &code) != INSTPROXY_E_SUCCESS;
    char* name = nullptr;
    instproxy_status_get_name(status, &name);
    // Stays -1 when the status has no percentage, and the range test below then ignores it.
    int percent = -1;
    instproxy_status_get_percent_complete(status, &percent);
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        ++state->messages;
        if (failed) {
            state->failed = true;
            state->error = errorName ? errorName : "unknown error";
            if (description) {
                state->error += std::string(": ") + description;
            }
            // A phone's text goes to a terminal: keep it short and printable.
            if (state->error.size() > 200) {
                state->error.resize(200);
            }
            // Without the cast, bytes from 0x80 up could be negative where char is signed, and
            // UTF-8 letters would turn into question marks.
            for (char& c : state->error) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    c = '?';
                }
            }
        } else if (name && std::strcmp(name, "Complete") == 0) {
            // Setting 100 together with complete lets install() report the final progress even if
            // the phone never sent that percentage.
            state->complete = true;
            state->percent = 100;
        } else if (percent >= 0 && percent <= 100 && percent > state->percent) {
            // The percentage only rises, so a late or repeated lower value cannot move the
            // progress backwards.
            state->percent = percent;
        }
    }
    state->changed.notify_all();
    std::free(errorName);
    std::free(description);
    std::free(name);
}

} // namespace

// Checks the local file before it opens any connection, then returns 0 with the whole package at
// target or an error code.
std::int32_t CIosInstaller::upload(idevice_t device, lockdownd_client_t lockdown,
                                   const std::filesystem::path& package, const std::string& target,
                                   const CPhoneBackend::Progress& progress, const GoneCheck& gone)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(package, error);
    if (error || !std::filesystem::is_regular_file(package, error)) {
        return ProviderErrorNotFound;
    }
    if (size > MaxPackageSize) {
        return ProviderErrorTooLarge;
    }
    std::ifstream in(package, std::ios::binary);
    if (!in) {
        return ProviderErrorNotFound;
    }
    lockdownd_service_descriptor_t service = nullptr;
    if (lockdownd_start_service(lockdown, "com.apple.afc", &service) != LOCKDOWN_E_SUCCESS) {
        // A failed start looks the same for an unplugged phone and for one that declines, so
        // gone() decides which code the caller gets.
        return gone() ? ProviderErrorNotConnected : ProviderErrorRefused;
    }
    afc_client_t afc = nullptr;
    const afc_error_t made = afc_client_new(device, service, &afc);
    lockdownd_service_descriptor_free(service);
    if (made != AFC_E_SUCCESS) {
        return ProviderErrorIo;
    }
    std::int32_t result = 0;
    const afc_error_t folder = afc_make_directory(afc, StagingFolder);
    std::uint64_t handle = 0;
    // A folder left from an earlier installation is as good as a new one.
    if (folder != AFC_E_SUCCESS && folder != AFC_E_OBJECT_EXISTS) {
        result = CIosDocuments::resultOf(folder);
    } else if (const afc_error_t opened =
                   afc_file_open(afc, target.c_str(), AFC_FOPEN_WRONLY, &handle)) {
        result = CIosDocuments::resultOf(opened);
    } else {
        std::vector<char> chunk(ChunkSize);
        std::uintmax_t sent = 0;
        // Gives the caller a chance to cancel before the first byte is sent. An empty package
        // skips the loop below, so the division by size is never reached with 0.
        if (!progress(0)) {
            result = ProviderErrorCancelled;
        }
        while (result == 0 && sent < size) {
            in.read(chunk.data(), std::streamsize(chunk.size()));
            const std::uint32_t got = std::uint32_t(in.gcount());
            // The last chunk is usually short, which is fine; nothing at all before size bytes
            // were sent means the file shrank or could not be read.
            if (got == 0) {
                result = ProviderErrorIo;
                break;
            }
            std::uint32_t written = 0;
            if (const afc_error_t wrote = afc_file_write(afc, handle, chunk.data(), got, &written);
                wrote != AFC_E_SUCCESS || written != got) {
                result = wrote ? CIosDocuments::resultOf(wrote) : ProviderErrorIo;
                break;
            }
            sent += got;
            // Uploading fills the first half: 25 MiB sent of 100 MiB gives 25 * 50 / 100 = 12.
            if (!progress(int(sent * 50 / size))) {
                result = ProviderErrorCancelled;
            }
        }
        afc_file_close(afc, handle);
        // The handle is closed first, then the incomplete file is removed so that it does not stay
        // on the phone.
        if (result) {
            afc_remove_path(afc, target.c_str());
        }
    }
    afc_client_free(afc);
    // Unplugging shows up as some AFC error, so it is renamed here; a cancel keeps its own code.
    if (result && result != ProviderErrorCancelled && gone()) {
        return ProviderErrorNotConnected;
    }
    return result;
}

std::int32_t CIosInstaller::install(idevice_t device, lockdownd_client_t lockdown,
                                    const std::filesystem::path& package,
                                    const std::u16string& name,
                                    const CPhoneBackend::Progress& progress, const GoneCheck& gone)
{
    const std::string target = std::string(StagingFolder) + "/" + Platform::toUtf8(name);
    if (const std::int32_t result = upload(device, lockdown, package, target, progress, gone)) {
        return result;
    }
    lockdownd_service_descriptor_t service = nullptr;
    if (lockdownd_start_service(lockdown, "com.apple.mobile.installation_proxy", &service) !=
        LOCKDOWN_E_SUCCESS) {
        return gone() ? ProviderErrorNotConnected : ProviderErrorRefused;
    }
    instproxy_client_t proxy = nullptr;
    const instproxy_error_t made = instproxy_client_new(device, service, &proxy);
    // The descriptor is needed just to make the client and is freed whether or not that worked.
    lockdownd_service_descriptor_free(service);
    if (made != INSTPROXY_E_SUCCESS) {
        return ProviderErrorIo;
    }
    CInstallState state;
    plist_t options = instproxy_client_options_new();
    const instproxy_error_t started =
        instproxy_install(proxy, target.c_str(), options, &onStatus, &state);
    instproxy_client_options_free(options);
    std::int32_t result = 0;
    if (started != INSTPROXY_E_SUCCESS) {
        result = ProviderErrorIo;
    } else {
        int reported = -1;
        int silentSteps = 0;
        int lastMessages = 0;
        // The lock ends with this block, before the client is freed. Freeing waits for the status
        // thread, which may itself be waiting for this mutex, so holding it there would deadlock.
        std::unique_lock<std::mutex> lock(state.mutex);
        for (;;) {
            // A timeout, a message and a spurious wakeup are handled alike, since the state is
            // examined afresh after each wait.
            state.changed.wait_for(lock, std::chrono::milliseconds(WaitStepMs));
            if (state.failed) {
                std::fprintf(stderr, "diagnova phones: the iPhone refused the package: %s\n",
                             state.error.c_str());
                result = ProviderErrorRefused;
                break;
            }
            const int percent = state.percent;
            const bool complete = state.complete;
            // Any new message resets the count. With steps of 100 ms, 1200 silent ones in a row
            // reach the limit of 120000 ms.
            silentSteps = state.messages == lastMessages ? silentSteps + 1 : 0;
            lastMessages = state.messages;
            // The callbacks run unlocked, so a slow progress() or gone() does not block the status
            // thread.
            lock.unlock();
            bool goOn = true;
            if (percent != reported) {
                reported = percent;
                // 0 becomes 50, 45 becomes 72 and 100 becomes 100.
                goOn = progress(50 + percent / 2);
            }
            lock.lock();
            // Tested before goOn: once the phone has finished, a cancel from the last progress
            // call comes too late and the result is success.
            if (complete) {
                break;
            }
            if (!goOn) {
                result = ProviderErrorCancelled;
                break;
            }
            lock.unlock();
            const bool lost = gone();
            lock.lock();
            if (lost) {
                result = ProviderErrorNotConnected;
                break;
            }
            if (std::uint64_t(silentSteps) * WaitStepMs >= SilenceLimitMs) {
                result = ProviderErrorTimedOut;
                break;
            }
        }
    }
    // Freeing the client closes its connection and waits for the status thread, so no
    // callback comes after this.
    instproxy_client_free(proxy);
    return result;
}
