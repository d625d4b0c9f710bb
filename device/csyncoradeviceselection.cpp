/*
 * Compares selections and takes them out of QVariants. Validity is looked at before the other
 * fields because clear() leaves the old values in place, so a cleared selection still equals a
 * default-constructed one.
 */
#include "device/csyncoradeviceselection.h"

#include <QVariant>

CSyncoraDeviceSelection::CSyncoraDeviceSelection(const QString& serialNumber, int connectionType)
    : m_valid(true)
    , m_serialNumber(serialNumber)
    , m_connectionType(connectionType)
{
}

void CSyncoraDeviceSelection::set(const QString& serialNumber, int connectionType)
{
    m_valid = true;
    m_serialNumber = serialNumber;
    m_connectionType = connectionType;
}

bool CSyncoraDeviceSelection::operator==(const CSyncoraDeviceSelection& other) const
{
    if (!m_valid && !other.m_valid)
        return true;
    return m_valid == other.m_valid && m_serialNumber == other.m_serialNumber &&
           m_connectionType == other.m_connectionType;
}

bool CSyncoraDeviceSelection::isSameDevice(const CSyncoraDeviceSelection& other) const
{
    if (!m_valid && !other.m_valid)
        return true;
    // The same serial number on types 1 and 2 matches here but differs under operator==.
    return m_valid == other.m_valid && m_serialNumber == other.m_serialNumber;
}

CSyncoraDeviceSelection CSyncoraDeviceSelection::fromVariant(const QVariant& variant)
{
    // The exact type is required: a QString holding a serial number is not converted.
    if (variant.metaType() != QMetaType::fromType<CSyncoraDeviceSelection>())
        return CSyncoraDeviceSelection();
    return variant.value<CSyncoraDeviceSelection>();
}

int registerDeviceSelectionType()
{
    return qRegisterMetaType<CSyncoraDeviceSelection>("CSyncoraDeviceSelection");
}
