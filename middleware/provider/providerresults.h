#pragma once

// Result codes of a middleware library made with the provider for its own failures. Like every
// middleware code they are negative 32-bit values; 0 is success. A provider library never
// returns the binding's codes 0x80100004, 0x80100100 and 0x80100101.

#include <cstdint>

/** The module of the function was not initialised, or Terminate had no user left. */
constexpr std::int32_t ProviderErrorNotInitialized = std::int32_t(0x80200001u);
/** Initialize asked for an API version the library does not offer (it offers 1 to 30). */
constexpr std::int32_t ProviderErrorUnsupportedVersion = std::int32_t(0x80200002u);
/** A null pointer where an address is needed, or a value out of range. */
constexpr std::int32_t ProviderErrorInvalidParameter = std::int32_t(0x80200003u);
/** A handle that is not open. */
constexpr std::int32_t ProviderErrorInvalidHandle = std::int32_t(0x80200004u);
/** No phone with that serial number or device ID is listed. */
constexpr std::int32_t ProviderErrorDeviceNotFound = std::int32_t(0x80200005u);
/** The phone is listed but not reachable on the medium asked for (or on none at all), or it
 *  went away during the call. */
constexpr std::int32_t ProviderErrorNotConnected = std::int32_t(0x80200006u);
/** A device path that would leave the part of the phone a library reaches: "..", "." or
 *  characters a phone path cannot hold, a drive the phone does not have, or a link pointing
 *  outside. Such a path is never read or written. */
constexpr std::int32_t ProviderErrorPathRefused = std::int32_t(0x80200007u);
/** The file or folder does not exist on the phone (or, for an installation, on the PC). */
constexpr std::int32_t ProviderErrorNotFound = std::int32_t(0x80200008u);
/** Reading or writing failed, or the phone's answer was damaged. */
constexpr std::int32_t ProviderErrorIo = std::int32_t(0x80200009u);
/** A file larger than the library transfers (64 MiB). */
constexpr std::int32_t ProviderErrorTooLarge = std::int32_t(0x8020000Au);
/** CONACancel stopped the operation. */
constexpr std::int32_t ProviderErrorCancelled = std::int32_t(0x8020000Bu);
/** A pointer given back to a free function that the library did not hand out (or that was
 *  freed already); nothing is freed. */
constexpr std::int32_t ProviderErrorInvalidPointer = std::int32_t(0x8020000Cu);
/** A record kind or option the library does not know, or an operation the phone does not
 *  offer. */
constexpr std::int32_t ProviderErrorNotSupported = std::int32_t(0x8020000Du);
/** A failure played on purpose: the fault file (DIAGNOVA_MW_FAULTS) names the function. */
constexpr std::int32_t ProviderErrorInjected = std::int32_t(0x8020000Eu);
/** The phone is on the bus but cannot be used yet: it does not trust this PC, refused the
 *  pairing, or the service that reaches it is not running or not open to this user. Its
 *  record says what to do. */
constexpr std::int32_t ProviderErrorNotUsable = std::int32_t(0x8020000Fu);
/** The phone stopped answering within the time a transfer may take. */
constexpr std::int32_t ProviderErrorTimedOut = std::int32_t(0x80200010u);
/** The phone refused the operation (an installation the phone rejected, a service it would
 *  not start). */
constexpr std::int32_t ProviderErrorRefused = std::int32_t(0x80200011u);

/** The API version a provider library offers and reports. */
constexpr std::int32_t ProviderApiVersion = 30;

extern "C" {
/** Number of blocks (strings, arrays, file data) handed out and not freed yet. For tests that
 *  look for leaks; resolve "DiagnovaProvider_OutstandingAllocations" by name like the other
 *  exports. */
using ProviderOutstandingAllocationsFunction = std::int32_t (*)();
/** "DiagnovaProvider_OpenHandles": handles (device manager, file system, media manager) open
 *  now. */
using ProviderOpenHandlesFunction = std::int32_t (*)();
/** "DiagnovaProvider_FaultsPlayed": calls that played a fault of the fault file. */
using ProviderFaultsPlayedFunction = std::int32_t (*)();
/** "DiagnovaProvider_Version": the library's name and version ("diagnova-phones 1.0.0"), a
 *  static string. */
using ProviderVersionFunction = const char* (*)();
}
