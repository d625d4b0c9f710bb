#pragma once

#include <QLabel>
#include <QPoint>

class QAction;
class QHBoxLayout;
class QMenu;
class QPushButton;

/** The drawn title bar of a skinned window (its parent widget): window icon, title, an
 *  optional menu bar, the caption buttons and the window menu. Dragging it moves the window,
 *  a double click maximises or restores it. */
class CTwinTitleBar : public QLabel
{
    Q_OBJECT

public:
    CTwinTitleBar(const QString& title, QWidget* window, bool bMinMax, bool bClose,
                  Qt::WindowFlags f = Qt::WindowFlags());
    ~CTwinTitleBar() override;

    /** Places \a w (a menu bar) 20 pixels right of the title. */
    void insertMenuWidget(QWidget* w);
    /** Brings the caption buttons and the window menu in line with the window state \a s. */
    void updateWindowState(Qt::WindowStates s);

    QMenu* windowMenu() const { return m_menu; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* maximizeButton() const { return m_maximizeButton; }
    QPushButton* minimizeButton() const { return m_minimizeButton; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    bool isDragging() const { return m_dragging; }
    /** Where the pointer held the window when the drag began, from its outer top-left. */
    QPoint dragOffset() const { return QPoint(m_dragX, m_dragY); }

public Q_SLOTS:
    /** Starts the window system's keyboard move of the window. */
    void sysMenuMoveWindow();
    /** Starts the window system's keyboard resize of the window. */
    void sysMenuResizeWindow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* frameWindow() const { return parentWidget(); }
    void createSystemMenu();
    QPushButton* createTitleBarButton(const QString& name, const QString& toolTip);

    bool m_minMax;
    bool m_close;
    QMenu* m_menu = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_maximizeButton = nullptr;
    QPushButton* m_minimizeButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    int m_dragX = 0;
    int m_dragY = 0;
    bool m_dragging = false;
    QAction* m_maximizeAction = nullptr;
    QAction* m_minimizeAction = nullptr;
    QAction* m_moveAction = nullptr;
    QAction* m_restoreAction = nullptr;
    QAction* m_sizeAction = nullptr;
};
