#pragma once

#include "device/icons/cdeviceiconprovider.h"

#include <QMutex>
#include <QPixmap>
#include <QThread>

#include <memory>

class CDeviceIconRetrieveEventDispatcher;
class CDeviceIconSyncProvider;
class CSyncoraConnector;

/** The icon thread: look-ups of the selected phone's picture run there, so the main window
 *  never waits for the phone.
 *
 *  The object lives in the GUI thread; run() creates the dispatcher in the icon thread, and
 *  the dispatcher's results come back here queued and are emitted as iconAvailable on the GUI
 *  thread. The interface calls other than requestUpdate() forward to the synchronous provider
 *  on the caller's thread. It owns the synchronous provider; the dispatcher exists (guarded by
 *  the mutex) only while the thread runs, so a request outside that time is lost. */
class CDeviceIconAsyncProvider : public QThread, public CDeviceIconProvider
{
    Q_OBJECT
    Q_INTERFACES(CDeviceIconProvider)

public:
    CDeviceIconAsyncProvider(CSyncoraConnector* connector, const QPixmap& genericConnected,
                             const QPixmap& genericNotConnected, QObject* parent = nullptr);
    ~CDeviceIconAsyncProvider() override;

    void setIconDirectory(const QString& path) override;
    QString iconDirectory() override;
    QPixmap genericPicture(bool connected) override;
    QPixmap currentIcon() override;
    /** Posts a look-up to the icon thread and returns. */
    void requestUpdate() override;

    CDeviceIconSyncProvider* syncProvider() const { return m_provider.get(); }

Q_SIGNALS:
    void iconAvailable(QPixmap Pixmap);

protected:
    void run() override;

private:
    std::unique_ptr<CDeviceIconSyncProvider> m_provider;
    QMutex m_mutex;
    CDeviceIconRetrieveEventDispatcher* m_dispatcher = nullptr;
};
