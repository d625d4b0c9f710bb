/*
 * Moves picture look-ups off the caller's thread by posting events to an object that run() creates
 * in the new thread. requestUpdate() and run() share m_dispatcher under m_mutex. The thread has to
 * be started before a request has an effect, and its results return through a queued connection.
 */
#include "device/icons/cdeviceiconasyncprovider.h"

#include "device/icons/cdeviceiconretrieveevent.h"
#include "device/icons/cdeviceiconretrieveeventdispatcher.h"
#include "device/icons/cdeviceiconsyncprovider.h"

#include "platform/native/nativehandover.h"

#include <QCoreApplication>
#include <QMutexLocker>

CDeviceIconAsyncProvider::CDeviceIconAsyncProvider(CSyncoraConnector* connector,
                                                   const QPixmap& genericConnected,
                                                   const QPixmap& genericNotConnected,
                                                   QObject* parent)
    : QThread(parent)
    , m_provider(std::make_unique<CDeviceIconSyncProvider>(connector, genericConnected,
                                                           genericNotConnected))
{
}

CDeviceIconAsyncProvider::~CDeviceIconAsyncProvider()
{
    // The loop must have ended before m_provider is destroyed, since the dispatcher uses it
    // through a raw pointer.
    if (isRunning()) {
        quit();
        wait();
    }
}

void CDeviceIconAsyncProvider::setIconDirectory(const QString& path)
{
    m_provider->setIconDirectory(path);
}

QString CDeviceIconAsyncProvider::iconDirectory()
{
    return m_provider->iconDirectory();
}

QPixmap CDeviceIconAsyncProvider::genericPicture(bool connected)
{
    return m_provider->genericPicture(connected);
}

QPixmap CDeviceIconAsyncProvider::currentIcon()
{
    return m_provider->currentIcon();
}

void CDeviceIconAsyncProvider::requestUpdate()
{
    QMutexLocker locker(&m_mutex);
    if (m_dispatcher) {
        auto* event = new CDeviceIconRetrieveEvent;
        Platform::handOver(event);
        // Posting under the mutex keeps run() from deleting the dispatcher in between; the event
        // queue owns the event from here.
        QCoreApplication::postEvent(m_dispatcher, event);
    }
}

void CDeviceIconAsyncProvider::run()
{
    // Created here rather than in the constructor, so that its events are delivered in this
    // thread.
    auto* dispatcher = new CDeviceIconRetrieveEventDispatcher(m_provider.get());
    // The image becomes a pixmap here, on the GUI thread this object lives in.
    connect(dispatcher, &CDeviceIconRetrieveEventDispatcher::iconAvailable, this,
            [this](QImage Image) { Q_EMIT iconAvailable(QPixmap::fromImage(Image)); });
    {
        QMutexLocker locker(&m_mutex);
        m_dispatcher = dispatcher;
    }
    exec();
    {
        // Cleared before the delete, so no later request can post to a dead object.
        QMutexLocker locker(&m_mutex);
        m_dispatcher = nullptr;
    }
    delete dispatcher;
}
