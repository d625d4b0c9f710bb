#pragma once

#include <QPixmap>
#include <QString>
#include <QtPlugin>

/** Where the main window gets the picture of the selected phone: the phone's own picture for
 *  its connected or not-connected state, else a fallback icon file, else a generic picture.
 *  The pixmap calls are for the GUI thread. */
class CDeviceIconProvider
{
public:
    virtual ~CDeviceIconProvider() = default;

    /** The folder the fallback icon file is looked for in; empty means the working folder. */
    virtual void setIconDirectory(const QString& path) = 0;
    virtual QString iconDirectory() = 0;
    /** The generic picture given at construction for the \a connected state. */
    virtual QPixmap genericPicture(bool connected) = 0;
    /** The best picture found at the last update. */
    virtual QPixmap currentIcon() = 0;
    /** Looks the selected phone's picture up again. */
    virtual void requestUpdate() = 0;
};

Q_DECLARE_INTERFACE(CDeviceIconProvider, "CDeviceIconProvider")
