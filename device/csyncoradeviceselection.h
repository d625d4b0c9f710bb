#pragma once

#include <QMetaType>
#include <QString>

class QVariant;

/** Names the chosen phone by serial number and the connection to reach it on (0 = any of its
 *  connections). A plain value that travels in queued signals and in QVariants. */
class CSyncoraDeviceSelection
{
public:
    /** No device selected. */
    CSyncoraDeviceSelection() = default;
    /** A valid selection of \a serialNumber on \a connectionType. */
    CSyncoraDeviceSelection(const QString& serialNumber, int connectionType);

    /** Becomes valid with these values. */
    void set(const QString& serialNumber, int connectionType);
    /** Becomes invalid; the serial number and connection type stay as they were. */
    void clear() { m_valid = false; }

    bool isValid() const { return m_valid; }
    QString serialNumber() const { return m_serialNumber; }
    int connectionType() const { return m_connectionType; }

    /** Two invalid selections are equal whatever else they hold; otherwise every field counts. */
    bool operator==(const CSyncoraDeviceSelection& other) const;
    bool operator!=(const CSyncoraDeviceSelection& other) const { return !(*this == other); }

    /** Both invalid, or both valid for the same serial number; the connection is not compared. */
    bool isSameDevice(const CSyncoraDeviceSelection& other) const;

    /** The selection a QVariant holds; an invalid selection when it holds another type. */
    static CSyncoraDeviceSelection fromVariant(const QVariant& variant);

private:
    bool m_valid = false;
    QString m_serialNumber;
    int m_connectionType = 0;
};

Q_DECLARE_METATYPE(CSyncoraDeviceSelection)

/** Registers the selection with the meta-type system under the name "CSyncoraDeviceSelection",
 *  so that it can travel through queued connections by that name. Called once at start-up;
 *  calling it again does no harm. Returns the type's id. */
int registerDeviceSelectionType();
