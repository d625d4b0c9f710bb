#pragma once

#include "phonelib/ios/iosstatus.h"

#include <cstdint>
#include <string>

/** What an iPhone told about itself through lockdownd: who it is, and the health values the
 *  generated log shows. Missing answers stay empty (numbers: -1 or 0 with has... false). */
struct CIosFacts
{
    IosStatus::Status status = IosStatus::NotAnswering;
    std::u16string deviceName;
    std::u16string deviceClass;    // "iPhone", "iPad"
    std::u16string productType;    // "iPhone12,1"
    std::u16string productVersion; // "16.5"
    std::u16string buildVersion;
    std::u16string serialNumber; // the hardware serial number, not the UDID
    std::u16string modelNumber;
    std::u16string regionInfo;
    std::u16string language;
    std::u16string locale;
    int batteryPercent = -1;
    int batteryCharging = -1; // 1 charging, 0 not, -1 unknown
    int externalPower = -1;
    int fullyCharged = -1;
    // Battery health from diagnostics_relay's AppleSmartBattery entry; -1: not told.
    int cycleCount = -1;
    int designCapacity = -1; // mAh
    int fullCapacity = -1;   // mAh the battery holds now
    bool hasStorage = false;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
};
