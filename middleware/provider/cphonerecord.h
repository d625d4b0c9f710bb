#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** One phone as a backend lists it: what the device manager's records and device information
 *  say about it. A value; the provider copies it freely.
 *
 *  A phone that is on the bus but cannot be used yet (it does not trust the PC, the service
 *  that reaches it is not running) is listed all the same: its description then tells the
 *  user what to do, and its log path serves a log that says so. */
struct CPhoneRecord
{
    /** One connection: the media bits of the ABI (MwMedia...) and the phone's device ID on it.
     *  A backend chooses its own device IDs (below 0x01000000, not 0); the provider keeps them
     *  apart from other backends' IDs. */
    struct Connection
    {
        std::uint32_t media = 0;
        std::uint32_t deviceId = 0;
        bool operator==(const Connection& other) const
        {
            return media == other.media && deviceId == other.deviceId;
        }
    };

    std::u16string serialNumber; // not empty, unique among the backend's phones
    std::u16string friendlyName;
    std::u16string manufacturer;
    std::u16string model;
    std::u16string description; // the device information's descriptive name
    bool hasDescription = false;
    std::u16string softwareVersion; // empty: none
    std::vector<Connection> connections;

    bool operator==(const CPhoneRecord& other) const
    {
        return serialNumber == other.serialNumber && friendlyName == other.friendlyName &&
               manufacturer == other.manufacturer && model == other.model &&
               description == other.description && hasDescription == other.hasDescription &&
               softwareVersion == other.softwareVersion && connections == other.connections;
    }
    bool operator!=(const CPhoneRecord& other) const { return !(*this == other); }
};
