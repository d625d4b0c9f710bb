#pragma once

// Result codes of the substitute middleware for its own failures. Like every middleware code
// they are negative 32-bit values; 0 is success. The substitute never returns the binding's
// codes 0x80100004, 0x80100100 and 0x80100101.

#include <cstdint>

/** The module of the function was not initialised, or Terminate had no user left. */
constexpr std::int32_t SimErrorNotInitialized = std::int32_t(0x80200001u);
/** Initialize asked for an API version the substitute does not offer (it offers 1 to 30). */
constexpr std::int32_t SimErrorUnsupportedVersion = std::int32_t(0x80200002u);
/** A null pointer where an address is needed, or a value out of range. */
constexpr std::int32_t SimErrorInvalidParameter = std::int32_t(0x80200003u);
/** A handle that is not open. */
constexpr std::int32_t SimErrorInvalidHandle = std::int32_t(0x80200004u);
/** No phone with that serial number or device ID is plugged in. */
constexpr std::int32_t SimErrorDeviceNotFound = std::int32_t(0x80200005u);
/** The phone is plugged in but not reachable on the medium asked for (or on none at all). */
constexpr std::int32_t SimErrorNotConnected = std::int32_t(0x80200006u);
/** A device path that would leave the phone's file system: "..", "." or characters a phone
 *  path cannot hold, a drive the phone does not have, or a link pointing outside. Such a path
 *  is never read or written. */
constexpr std::int32_t SimErrorPathRefused = std::int32_t(0x80200007u);
/** The file or folder does not exist on the phone (or, for an installation, on the PC). */
constexpr std::int32_t SimErrorNotFound = std::int32_t(0x80200008u);
/** Reading or writing failed. */
constexpr std::int32_t SimErrorIo = std::int32_t(0x80200009u);
/** A file larger than the substitute transfers (64 MiB). */
constexpr std::int32_t SimErrorTooLarge = std::int32_t(0x8020000Au);
/** CONACancel stopped the operation. */
constexpr std::int32_t SimErrorCancelled = std::int32_t(0x8020000Bu);
/** A pointer given back to a free function that the substitute did not hand out (or that was
 *  freed already); nothing is freed. */
constexpr std::int32_t SimErrorInvalidPointer = std::int32_t(0x8020000Cu);
/** A record kind or option the substitute does not know. */
constexpr std::int32_t SimErrorNotSupported = std::int32_t(0x8020000Du);

/** A failure played on purpose: the fault file (DIAGNOVA_SIM_FAULTS) names the function. */
constexpr std::int32_t SimErrorInjected = std::int32_t(0x8020000Eu);

/** The API version the substitute offers and reports. */
constexpr std::int32_t SimApiVersion = 30;

extern "C" {
/** Number of blocks (strings, arrays, file data) handed out and not freed yet. For tests that
 *  look for leaks; resolve it by name like the other exports. */
using SimOutstandingAllocationsFunction = std::int32_t (*)();
/** Number of handles (device manager, file system, media manager) open now. */
using SimOpenHandlesFunction = std::int32_t (*)();
/** Number of calls that played a fault of the fault file. */
using SimFaultsPlayedFunction = std::int32_t (*)();
}
