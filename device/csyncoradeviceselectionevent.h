#pragma once

#include "device/csyncoradeviceselection.h"

#include <QEvent>

/** A request to select a device and connection, posted to the connector. */
class CSyncoraDeviceSelectionEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 2);

    explicit CSyncoraDeviceSelectionEvent(const CSyncoraDeviceSelection& selection);
    ~CSyncoraDeviceSelectionEvent() override;

    CSyncoraDeviceSelection selection() const { return m_selection; }

private:
    CSyncoraDeviceSelection m_selection;
};
