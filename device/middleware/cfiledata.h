#pragma once

#include "device/middleware/cmodulehold.h"
#include "middleware/api/middlewareapi.h"

#include <cstddef>

/** The bytes of one file read from a phone (CONAReadFile) and the file record the middleware
 *  filled, both freed by the destructor (the record's name cleared first). Holds the
 *  file-system module from the read to the free, so the bytes stay readable for the object's
 *  life. */
class CFileData
{
public:
    /** Reads the file \a name of the current folder of \a fileSystem. */
    CFileData(MwHandle fileSystem, char16_t* name);
    ~CFileData();
    CFileData(const CFileData&) = delete;
    CFileData& operator=(const CFileData&) = delete;

    /** Whether the file was read; a file of 0 bytes may come without data. */
    bool isRead() const { return m_read; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_read ? std::size_t(m_record.size) : 0; }

private:
    CModuleHold m_hold;
    MwFileInfo m_record{};
    std::uint8_t* m_data = nullptr;
    bool m_read = false;
};
