/*
 * Reads one file into memory through the middleware.
 */
#include "device/middleware/cfiledata.h"

#include "device/middleware/cmiddlewaremodule.h"

CFileData::CFileData(MwHandle fileSystem, char16_t* name)
    : m_hold(fsapiModule())
{
    m_record.name = name;
    m_record.mimeType = nullptr;
    // Success without data counts as read only for size 0.
    m_read = CONAReadFile(fileSystem, &m_record, &m_data, 0, nullptr) == MwOk &&
             (m_data || m_record.size == 0);
}

CFileData::~CFileData()
{
    if (m_data) {
        CONAFreeFileDataMemory(m_data);
    }
    // The name is the caller's pointer, not the middleware's to free.
    m_record.name = nullptr;
    CONAFreeFileInfoStructure(&m_record);
}
