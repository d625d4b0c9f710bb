#pragma once

#include "platform/windowframeplatform.h"

#include <QWidget>

/** The native handle of \a window as the platform layer takes it. Asking for it creates the
 *  native window if it does not exist yet. */
inline Platform::WindowHandle windowHandleOf(QWidget* window)
{
    return static_cast<Platform::WindowHandle>(window->winId());
}
