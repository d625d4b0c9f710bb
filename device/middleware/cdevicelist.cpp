/*
 * Copies the middleware's device records into a vector and gives their contents back on
 * destruction. The constructor asks for the count, makes room and then fetches.
 */
#include "device/middleware/cdevicelist.h"

#include "device/middleware/cmiddlewaremodule.h"

CDeviceList::CDeviceList(MwHandle deviceManager)
    : m_hold(dmapiModule())
{
    std::uint32_t count = 0;
    if (CONAGetDeviceCount(deviceManager, &count) != MwOk) {
        return;
    }
    m_valid = true;
    if (count == 0) {
        return;
    }
    // Zeroed room for the count just reported; the next call overwrites count with the number
    // written.
    m_records.assign(count, MwDevice{});
    if (CONAGetDevices(deviceManager, &count, m_records.data()) != MwOk) {
        m_records.clear();
        m_valid = false;
        return;
    }
    m_filled = true;
    // The middleware may have written fewer records than there were a moment ago.
    if (count < m_records.size()) {
        // With room for 3 and 2 written, the list shrinks to 2, and the destructor frees just
        // those.
        m_records.resize(count);
    }
}

CDeviceList::~CDeviceList()
{
    // Runs before m_hold is destroyed, so the module is still held for the free.
    if (m_filled && !m_records.empty()) {
        CONAFreeDeviceStructure(std::uint32_t(m_records.size()), m_records.data());
    }
}
