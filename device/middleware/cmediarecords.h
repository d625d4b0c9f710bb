#pragma once

#include "device/middleware/cmodulehold.h"
#include "middleware/api/middlewareapi.h"

/** The PC's connection media (CONAMMGetMedia), freed by the destructor. Holds the media
 *  module from the query to the free, so the descriptions stay readable for the object's
 *  life. */
class CMediaRecords
{
public:
    explicit CMediaRecords(MwHandle mediaManager);
    ~CMediaRecords();
    CMediaRecords(const CMediaRecords&) = delete;
    CMediaRecords& operator=(const CMediaRecords&) = delete;

    bool isValid() const { return m_valid; }
    /** The number of records; 0 when the middleware gave a count without records. */
    std::uint32_t count() const { return m_media ? m_count : 0; }
    const MwMedia& at(std::uint32_t index) const { return m_media[index]; }

private:
    CModuleHold m_hold;
    std::uint32_t m_count = 0;
    MwMedia* m_media = nullptr;
    bool m_valid = false;
};
