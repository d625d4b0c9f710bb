/*
 * Runs two independent queries for one serial number and frees each result only if its own query
 * succeeded.
 */
#include "device/middleware/cdevicerecord.h"

#include "device/middleware/cmiddlewaremodule.h"

CDeviceRecord::CDeviceRecord(MwHandle deviceManager, const char16_t* serialNumber)
    : m_hold(dmapiModule())
{
    m_hasRecord = CONAGetDevice(deviceManager, serialNumber, &m_record) == MwOk;
    if (!m_hasRecord) {
        // Whatever a failing call left in the record is not read.
        m_record = MwDevice{};
    }
    // Asked even when the device record failed; the null tells the destructor there is nothing to
    // free.
    if (CONAGetDeviceInfo(deviceManager, serialNumber, MwDeviceInfoGeneral, &m_info) != MwOk) {
        m_info = nullptr;
    }
}

CDeviceRecord::~CDeviceRecord()
{
    if (m_hasRecord) {
        CONAFreeDeviceStructure(1, &m_record);
    }
    if (m_info) {
        CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, m_info);
    }
}
