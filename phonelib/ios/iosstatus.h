#pragma once

#include <string>

/** Whether an iPhone on the bus can be used, and if not what the user must do. */
namespace IosStatus {

enum Status
{
    Usable,
    /** The trust dialog is open on the phone (lockdownd: pairing dialog response pending). */
    NotTrusted,
    /** The phone is locked with its passcode, so it cannot show the trust dialog. */
    Locked,
    /** The user tapped "Don't Trust". */
    Refused,
    /** The phone forgot this PC (its settings were reset, or the PC's pairing record). */
    Forgotten,
    /** usbmuxd does not run, though an iPhone is on the bus. */
    NoService,
    /** usbmuxd runs, but this user may not talk to it. */
    PermissionDenied,
    /** The phone does not answer lockdownd. */
    NotAnswering
};

/** What the user must do, in a few words (the phone's description in the device list). */
std::u16string advice(Status status);
/** A sentence or two for the generated log. */
std::u16string explanation(Status status);
/** The status a failed lockdownd handshake (a lockdownd_error_t) stands for. */
Status fromLockdownError(int error);

} // namespace IosStatus
