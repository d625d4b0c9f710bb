#pragma once

#include "middleware/provider/cphonebackend.h"

#include <libimobiledevice/afc.h>
#include <libimobiledevice/house_arrest.h>
#include <libimobiledevice/libimobiledevice.h>

#include <cstdint>
#include <string>
#include <vector>

/** The companion application's Documents folder on an iPhone: house_arrest vends it, AFC
 *  reads it. Files are read in pieces of ChunkSize with progress and cancel between pieces,
 *  and never past MaxFileSize or past the size the phone declared. Results are 0 or
 *  ProviderError... codes; everything is closed by the destructor.
 *
 *  Threads: one thread at a time (a transfer's). */
class CIosDocuments
{
public:
    /** The companion application, as the phone knows it. */
    static constexpr const char* BundleId = "com.trovane.Diagnova";
    static constexpr std::uint64_t MaxFileSize = 64u * 1024 * 1024;
    static constexpr std::uint32_t ChunkSize = 64 * 1024;

    explicit CIosDocuments(idevice_t device);
    ~CIosDocuments();
    CIosDocuments(const CIosDocuments&) = delete;
    CIosDocuments& operator=(const CIosDocuments&) = delete;

    /** Vends the Documents folder: ProviderErrorNotFound with appMissing() when the phone
     *  has no such application (or it shares no files). */
    std::int32_t open();
    bool appMissing() const { return m_appMissing; }

    /** Whether \a path is there, and whether it is a folder. */
    std::int32_t info(const std::string& path, bool& isFolder, std::uint64_t& size);
    std::int32_t read(const std::string& path, std::vector<std::uint8_t>& data,
                      const CPhoneBackend::Progress& progress);

    /** The provider's code for an AFC result. */
    static std::int32_t resultOf(afc_error_t error);

private:
    idevice_t m_device;
    house_arrest_client_t m_houseArrest = nullptr;
    afc_client_t m_afc = nullptr;
    bool m_appMissing = false;
};
