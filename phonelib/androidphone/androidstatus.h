#pragma once

#include <string>

/** Whether an Android phone on the bus can be used, and if not what the user must do; shared
 *  by the adb and the MTP backends. */
namespace AndroidStatus {

enum Status
{
    Usable,
    /** adb: the phone has not accepted this computer's key ("Allow USB debugging?"). */
    Unauthorized,
    /** adb: the phone is known but does not answer (still connecting, or stuck). */
    Offline,
    /** adb: this user may not open the phone's USB device (no udev rule grants it). */
    NoPermission,
    /** adb: the phone runs its bootloader, recovery or sideload mode. */
    OtherMode,
    /** MTP: another program (a file manager, gvfs) holds the phone. */
    Busy,
    /** MTP: this user may not open the phone's USB device. */
    PermissionDenied,
    /** MTP: the phone is locked, or has file transfer switched off, so it shows no storage. */
    NoStorage
};

/** What the user must do, in a few words (the phone's description in the device list). */
std::u16string advice(Status status);
/** A sentence or two for the generated log. */
std::u16string explanation(Status status);

} // namespace AndroidStatus
