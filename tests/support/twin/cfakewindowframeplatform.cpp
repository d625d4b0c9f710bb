/*
 * Logs window frame calls instead of carrying them out. Each operation passes its own name to
 * record(), which stores it with the window and returns the configured result; operationsFor()
 * filters that log by window. The constructor installs the object and the destructor resets the
 * platform, so keep only one alive at a time.
 */
#include "tests/support/twin/cfakewindowframeplatform.h"

#include <QStringList>

CFakeWindowFramePlatform::CFakeWindowFramePlatform()
{
    Platform::setWindowFramePlatform(this);
}

CFakeWindowFramePlatform::~CFakeWindowFramePlatform()
{
    Platform::setWindowFramePlatform(nullptr);
}

bool CFakeWindowFramePlatform::record(const char* operation, Platform::WindowHandle window)
{
    // Stored whatever the result is, so calls answered with false are in the log too.
    m_calls.append(Call{QString::fromLatin1(operation), window});
    return m_result;
}

bool CFakeWindowFramePlatform::addDropShadow(Platform::WindowHandle window)
{
    return record("addDropShadow", window);
}

bool CFakeWindowFramePlatform::setMainWindowStyle(Platform::WindowHandle window)
{
    return record("setMainWindowStyle", window);
}

bool CFakeWindowFramePlatform::startKeyboardMove(Platform::WindowHandle window)
{
    return record("startKeyboardMove", window);
}

bool CFakeWindowFramePlatform::startKeyboardSize(Platform::WindowHandle window)
{
    return record("startKeyboardSize", window);
}

bool CFakeWindowFramePlatform::addWindowMenuStyle(Platform::WindowHandle window)
{
    return record("addWindowMenuStyle", window);
}

QStringList CFakeWindowFramePlatform::operationsFor(Platform::WindowHandle window) const
{
    QStringList operations;
    for (const Call& call : m_calls) {
        if (call.window == window)
            operations.append(call.operation);
    }
    return operations;
}
