/*
 * Brings the middleware up in three steps, each tried only if the one before succeeded, and takes
 * down in reverse order just the steps that did. The queries in between run on the device manager
 * opened last.
 */
#include "tests/support/device/cmiddlewaresession.h"

#include "device/cwidestring.h"

#include <QList>

CMiddlewareSession::CMiddlewareSession()
{
    m_dm = DMAPI_Initialize(MwApiVersion, nullptr) == MwOk;
    m_fs = m_dm && FSAPI_Initialize(MwApiVersion, nullptr) == MwOk;
    m_open = m_fs && CONAOpenDM(&m_deviceManager) == MwOk;
}

CMiddlewareSession::~CMiddlewareSession()
{
    if (m_open)
        CONACloseDM(m_deviceManager);
    if (m_fs)
        FSAPI_Terminate(nullptr);
    if (m_dm)
        DMAPI_Terminate(nullptr);
}

int CMiddlewareSession::deviceCount() const
{
    std::uint32_t count = 0;
    return CONAGetDeviceCount(m_deviceManager, &count) == MwOk ? int(count) : -1;
}

int CMiddlewareSession::connectionCount(const QString& serial) const
{
    // A known phone without connections gives 0, which differs from the -1 of a failed lookup.
    QList<quint32> ids;
    return readDevice(serial, ids) ? int(ids.size()) : -1;
}

QList<quint32> CMiddlewareSession::deviceIds(const QString& serial) const
{
    QList<quint32> ids;
    readDevice(serial, ids);
    return ids;
}

bool CMiddlewareSession::readDevice(const QString& serial, QList<quint32>& ids) const
{
    const CWideString wide(serial);
    MwDevice record{};
    if (CONAGetDevice(m_deviceManager, wide.data(), &record) != MwOk)
        return false;
    // The IDs are copied out first, because the connection array is released with the record
    // below.
    for (std::uint32_t i = 0; i < record.connectionCount && record.connections; ++i)
        ids.append(record.connections[i].deviceId);
    CONAFreeDeviceStructure(1, &record);
    return true;
}
