#pragma once

// Result codes of the substitute middleware for its own failures: the provider's codes
// (middleware/provider/providerresults.h) under the names the substitute's tool and tests use.
// The substitute never returns the binding's codes 0x80100004, 0x80100100 and 0x80100101.

#include "middleware/provider/providerresults.h"

#include <cstdint>

constexpr std::int32_t SimErrorNotInitialized = ProviderErrorNotInitialized;
constexpr std::int32_t SimErrorUnsupportedVersion = ProviderErrorUnsupportedVersion;
constexpr std::int32_t SimErrorInvalidParameter = ProviderErrorInvalidParameter;
constexpr std::int32_t SimErrorInvalidHandle = ProviderErrorInvalidHandle;
constexpr std::int32_t SimErrorDeviceNotFound = ProviderErrorDeviceNotFound;
/** The phone is plugged in but not reachable on the medium asked for (or on none at all). */
constexpr std::int32_t SimErrorNotConnected = ProviderErrorNotConnected;
/** A device path that would leave the phone's file system: "..", "." or characters a phone
 *  path cannot hold, a drive the phone does not have, or a link pointing outside. Such a path
 *  is never read or written. */
constexpr std::int32_t SimErrorPathRefused = ProviderErrorPathRefused;
constexpr std::int32_t SimErrorNotFound = ProviderErrorNotFound;
constexpr std::int32_t SimErrorIo = ProviderErrorIo;
/** A file larger than the substitute transfers (64 MiB). */
constexpr std::int32_t SimErrorTooLarge = ProviderErrorTooLarge;
constexpr std::int32_t SimErrorCancelled = ProviderErrorCancelled;
constexpr std::int32_t SimErrorInvalidPointer = ProviderErrorInvalidPointer;
constexpr std::int32_t SimErrorNotSupported = ProviderErrorNotSupported;
/** A failure played on purpose: the fault file (DIAGNOVA_SIM_FAULTS) names the function. */
constexpr std::int32_t SimErrorInjected = ProviderErrorInjected;

/** The API version the substitute offers and reports. */
constexpr std::int32_t SimApiVersion = ProviderApiVersion;

extern "C" {
/** "DiagnovaSim_OutstandingAllocations", the substitute's older name of
 *  "DiagnovaProvider_OutstandingAllocations". */
using SimOutstandingAllocationsFunction = ProviderOutstandingAllocationsFunction;
/** "DiagnovaSim_OpenHandles". */
using SimOpenHandlesFunction = ProviderOpenHandlesFunction;
/** "DiagnovaSim_FaultsPlayed". */
using SimFaultsPlayedFunction = ProviderFaultsPlayedFunction;
}
