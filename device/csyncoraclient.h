#pragma once

#include "device/middleware/cdevicemanagerhandle.h"
#include "device/middlewareinterfaces.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class CSyncoraConnector;

/** The program's link with the connectivity middleware: initialises its three modules, opens
 *  the device manager, listens to its device notifications and runs the thread in which the
 *  connector lives. Each notification, which arrives on a thread of the middleware, becomes an
 *  event posted to the connector.
 *
 *  When the middleware is loaded again after a release, the device-management module's watcher
 *  thread tells the client, which opens a new device manager, registers again and posts
 *  MiddlewareReloaded to the connector; the handle mutex serialises that with open() and
 *  close() on the GUI thread. */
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
    /** Terminates the three modules, in the order they were initialised. */
    static void terminateModules();
    /** The device-management module's reload listener; on its watcher thread. */
    static void middlewareReloaded(void* client);
    /** Opens and registers a new device manager and tells the connector. */
    void reopen();

    std::atomic<bool> m_started{false};
    CDeviceManagerHandle m_deviceManager;
    // Guards m_deviceManager between the GUI thread and the watcher that reopens it.
    QMutex m_handleMutex;
    int m_reloadListener = 0;
    QWaitCondition m_connectorCreated;
    QMutex m_mutex;
    CSyncoraConnector* m_connector = nullptr;
    // Held by a notification while it posts, and by close() while it stops them, so that no
    // event is posted to a connector that is being deleted.
    QMutex m_postMutex;
};
