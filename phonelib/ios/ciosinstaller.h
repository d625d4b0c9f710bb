#pragma once

#include "middleware/provider/cphonebackend.h"

#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

/** Installs a package on a trusted iPhone: AFC uploads it to PublicStaging (progress 0 to
 *  50), then installation_proxy installs it (50 to 100, from the phone's PercentComplete).
 *  The phone answers on a thread of libimobiledevice; install() waits for it in steps of
 *  WaitStepMs, giving up when the phone is gone, the caller cancels, or the phone says
 *  nothing for SilenceLimitMs. The phone installs signed application packages only; it
 *  refuses anything else with an error, which install() reports as ProviderErrorRefused.
 *
 *  Threads: install() on the transfer's thread; the status callback on libimobiledevice's
 *  thread, which install() ends (by freeing the client) before it returns. */
class CIosInstaller
{
public:
    static constexpr std::uint32_t WaitStepMs = 100;
    static constexpr std::uint32_t SilenceLimitMs = 120000;
    static constexpr std::uint64_t MaxPackageSize = 1024ull * 1024 * 1024;
    static constexpr std::uint32_t ChunkSize = 64 * 1024;

    /** Whether the phone went away (unplugged) since the transfer began. */
    using GoneCheck = std::function<bool()>;

    std::int32_t install(idevice_t device, lockdownd_client_t lockdown,
                         const std::filesystem::path& package, const std::u16string& name,
                         const CPhoneBackend::Progress& progress, const GoneCheck& gone);

private:
    std::int32_t upload(idevice_t device, lockdownd_client_t lockdown,
                        const std::filesystem::path& package, const std::string& target,
                        const CPhoneBackend::Progress& progress, const GoneCheck& gone);
};
