// Window-frame calls on Windows (user32).

#include "platform/windowframeplatform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace Platform {

namespace {

HWND toHwnd(WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

class CWin32WindowFramePlatform final : public IWindowFramePlatform
{
public:
    // The style belongs to the window class, so the change reaches beyond this one window to
    // others of its class.
    bool addDropShadow(WindowHandle window) override
    {
        const HWND hwnd = toHwnd(window);
        const ULONG_PTR style = GetClassLongPtrW(hwnd, GCL_STYLE);
        // SetClassLongPtrW returns the previous value, and zero can be that value or a failure.
        // Clearing the last error first lets the check below tell them apart.
        SetLastError(0);
        return SetClassLongPtrW(hwnd, GCL_STYLE, style | CS_DROPSHADOW) != 0 || GetLastError() == 0;
    }

    bool setMainWindowStyle(WindowHandle window) override
    {
        SetLastError(0);
        // Replaces the whole style: bits not listed here are dropped, whereas addWindowMenuStyle
        // keeps the existing ones.
        const LONG_PTR previous =
            SetWindowLongPtrW(toHwnd(window), GWL_STYLE,
                              WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        return previous != 0 || GetLastError() == 0;
    }

    bool startKeyboardMove(WindowHandle window) override
    {
        // Runs the default handling of the system menu's Move command. Its result is not examined,
        // so true says only that the command was given.
        DefWindowProcW(toHwnd(window), WM_SYSCOMMAND, SC_MOVE, 0);
        return true;
    }

    bool startKeyboardSize(WindowHandle window) override
    {
        DefWindowProcW(toHwnd(window), WM_SYSCOMMAND, SC_SIZE, 0);
        return true;
    }

    bool addWindowMenuStyle(WindowHandle window) override
    {
        const HWND hwnd = toHwnd(window);
        // Read first so that WS_SYSMENU is added to the bits already set.
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        SetLastError(0);
        return SetWindowLongPtrW(hwnd, GWL_STYLE, style | WS_SYSMENU) != 0 || GetLastError() == 0;
    }
};

} // namespace

IWindowFramePlatform& systemWindowFramePlatform()
{
    static CWin32WindowFramePlatform platform;
    return platform;
}

} // namespace Platform
