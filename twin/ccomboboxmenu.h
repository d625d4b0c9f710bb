#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class QAction;

/** The drop-down list of the pixmap combo box: a popup of actions painted as menu items by
 *  the application style. It does not own its actions. */
class CComboBoxMenu : public QWidget
{
    Q_OBJECT

public:
    explicit CComboBoxMenu(QWidget* parent);

    /** Appends \a actions as items and lays the list out again. */
    void addActions(const QList<QAction*>& actions);
    /** Removes every item. */
    void clearActions();
    /** The actions shown, in order. */
    QList<QAction*> actions() const { return m_actions; }
    /** The item rectangles, parallel to actions(). */
    QList<QRect> itemRects() const { return m_itemRects; }

    /** The action of the item under \a pos (widget coordinates), or null. */
    QAction* actionAt(const QPoint& pos) const;

    /** Shows the list at \a globalPos and returns when it closes: the chosen action (also
     *  emitted as triggered()), or null when the list was closed without a choice. The caller
     *  waits, but the application keeps running meanwhile. */
    QAction* popup(const QPoint& globalPos);

    /** Sizes the list and its items to the actions and the current minimum width. */
    void layoutItems();

Q_SIGNALS:
    void triggered(QAction* pAction);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QList<QRect> m_itemRects;
    QList<QAction*> m_actions;
    bool m_closed = true;
    QAction* m_selected = nullptr;
    QAction* m_hovered = nullptr;
};
