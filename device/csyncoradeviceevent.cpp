/*
 * Carries the kind and its own copy of the serial number while queued.
 */
#include "device/csyncoradeviceevent.h"

CSyncoraDeviceEvent::CSyncoraDeviceEvent(int kind, const QString& serialNumber)
    : QEvent(EventType)
    , m_kind(kind)
    , m_serialNumber(serialNumber)
{
}

CSyncoraDeviceEvent::~CSyncoraDeviceEvent() = default;
