/*
 * Turns a phone's status into English text for the user: a short instruction from one function, a
 * fuller account with the remedy from the other. Both are plain switches over the same enumeration
 * and keep no state, so a new status needs a case in each. Usable yields an empty text in both, as
 * there is nothing to do.
 */
#include "phonelib/androidphone/androidstatus.h"

namespace AndroidStatus {

std::u16string advice(Status status)
{
    // There is no default label, so a compiler can warn when a new status has no case here.
    switch (status) {
    case Usable:
        return std::u16string();
    case Unauthorized:
        return u"Unlock the phone and tap Allow to allow USB debugging";
    case Offline:
        return u"The phone does not answer: unplug it and plug it in again";
    // The adb and the MTP form of missing access share this short text; explanation() keeps them
    // apart because each needs another package.
    case NoPermission:
    case PermissionDenied:
        return u"No permission for the phone: install its udev rules, then plug it in again";
    case OtherMode:
        return u"The phone is not started normally: restart it";
    case Busy:
        return u"Another program uses the phone: close it, then plug the phone in again";
    case NoStorage:
        return u"Unlock the phone and choose File transfer for USB";
    }
    // Reached for a value outside the enumeration, such as a number cast to Status; it gets the
    // same empty text as Usable.
    return std::u16string();
}

std::u16string explanation(Status status)
{
    switch (status) {
    case Usable:
        return std::u16string();
    case Unauthorized:
        return u"The phone has not allowed USB debugging for this computer yet. Unlock it: it "
               u"shows \"Allow USB debugging?\" with this computer's key; tap Allow (and \"Always "
               u"allow from this computer\"), then refresh.";
    case Offline:
        return u"The phone is connected but does not answer the adb server. Unplug it and plug "
               u"it in again; if it stays offline, switch USB debugging off and on in the "
               u"phone's developer options.";
    case NoPermission:
        return u"This user may not open the phone's USB device. Install the package "
               u"android-sdk-platform-tools-common (its udev rules give the logged-in user "
               u"access), then unplug the phone and plug it in again.";
    case PermissionDenied:
        return u"This user may not open the phone's USB device. Install the package "
               u"libmtp-common (its udev rules give the logged-in user access), log in at the "
               u"computer itself rather than remotely, then plug the phone in again.";
    case OtherMode:
        return u"The phone runs its bootloader or recovery mode, where it offers no files. "
               u"Restart it normally.";
    case Busy:
        return u"Another program holds the phone's MTP connection, so it cannot be read at the "
               u"same time: a file manager showing the phone, or the desktop's automatic "
               u"mounting (gvfs). Close it or unmount the phone, then unplug it and plug it in "
               u"again.";
    case NoStorage:
        return u"The phone shows no storage over MTP. Unlock it and choose \"File transfer\" "
               u"in its USB notification, then refresh.";
    }
    return std::u16string();
}

} // namespace AndroidStatus
