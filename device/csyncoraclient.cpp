/*
 * Brings up the middleware in a fixed order: modules, device manager, notification registration,
 * then the thread whose run() creates the connector. close() first shuts the gate in post(),
 * through which notifications reach the connector, and then takes the rest down. Where both are
 * needed, m_handleMutex is taken before m_postMutex; the opposite order could deadlock with
 * reopen().
 */
#include "device/csyncoraclient.h"

#include "device/csyncoraconnector.h"
#include "device/csyncoradeviceevent.h"
#include "device/cwidestring.h"

#include "device/middleware/cmiddlewaremodule.h"

#include "platform/native/nativehandover.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

CSyncoraClient::CSyncoraClient()
    : QThread(nullptr)
{
}

CSyncoraClient::~CSyncoraClient()
{
    close();
}

bool CSyncoraClient::open()
{
    if (m_started)
        return false;
    if (DMAPI_Initialize(MwApiVersion, nullptr) != MwOk)
        return false;
    if (FSAPI_Initialize(MwApiVersion, nullptr) != MwOk) {
        DMAPI_Terminate(nullptr);
        return false;
    }
    if (MCAPI_Initialize(MwApiVersion, nullptr) != MwOk) {
        DMAPI_Terminate(nullptr);
        FSAPI_Terminate(nullptr);
        return false;
    }
    {
        QMutexLocker handle(&m_handleMutex);
        if (m_deviceManager.open() != MwOk) {
            terminateModules();
            return false;
        }
        if (m_deviceManager.registerNotify(this) != MwOk) {
            m_deviceManager.close();
            terminateModules();
            return false;
        }
    }
    m_reloadListener = dmapiModule().addReloadListener(&CSyncoraClient::middlewareReloaded, this);

    {
        QMutexLocker locker(&m_mutex);
        // Started with m_mutex held, so run() cannot create the connector until the wait below
        // releases the mutex.
        start(QThread::InheritPriority);
        while (!m_connector) {
            Platform::mutexReleasedByWait(&m_mutex);
            m_connectorCreated.wait(&m_mutex);
            Platform::mutexRetakenByWait(&m_mutex);
        }
    }
    QMutexLocker posting(&m_postMutex);
    // post() drops notifications that come before this point.
    m_started = true;
    return true;
}

void CSyncoraClient::run()
{
    {
        QMutexLocker locker(&m_mutex);
        // Created here and not in open(), so that the connector belongs to this thread and its
        // events are handled by exec() below.
        m_connector = new CSyncoraConnector(m_deviceManager.handle());
    }
    m_connectorCreated.wakeAll();
    exec();
}

void CSyncoraClient::close()
{
    {
        // From here on notifications are dropped; one that is posting right now ends first.
        QMutexLocker posting(&m_postMutex);
        if (!m_started)
            return;
        // The mutex is released before the wait for a reopen, because reopen() needs it to finish.
        m_started = false;
    }
    // Waits for a reopen in progress, which may still use the connector.
    dmapiModule().removeReloadListener(m_reloadListener);
    m_reloadListener = 0;
    quit();
    wait();
    // The thread has ended by now, so no handler is still running. Deleting the connector also
    // discards events still queued for it.
    delete m_connector;
    m_connector = nullptr;
    QMutexLocker handle(&m_handleMutex);
    m_deviceManager.close();
    terminateModules();
}

void CSyncoraClient::terminateModules()
{
    DMAPI_Terminate(nullptr);
    FSAPI_Terminate(nullptr);
    MCAPI_Terminate(nullptr);
}

void CSyncoraClient::middlewareReloaded(void* client)
{
    static_cast<CSyncoraClient*>(client)->reopen();
}

void CSyncoraClient::reopen()
{
    QMutexLocker handle(&m_handleMutex);
    if (!m_started)
        return;
    // The old handle and registration belonged to the library that went away.
    m_deviceManager.forget();
    if (m_deviceManager.open() != MwOk || m_deviceManager.registerNotify(this) != MwOk) {
        qDebug().noquote() << "Error: Could not open the device manager again";
        return;
    }
    {
        QMutexLocker posting(&m_postMutex);
        // close() may have begun since the first check; it waits for this listener before deleting
        // the connector.
        if (!m_started || !m_connector)
            return;
        m_connector->useDeviceManager(m_deviceManager.handle());
    }
    // Posted after the new handle is in place, so that the connector rereads the list through it,
    // and outside the block above because post() locks m_postMutex itself.
    post(CSyncoraDeviceEvent::MiddlewareReloaded, nullptr);
}

void CSyncoraClient::post(int kind, const char16_t* serialNumber)
{
    QMutexLocker posting(&m_postMutex);
    if (!m_started || !m_connector)
        return;
    auto* event = new CSyncoraDeviceEvent(kind, CWideString::toQString(serialNumber));
    Platform::handOver(event);
    QCoreApplication::postEvent(m_connector, event);
}

void MW_CALL CSyncoraClient::deviceListUpdated()
{
    post(CSyncoraDeviceEvent::ListUpdated, nullptr);
}

void MW_CALL CSyncoraClient::deviceAdded(const char16_t* serialNumber, std::uint32_t)
{
    post(CSyncoraDeviceEvent::DeviceAdded, serialNumber);
}

void MW_CALL CSyncoraClient::deviceRemoved(const char16_t* serialNumber, std::uint32_t)
{
    post(CSyncoraDeviceEvent::DeviceRemoved, serialNumber);
}

void MW_CALL CSyncoraClient::deviceChanged(const char16_t* serialNumber, std::uint32_t)
{
    post(CSyncoraDeviceEvent::DeviceChanged, serialNumber);
}
