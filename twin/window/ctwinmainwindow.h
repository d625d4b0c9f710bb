#pragma once

#include "twin/window/ctwinwindow.h"

/** The program's main skinned window: minimise, maximise and close, and a menu bar in the
 *  title bar. */
class CTwinMainWindow : public CTwinWindow
{
    Q_OBJECT

public:
    explicit CTwinMainWindow(const QString& title);

    /** Shows \a w (the window's menu bar) in the title bar. */
    void setMenuWidget(QWidget* w);
    QWidget* menuWidget() const { return m_menuWidget; }

    /** Hands mouse releases and moves of a watched object to the window's own handlers and
     *  lets them go on to their target. Subclasses install it where they need it. */
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_menuWidget = nullptr;
};
