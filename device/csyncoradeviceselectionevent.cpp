/*
 * Holds its own copy of the selection, so the sender's may change after posting.
 */
#include "device/csyncoradeviceselectionevent.h"

CSyncoraDeviceSelectionEvent::CSyncoraDeviceSelectionEvent(const CSyncoraDeviceSelection& selection)
    : QEvent(EventType)
    , m_selection(selection)
{
}

CSyncoraDeviceSelectionEvent::~CSyncoraDeviceSelectionEvent() = default;
