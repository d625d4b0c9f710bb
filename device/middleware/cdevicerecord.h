#pragma once

#include "device/middleware/cmodulehold.h"
#include "middleware/api/middlewareapi.h"

/** One device record of the middleware (CONAGetDevice) together with its device information
 *  (CONAGetDeviceInfo), freed by the destructor. Holds the device-management module from the
 *  queries until the free, so the strings inside stay readable for the object's life. */
class CDeviceRecord
{
public:
    CDeviceRecord(MwHandle deviceManager, const char16_t* serialNumber);
    ~CDeviceRecord();
    CDeviceRecord(const CDeviceRecord&) = delete;
    CDeviceRecord& operator=(const CDeviceRecord&) = delete;

    /** Whether the record was filled; only then record() holds data. */
    bool hasRecord() const { return m_hasRecord; }
    const MwDevice& record() const { return m_record; }
    /** The device information record; null when the query failed. */
    const MwDeviceInfo* info() const { return m_info; }

private:
    CModuleHold m_hold;
    MwDevice m_record{};
    bool m_hasRecord = false;
    MwDeviceInfo* m_info = nullptr;
};
