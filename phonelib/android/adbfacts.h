#pragma once

#include "phonelib/android/cadbbattery.h"
#include "phonelib/android/cadbdevice.h"
#include "phonelib/android/cadbproperties.h"
#include "phonelib/android/cadbstorage.h"
#include "phonelib/androidphone/candroidfacts.h"

/** What adb's answers say about a phone, as the facts the Android backends share: the
 *  properties (getprop), the battery (dumpsys battery, its codes in words) and the storage
 *  (df). */
namespace AdbFacts {

/** The status of a phone the server lists in \a state. */
AndroidStatus::Status statusOf(CAdbDevice::State state);

/** Names, system and serial number from the phone's properties. */
void addProperties(const CAdbProperties& properties, CAndroidFacts& facts);
/** The battery's charge and values, in words where the phone gives codes. */
void addBattery(const CAdbBattery& battery, CAndroidFacts& facts);
/** The data partition's free and total space. */
void addStorage(const CAdbStorage& storage, CAndroidFacts& facts);

/** The phone's name from what "settings get global device_name" printed; empty when it is
 *  unset, no name (control characters) or longer than any. Names and makers with control
 *  characters are taken as not given everywhere. */
std::u16string deviceName(const std::string& output);

/** Whether \a serial can stand as the phone's serial number in its record: printable, no
 *  blanks, at most 64 characters. */
bool isUsableSerial(const std::string& serial);

} // namespace AdbFacts
