#pragma once

#include <QEvent>
#include <QString>

/** A change of the device list, or a request to read it again, posted to the connector. */
class CSyncoraDeviceEvent : public QEvent
{
public:
    enum Kind
    {
        RefreshRequested = 0,
        ListUpdated = 1,
        DeviceAdded = 2,
        DeviceRemoved = 3,
        DeviceChanged = 4,
        /** The middleware was loaded again: the list is read anew, signals only for changes. */
        MiddlewareReloaded = 5,
    };

    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User);

    /** \a serialNumber is empty for RefreshRequested, ListUpdated and MiddlewareReloaded. */
    CSyncoraDeviceEvent(int kind, const QString& serialNumber);
    ~CSyncoraDeviceEvent() override;

    int kind() const { return m_kind; }
    QString serialNumber() const { return m_serialNumber; }

private:
    int m_kind;
    QString m_serialNumber;
};
