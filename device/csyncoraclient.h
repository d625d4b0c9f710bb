#pragma once

#include "device/middlewareinterfaces.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class CSyncoraConnector;

/** The program's link with the connectivity middleware: initialises its three modules, opens
 *  the device manager, listens to its device notifications and runs the thread in which the
 *  connector lives. Each notification, which arrives on a thread of the middleware, becomes an
 *  event posted to the connector. */
class CSyncoraClient : public QThread, public IDMAPIDeviceNotify
{
    Q_OBJECT
    Q_INTERFACES(IDMAPIDeviceNotify)

public:
    CSyncoraClient();
    ~CSyncoraClient() override;

    /** Binds the middleware, opens the device manager, registers for its notifications and
     *  starts the thread; returns once the connector exists. False, with every module it
     *  initialised terminated again, when any step fails, and on a second call. */
    bool open();
    /** Ends the link: stops the thread, deletes the connector, unregisters, closes and
     *  terminates. Does nothing when not open. */
    void close();

    /** The connector; valid after a successful open() until close(). */
    CSyncoraConnector* connector() const { return m_connector; }

    void MW_CALL deviceListUpdated() override;
    void MW_CALL deviceAdded(const char16_t* serialNumber, std::uint32_t status) override;
    void MW_CALL deviceRemoved(const char16_t* serialNumber, std::uint32_t status) override;
    void MW_CALL deviceChanged(const char16_t* serialNumber, std::uint32_t status) override;

protected:
    void run() override;

private:
    /** Posts a device event to the connector while the client is open. */
    void post(int kind, const char16_t* serialNumber);

    std::atomic<bool> m_started{false};
    MwHandle m_deviceManager = 0;
    QWaitCondition m_connectorCreated;
    QMutex m_mutex;
    CSyncoraConnector* m_connector = nullptr;
    // Held by a notification while it posts, and by close() while it stops them, so that no
    // event is posted to a connector that is being deleted.
    QMutex m_postMutex;
};
