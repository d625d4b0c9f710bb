/*
 * Tags the event with EventType, which the dispatcher compares on arrival.
 */
#include "device/icons/cdeviceiconretrieveevent.h"

CDeviceIconRetrieveEvent::CDeviceIconRetrieveEvent()
    : QEvent(EventType)
{
}
