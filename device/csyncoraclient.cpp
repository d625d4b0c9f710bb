#include "device/csyncoraclient.h"

#include "device/csyncoraconnector.h"
#include "device/csyncoradeviceevent.h"
#include "device/cwidestring.h"

#include <QCoreApplication>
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
    if (CONAOpenDM(&m_deviceManager) != MwOk) {
        DMAPI_Terminate(nullptr);
        FSAPI_Terminate(nullptr);
        MCAPI_Terminate(nullptr);
        return false;
    }
    if (CONARegisterDMNotifyIF(m_deviceManager, MwRegister, this) != MwOk) {
        CONACloseDM(m_deviceManager);
        DMAPI_Terminate(nullptr);
        FSAPI_Terminate(nullptr);
        MCAPI_Terminate(nullptr);
        return false;
    }

    {
        QMutexLocker locker(&m_mutex);
        start(QThread::InheritPriority);
        while (!m_connector)
            m_connectorCreated.wait(&m_mutex);
    }
    QMutexLocker posting(&m_postMutex);
    m_started = true;
    return true;
}

void CSyncoraClient::run()
{
    {
        QMutexLocker locker(&m_mutex);
        m_connector = new CSyncoraConnector(m_deviceManager);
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
        m_started = false;
    }
    quit();
    wait();
    delete m_connector;
    m_connector = nullptr;
    CONARegisterDMNotifyIF(m_deviceManager, MwUnregister, this);
    CONACloseDM(m_deviceManager);
    DMAPI_Terminate(nullptr);
    FSAPI_Terminate(nullptr);
    MCAPI_Terminate(nullptr);
}

void CSyncoraClient::post(int kind, const char16_t* serialNumber)
{
    QMutexLocker posting(&m_postMutex);
    if (!m_started || !m_connector)
        return;
    QCoreApplication::postEvent(
        m_connector, new CSyncoraDeviceEvent(kind, CWideString::toQString(serialNumber)));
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
