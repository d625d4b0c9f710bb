/*
 * Builds a parentless CTwinWindow with both groups of caption buttons, marks its native window as
 * the main one, and passes a menu widget on to the title bar.
 */
#include "twin/window/ctwinmainwindow.h"

#include "twin/window/ctwintitlebar.h"
#include "twin/window/windowhandle.h"

#include <QMouseEvent>

CTwinMainWindow::CTwinMainWindow(const QString& title)
    : CTwinWindow(title, true, true, nullptr)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Fetched only after the flags are set, because changing window flags can recreate the native
    // window and leave an earlier handle stale.
    Platform::windowFramePlatform().setMainWindowStyle(windowHandleOf(this));
}

void CTwinMainWindow::setMenuWidget(QWidget* w)
{
    m_menuWidget = w;
    titleBar()->insertMenuWidget(w);
}

bool CTwinMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return false;
    default:
        return CTwinWindow::eventFilter(watched, event);
    }
}
