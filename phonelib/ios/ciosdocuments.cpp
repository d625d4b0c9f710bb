/*
 * Reads files in one application's Documents folder on an iPhone. open() has house_arrest grant
 * the folder of BundleId and builds an AFC client on that same connection; info() and read() work
 * through this client, so open() must have succeeded first. read() relies on info() for type and
 * size, then copies the file in chunks. Failures come back as provider results, where not found
 * also covers a missing application and a folder in place of a file.
 */
#include "phonelib/ios/ciosdocuments.h"

#include "phonelib/ios/ciossession.h"

#include "middleware/provider/providerresults.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// AFC file information is a list of names and values; a real one has fewer than a dozen.
constexpr int MaxInfoEntries = 64;

} // namespace

CIosDocuments::CIosDocuments(idevice_t device)
    : m_device(device)
{
}

CIosDocuments::~CIosDocuments()
{
    // The AFC client runs over the house_arrest connection, so it has to be freed first.
    if (m_afc) {
        afc_client_free(m_afc);
    }
    if (m_houseArrest) {
        house_arrest_client_free(m_houseArrest);
    }
}

std::int32_t CIosDocuments::resultOf(afc_error_t error)
{
    switch (error) {
    case AFC_E_SUCCESS:
        return 0;
    case AFC_E_OBJECT_NOT_FOUND:
        return ProviderErrorNotFound;
    case AFC_E_OBJECT_IS_DIR:
        return ProviderErrorNotFound;
    case AFC_E_PERM_DENIED:
        return ProviderErrorRefused;
    case AFC_E_OP_TIMEOUT:
        return ProviderErrorTimedOut;
    default:
        return ProviderErrorIo;
    }
}

std::int32_t CIosDocuments::open()
{
    if (house_arrest_client_start_service(m_device, &m_houseArrest, CIosSession::Label) !=
        HOUSE_ARREST_E_SUCCESS) {
        m_houseArrest = nullptr;
        return ProviderErrorIo;
    }
    if (house_arrest_send_command(m_houseArrest, "VendDocuments", BundleId) !=
        HOUSE_ARREST_E_SUCCESS) {
        return ProviderErrorIo;
    }
    plist_t result = nullptr;
    if (house_arrest_get_result(m_houseArrest, &result) != HOUSE_ARREST_E_SUCCESS || !result ||
        plist_get_node_type(result) != PLIST_DICT) {
        if (result) {
            plist_free(result);
        }
        return ProviderErrorIo;
    }
    // {"Status": "Complete"}, or {"Error": "ApplicationLookupFailed"} (or another error).
    const plist_t error = plist_dict_get_item(result, "Error");
    const plist_t status = plist_dict_get_item(result, "Status");
    bool complete = false;
    // The type is checked before the text is taken. text is a copy that must be freed, and free()
    // accepts null.
    if (status && plist_get_node_type(status) == PLIST_STRING) {
        char* text = nullptr;
        plist_get_string_val(status, &text);
        complete = text && std::strcmp(text, "Complete") == 0;
        std::free(text);
    }
    // error and status belong to result and must not be read after this; the test below just asks
    // whether error was there.
    plist_free(result);
    if (error || !complete) {
        m_appMissing = true;
        return ProviderErrorNotFound;
    }
    if (afc_client_new_from_house_arrest_client(m_houseArrest, &m_afc) != AFC_E_SUCCESS) {
        m_afc = nullptr;
        return ProviderErrorIo;
    }
    return 0;
}

std::int32_t CIosDocuments::info(const std::string& path, bool& isFolder, std::uint64_t& size)
{
    if (!m_afc) {
        return ProviderErrorIo;
    }
    char** entries = nullptr;
    const afc_error_t error = afc_get_file_info(m_afc, path.c_str(), &entries);
    if (error != AFC_E_SUCCESS || !entries) {
        if (entries) {
            afc_dictionary_free(entries);
        }
        // Success without a list would become 0 through resultOf(), and the caller would use
        // values that were not set.
        return error == AFC_E_SUCCESS ? ProviderErrorIo : resultOf(error);
    }
    bool typed = false;
    bool sized = false;
    // Names and values alternate and a null ends the list. Testing both entries keeps an odd last
    // name from being paired with the terminator, and at most 64 pairs are looked at.
    for (int i = 0; i < 2 * MaxInfoEntries && entries[i] && entries[i + 1]; i += 2) {
        if (std::strcmp(entries[i], "st_ifmt") == 0) {
            isFolder = std::strcmp(entries[i + 1], "S_IFDIR") == 0;
            typed = true;
        } else if (std::strcmp(entries[i], "st_size") == 0) {
            char* end = nullptr;
            size = std::strtoull(entries[i + 1], &end, 10);
            // The whole value must be a number: "1024" counts, "12x" or an empty value does not,
            // and info() then fails.
            sized = end && *end == '\0' && end != entries[i + 1];
        }
    }
    afc_dictionary_free(entries);
    return typed && sized ? 0 : ProviderErrorIo;
}

std::int32_t CIosDocuments::read(const std::string& path, std::vector<std::uint8_t>& data,
                                 const CPhoneBackend::Progress& progress)
{
    bool isFolder = false;
    std::uint64_t size = 0;
    if (const std::int32_t result = info(path, isFolder, size)) {
        return result;
    }
    if (isFolder) {
        return ProviderErrorNotFound;
    }
    if (size > MaxFileSize) {
        return ProviderErrorTooLarge;
    }
    std::uint64_t handle = 0;
    if (const afc_error_t error = afc_file_open(m_afc, path.c_str(), AFC_FOPEN_RDONLY, &handle)) {
        return resultOf(error);
    }
    std::int32_t result = 0;
    data.clear();
    data.reserve(std::size_t(size));
    if (!progress(0)) {
        result = ProviderErrorCancelled;
    }
    std::vector<char> chunk(ChunkSize);
    while (result == 0 && data.size() < size) {
        const std::uint64_t left = size - data.size();
        const std::uint32_t wanted = left < ChunkSize ? std::uint32_t(left) : ChunkSize;
        std::uint32_t got = 0;
        // Errors leave the loop by break rather than by return, so that the handle is still closed
        // below.
        if (const afc_error_t error = afc_file_read(m_afc, handle, chunk.data(), wanted, &got)) {
            result = resultOf(error);
            break;
        }
        if (got == 0 || got > wanted) {
            // The file shrank while it was read: what was there is not the whole file.
            result = ProviderErrorIo;
            break;
        }
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
        // With 50 of 200 bytes read this reports 25. A refusal at the last byte is ignored, as the
        // file is complete by then.
        if (!progress(int(data.size() * 100 / size)) && data.size() < size) {
            result = ProviderErrorCancelled;
        }
    }
    afc_file_close(m_afc, handle);
    // An empty file skips the loop, so its 100 is reported here.
    if (result == 0 && size == 0 && !progress(100)) {
        result = ProviderErrorCancelled;
    }
    if (result) {
        data.clear();
    }
    return result;
}
