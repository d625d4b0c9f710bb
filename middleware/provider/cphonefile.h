#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** A file read from a phone. */
struct CPhoneFile
{
    std::vector<std::uint8_t> data;
    std::u16string name;        // as it is on the phone
    std::uint64_t modified = 0; // 100 ns steps since 1601-01-01; 0 when unknown
};
