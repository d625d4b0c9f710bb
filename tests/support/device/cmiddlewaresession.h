#pragma once

#include "middleware/api/middlewareapi.h"

#include <QList>
#include <QString>

/** The device-management and file-system modules of the middleware initialised through the
 *  binding and a device manager opened, for tests that drive a connector on their own thread
 *  without the client. Closed and terminated again by the destructor. */
class CMiddlewareSession
{
public:
    CMiddlewareSession();
    ~CMiddlewareSession();
    CMiddlewareSession(const CMiddlewareSession&) = delete;
    CMiddlewareSession& operator=(const CMiddlewareSession&) = delete;

    bool isOpen() const { return m_open; }
    MwHandle deviceManager() const { return m_deviceManager; }

    /** The number of phones the middleware lists now; -1 on failure. */
    int deviceCount() const;
    /** The number of connections the middleware reports now for \a serial; -1 when it does not
     *  know the phone. */
    int connectionCount(const QString& serial) const;
    /** The device IDs of \a serial's connections in the middleware's order; empty when it does
     *  not know the phone. */
    QList<quint32> deviceIds(const QString& serial) const;

private:
    bool readDevice(const QString& serial, QList<quint32>& ids) const;

    bool m_dm = false;
    bool m_fs = false;
    bool m_open = false;
    MwHandle m_deviceManager = 0;
};
