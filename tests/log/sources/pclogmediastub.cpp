// A middleware library with only the media manager, whose media records the test names in the
// environment variable PCLOG_STUB_MEDIA: records "type:state:description" separated by ";" (the
// description "<null>" is no text at all), "fail" for a media query that fails, or "null" for
// one that reports two records and no array. It counts the media managers and record arrays it
// handed out and got back, so a test can see that the program returns them all.

#include "middleware/api/middlewareapi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::atomic<int> openManagers{0};
std::atomic<int> liveArrays{0};
std::atomic<int> users{0};

struct Record
{
    std::uint32_t type;
    std::uint32_t state;
    std::u16string description;
};

std::vector<Record> scriptedRecords(bool& fail)
{
    std::vector<Record> records;
    const char* script = std::getenv("PCLOG_STUB_MEDIA");
    fail = script && std::strcmp(script, "fail") == 0;
    if (!script || fail)
        return records;
    std::string text(script);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        const std::size_t first = part.find(':');
        const std::size_t second = first == std::string::npos ? first : part.find(':', first + 1);
        if (second != std::string::npos) {
            Record record;
            record.type = static_cast<std::uint32_t>(std::strtoul(part.c_str(), nullptr, 10));
            record.state =
                static_cast<std::uint32_t>(std::strtoul(part.c_str() + first + 1, nullptr, 10));
            for (const char c : part.substr(second + 1))
                record.description.push_back(static_cast<char16_t>(c));
            records.push_back(record);
        }
        start = end + 1;
    }
    return records;
}

} // namespace

extern "C" {

MW_EXPORT MwResult MW_CALL MCAPI_Initialize(std::int32_t, void*)
{
    ++users;
    return MwOk;
}

MW_EXPORT MwResult MW_CALL MCAPI_Terminate(void*)
{
    --users;
    return MwOk;
}

MW_EXPORT MwResult MW_CALL CONAOpenMM(MwHandle* mediaManager, std::uint32_t)
{
    if (!mediaManager || users <= 0)
        return -1;
    *mediaManager = 77;
    ++openManagers;
    return MwOk;
}

MW_EXPORT MwResult MW_CALL CONACloseMM(MwHandle mediaManager)
{
    if (mediaManager != 77)
        return -2;
    --openManagers;
    return MwOk;
}

MW_EXPORT MwResult MW_CALL CONAMMGetMedia(MwHandle mediaManager, std::uint32_t* count,
                                          MwMedia** media)
{
    bool fail = false;
    const std::vector<Record> records = scriptedRecords(fail);
    if (mediaManager != 77 || !count || !media || fail)
        return -3;
    const char* script = std::getenv("PCLOG_STUB_MEDIA");
    if (script && std::strcmp(script, "null") == 0) {
        *count = 2;
        *media = nullptr;
        return MwOk;
    }
    auto* array = new MwMedia[records.size() + 1]();
    for (std::size_t i = 0; i < records.size(); ++i) {
        array[i].mediaId = static_cast<std::uint32_t>(i + 1);
        array[i].type = records[i].type;
        array[i].state = records[i].state;
        if (records[i].description == u"<null>")
            continue;
        array[i].description = new char16_t[records[i].description.size() + 1]();
        std::memcpy(array[i].description, records[i].description.data(),
                    records[i].description.size() * sizeof(char16_t));
    }
    *count = static_cast<std::uint32_t>(records.size());
    *media = array;
    ++liveArrays;
    return MwOk;
}

MW_EXPORT MwResult MW_CALL CONAMMFreeMediaStructures(std::uint32_t count, MwMedia* media)
{
    if (!media)
        return count ? -4 : MwOk;
    for (std::uint32_t i = 0; i < count; ++i)
        delete[] media[i].description;
    delete[] media;
    --liveArrays;
    return MwOk;
}

/** Media managers and record arrays handed out and not yet given back. */
MW_EXPORT int pclogStubOutstanding()
{
    return openManagers + liveArrays;
}

} // extern "C"
