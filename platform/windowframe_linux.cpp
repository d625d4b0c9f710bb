// Window-frame calls on Linux: the window manager owns shadows and decorations; moving and
// resizing from the keyboard go through its move/resize request.

#include "platform/windowframeplatform.h"

#include <QGuiApplication>
#include <QWindow>

namespace Platform {

namespace {

QWindow* findWindow(WindowHandle handle)
{
    const auto windows = QGuiApplication::allWindows();
    for (QWindow* w : windows) {
        if (w->handle() && static_cast<WindowHandle>(w->winId()) == handle)
            return w;
    }
    return nullptr;
}

class CLinuxWindowFramePlatform final : public IWindowFramePlatform
{
public:
    bool addDropShadow(WindowHandle) override { return false; }
    bool setMainWindowStyle(WindowHandle) override { return false; }
    bool addWindowMenuStyle(WindowHandle) override { return false; }

    bool startKeyboardMove(WindowHandle window) override
    {
        QWindow* w = findWindow(window);
        return w && w->startSystemMove();
    }

    bool startKeyboardSize(WindowHandle window) override
    {
        QWindow* w = findWindow(window);
        return w && w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    }
};

} // namespace

IWindowFramePlatform& systemWindowFramePlatform()
{
    static CLinuxWindowFramePlatform platform;
    return platform;
}

} // namespace Platform
