/*
 * Turns a posted retrieve event into a blocking look-up followed by a signal with the resulting
 * image.
 */
#include "device/icons/cdeviceiconretrieveeventdispatcher.h"

#include "device/icons/cdeviceiconretrieveevent.h"
#include "device/icons/cdeviceiconsyncprovider.h"

#include "platform/native/nativehandover.h"

CDeviceIconRetrieveEventDispatcher::CDeviceIconRetrieveEventDispatcher(
    CDeviceIconSyncProvider* provider)
    : m_provider(provider)
{
}

void CDeviceIconRetrieveEventDispatcher::customEvent(QEvent* event)
{
    Platform::takeOver(event);
    if (event->type() != CDeviceIconRetrieveEvent::EventType)
        return;
    // False keeps the connector's lock free during the slow phone read.
    m_provider->update(false);
    Q_EMIT iconAvailable(m_provider->currentImage());
}
