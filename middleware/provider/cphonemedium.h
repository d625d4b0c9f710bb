#pragma once

#include <cstdint>
#include <string>

/** One connection medium of the PC as the media manager reports it (MwMedia). */
struct CPhoneMedium
{
    std::uint32_t type = 0;  // MwMediaType...
    std::uint32_t state = 0; // MwMediaState... or a number of the backend's
    std::u16string description;

    bool operator==(const CPhoneMedium& other) const
    {
        return type == other.type && state == other.state && description == other.description;
    }
};
