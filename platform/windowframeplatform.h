#pragma once

#include <cstdint>

namespace Platform {

/** Native handle of a top-level window, as the window system gives it (QWidget::winId()). */
using WindowHandle = std::uintptr_t;

/** The window-system calls of the skinned, frameless windows. Each returns false where the
 *  window system cannot do it; the windows work without it. */
class IWindowFramePlatform
{
public:
    virtual ~IWindowFramePlatform() = default;

    /** Gives the window's class a drop shadow. */
    virtual bool addDropShadow(WindowHandle window) = 0;
    /** Gives the main window exactly a window menu, a sizing frame and the minimise and
     *  maximise boxes, so the taskbar offers them although the window draws its own frame. */
    virtual bool setMainWindowStyle(WindowHandle window) = 0;
    /** Starts the window system's keyboard-driven move of the window. */
    virtual bool startKeyboardMove(WindowHandle window) = 0;
    /** Starts the window system's keyboard-driven resize of the window. */
    virtual bool startKeyboardSize(WindowHandle window) = 0;
    /** Gives a closable dialog its window menu. */
    virtual bool addWindowMenuStyle(WindowHandle window) = 0;
};

/** The realisation in use: the operating system's, unless a test installed another. */
IWindowFramePlatform& windowFramePlatform();

/** Installs \a platform (not owned) in place of the operating system's realisation; null
 *  returns to it. For tests. */
void setWindowFramePlatform(IWindowFramePlatform* platform);

/** The operating system's realisation; defined once per operating system. */
IWindowFramePlatform& systemWindowFramePlatform();

} // namespace Platform
