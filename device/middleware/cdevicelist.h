#pragma once

#include "device/middleware/cmodulehold.h"
#include "middleware/api/middlewareapi.h"

#include <vector>

/** The middleware's device list (CONAGetDeviceCount, CONAGetDevices) as records freed by the
 *  destructor. Holds the device-management module from the queries until the free. */
class CDeviceList
{
public:
    explicit CDeviceList(MwHandle deviceManager);
    ~CDeviceList();
    CDeviceList(const CDeviceList&) = delete;
    CDeviceList& operator=(const CDeviceList&) = delete;

    /** False when a query failed; an empty list is fine. */
    bool isValid() const { return m_valid; }
    /** The records the middleware wrote. */
    const std::vector<MwDevice>& records() const { return m_records; }

private:
    CModuleHold m_hold;
    std::vector<MwDevice> m_records;
    bool m_valid = false;
    bool m_filled = false;
};
