/*
 * Fetches the media array once and frees it with the count that came with it.
 */
#include "device/middleware/cmediarecords.h"

#include "device/middleware/cmiddlewaremodule.h"

CMediaRecords::CMediaRecords(MwHandle mediaManager)
    : m_hold(mcapiModule())
{
    m_valid = CONAMMGetMedia(mediaManager, &m_count, &m_media) == MwOk;
    // Outputs of a failed query are dropped.
    if (!m_valid) {
        m_count = 0;
        m_media = nullptr;
    }
}

CMediaRecords::~CMediaRecords()
{
    if (m_valid) {
        CONAMMFreeMediaStructures(m_count, m_media);
    }
}
