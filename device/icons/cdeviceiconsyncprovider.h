#pragma once

#include "device/icons/cdeviceiconprovider.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QObject>

class CSyncoraConnector;
class CSyncoraDevice;
class CSyncoraDeviceSelection;

/** Finds the selected phone's picture: the suite's configuration files name the folder on the
 *  phone and the icon file there, the connector reads it, and the icon's entries 5 and 4 are
 *  the connected and not-connected pictures.
 *
 *  update() runs on the icon thread (or the caller's, through requestUpdate()); the other calls
 *  on the GUI thread. The pictures are kept as images under the mutex and turned into pixmaps
 *  only by the pixmap calls, on the GUI thread. The connector is not owned. */
class CDeviceIconSyncProvider : public QObject, public CDeviceIconProvider
{
    Q_OBJECT
    Q_INTERFACES(CDeviceIconProvider)

public:
    CDeviceIconSyncProvider(CSyncoraConnector* connector, const QPixmap& genericConnected,
                            const QPixmap& genericNotConnected, QObject* parent = nullptr);

    /** Looks the selected phone's picture up; with \a holdLock the connector's read lock is kept
     *  for the whole look-up, else it is not held during the phone read. */
    virtual void update(bool holdLock);

    void setIconDirectory(const QString& path) override;
    QString iconDirectory() override;
    QPixmap genericPicture(bool connected) override;
    QPixmap currentIcon() override;
    void requestUpdate() override;

    /** currentIcon() as an image, for any thread. */
    QImage currentImage();
    /** Whether both phone pictures were decoded at the last look-up. */
    bool hasDeviceIcon();
    /** Whether the connector held a valid selection at the last update. */
    bool isConnected();

    /** The suite's configuration folder: "Syncora/ConfServer" in the common application data
     *  folder; empty when there is none. */
    static QString suiteConfigurationDirectory();

private:
    void retrieveIcon(const CSyncoraDeviceSelection& selection, bool holdLock);
    /** The fallback icon file's picture, or a null image. */
    QImage loadIconFile(const QString& path, bool connected) const;

    CSyncoraConnector* m_connector;
    QMutex m_mutex;
    bool m_connected = false;
    bool m_hasDeviceIcon = false;
    QDir m_iconDirectory{QString()};
    QImage m_genericConnected;
    QImage m_genericNotConnected;
    QImage m_onPicture;
    QImage m_offPicture;
    QString m_iconName;
};
