#pragma once

#include "platform/windowframeplatform.h"

#include <QList>
#include <QString>

/** Stands in for the window system's frame calls while it exists: records each call with
 *  its window and answers with the configured result. */
class CFakeWindowFramePlatform : public Platform::IWindowFramePlatform
{
public:
    /** One recorded call: the operation's name and the window it was made for. */
    struct Call
    {
        QString operation;
        Platform::WindowHandle window;
    };

    /** Installs itself as the platform in use; the destructor restores the real one. */
    CFakeWindowFramePlatform();
    ~CFakeWindowFramePlatform() override;

    bool addDropShadow(Platform::WindowHandle window) override;
    bool setMainWindowStyle(Platform::WindowHandle window) override;
    bool startKeyboardMove(Platform::WindowHandle window) override;
    bool startKeyboardSize(Platform::WindowHandle window) override;
    bool addWindowMenuStyle(Platform::WindowHandle window) override;

    QList<Call> calls() const { return m_calls; }
    /** The operations called for \a window, in order. */
    QStringList operationsFor(Platform::WindowHandle window) const;
    void clear() { m_calls.clear(); }
    /** What every call answers (true unless changed). */
    void setResult(bool result) { m_result = result; }

private:
    bool record(const char* operation, Platform::WindowHandle window);

    QList<Call> m_calls;
    bool m_result = true;
};
