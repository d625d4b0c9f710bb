#include "ui/mainwindow/helpviewer.h"

#include <windows.h>

#include <shellapi.h>

namespace HelpViewer {

namespace {
// HH_DISPLAY_TOPIC of the HTML Help API.
constexpr UINT displayTopic = 0;
using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

bool openArchive(const QString& path)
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
} // namespace

bool openHelpFile(const QString& path)
{
    if (path.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive))
        return openArchive(path);
    // Values above 32 mean success.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, nullptr,
                      SW_SHOWNORMAL));
    return result > 32;
}

} // namespace HelpViewer
