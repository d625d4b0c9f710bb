#pragma once

#include <QImage>
#include <QObject>

class CDeviceIconSyncProvider;

/** Lives in the icon thread and answers each CDeviceIconRetrieveEvent there: it updates the
 *  synchronous provider and hands the result on as an image (pixmaps belong to the GUI
 *  thread). The provider is not owned. */
class CDeviceIconRetrieveEventDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit CDeviceIconRetrieveEventDispatcher(CDeviceIconSyncProvider* provider);

Q_SIGNALS:
    void iconAvailable(QImage Image);

protected:
    void customEvent(QEvent* event) override;

private:
    CDeviceIconSyncProvider* m_provider;
};
