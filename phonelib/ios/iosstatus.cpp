/*
 * Turns the result of a lockdownd handshake into a status, and a status into words for the user.
 * fromLockdownError() reduces the library's codes to a few statuses; advice() gives a short line
 * and explanation() a longer text for the same status, so a new status needs a case in both.
 * Nothing is kept between calls.
 */
#include "phonelib/ios/iosstatus.h"

#include <libimobiledevice/lockdown.h>

namespace IosStatus {

// Usable gives an empty text, as there is nothing to do. The switch has no default, so a compiler
// can warn about a status without a case; NotAnswering and values outside the enum share the last
// return.
std::u16string advice(Status status)
{
    switch (status) {
    case Usable:
        return std::u16string();
    case NotTrusted:
        return u"Unlock the phone and tap Trust";
    case Locked:
        return u"Unlock the phone with its passcode, then tap Trust";
    case Refused:
        return u"Trust was refused: unplug the phone, plug it in again and tap Trust";
    case Forgotten:
        return u"The phone no longer trusts this PC: unplug it, plug it in again and tap Trust";
    case NoService:
        return u"Start the usbmuxd service";
    case PermissionDenied:
        return u"Permission denied: this user may not use the usbmuxd service";
    case NotAnswering:
        break;
    }
    return u"The phone does not answer: unplug it and plug it in again";
}

std::u16string explanation(Status status)
{
    switch (status) {
    case Usable:
        return std::u16string();
    case NotTrusted:
        return u"The phone does not trust this PC yet. Unlock the phone and tap Trust in the "
               u"dialog it shows; the phone then appears by itself. Refresh the logs afterwards.";
    case Locked:
        return u"The phone is locked, so it cannot ask whether to trust this PC. Unlock it with "
               u"its passcode and tap Trust; then refresh the logs.";
    case Refused:
        return u"Trust in this PC was refused on the phone. Unplug the phone, plug it in again "
               u"and tap Trust this time; then refresh the logs.";
    case Forgotten:
        return u"The phone no longer knows this PC (its location and privacy settings were reset "
               u"or the PC's pairing record is gone). Unplug it, plug it in again and tap Trust.";
    case NoService:
        return u"An iPhone is on the USB bus, but the usbmuxd service that reaches it does not "
               u"run. Start it (as administrator: systemctl start usbmuxd), then refresh.";
    case PermissionDenied:
        return u"The usbmuxd service runs, but this user may not connect to it "
               u"(/var/run/usbmuxd). Ask the administrator to open it to this user.";
    case NotAnswering:
        break;
    }
    return u"The phone is on the bus but does not answer. Unplug it, wait a moment, plug it in "
           u"again and refresh.";
}

// Does not yield NoService or PermissionDenied: those concern reaching usbmuxd, before there is a
// handshake, so a caller has to set them itself.
Status fromLockdownError(int error)
{
    switch (error) {
    case LOCKDOWN_E_SUCCESS:
        return Usable;
    case LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING:
        return NotTrusted;
    case LOCKDOWN_E_PASSWORD_PROTECTED:
        return Locked;
    case LOCKDOWN_E_USER_DENIED_PAIRING:
        return Refused;
    // Three codes with one remedy: whichever side lost or rejects the pairing, the phone must be
    // trusted anew.
    case LOCKDOWN_E_INVALID_HOST_ID:
    case LOCKDOWN_E_INVALID_PAIR_RECORD:
    case LOCKDOWN_E_MISSING_PAIR_RECORD:
        return Forgotten;
    // Codes without a case of their own count as no answer.
    default:
        return NotAnswering;
    }
}

} // namespace IosStatus
