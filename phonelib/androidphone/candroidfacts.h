#pragma once

#include "phonelib/androidphone/androidstatus.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/** What an Android phone told about itself over adb or MTP, for its device record and the phone
 *  log written from it. Empty texts and negative numbers are facts the phone did not give. */
struct CAndroidFacts
{
    struct Storage
    {
        std::u16string description;
        std::uint64_t freeBytes = 0;
        std::uint64_t totalBytes = 0;
    };

    AndroidStatus::Status status = AndroidStatus::Usable;
    /** How the phone is reached, for the log ("USB debugging (adb)", "MTP"). */
    std::u16string connection;
    /** Whether applications can be installed on this connection (not over MTP). */
    bool canInstall = true;

    std::u16string manufacturer;
    std::u16string model;
    std::u16string serialNumber;
    std::u16string name;
    std::u16string androidVersion; // "14"
    std::u16string build;          // "UQ1A.240205.002"
    std::u16string sdkLevel;       // "34"
    std::u16string securityPatch;  // "2024-02-05"
    std::u16string locale;         // "en-GB"
    std::u16string deviceVersion;  // MTP's device version, when it says more than the above

    int batteryPercent = -1;
    /** Further battery values as the phone names them, already in words ("Health", "Good"). */
    std::vector<std::pair<std::u16string, std::u16string>> battery;

    std::vector<Storage> storages;
};
