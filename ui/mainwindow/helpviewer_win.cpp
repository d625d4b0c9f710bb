#include "ui/mainwindow/helpviewer.h"

#include <windows.h>

namespace HelpViewer {

namespace {
// HH_DISPLAY_TOPIC of the HTML Help API.
constexpr UINT displayTopic = 0;
using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
} // namespace

bool openHelpFile(const QString& path)
{
    // The viewer is loaded when asked for, so the program starts without it.
    static HMODULE library = LoadLibraryW(L"hhctrl.ocx");
    if (!library)
        return false;
    const auto htmlHelp = reinterpret_cast<HtmlHelpFunction>(GetProcAddress(library, "HtmlHelpW"));
    if (!htmlHelp)
        return false;
    return htmlHelp(nullptr, reinterpret_cast<LPCWSTR>(path.utf16()), displayTopic, 0) != nullptr;
}

} // namespace HelpViewer
