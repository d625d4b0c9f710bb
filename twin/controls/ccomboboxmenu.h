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

    /** Sizes the list and its items to the actions and the current minimum width: never
     *  narrower than its widest entry. */
    void layoutItems();

    /** The entry that stands for the current choice: it is the one marked when the list opens
     *  and the one the arrow keys of the button start from. Null for none. */
    void setCurrentAction(QAction* action);
    QAction* currentAction() const { return m_current; }
    /** Emits triggered() for \a action as a click on it would, when it is one of the list's
     *  enabled entries (the button's arrow keys choose without opening the list). */
    void activate(QAction* action);
    /** The enabled entry \a steps entries after (before, when negative) \a from, stopping at
     *  the ends; from the first or last one when \a from is not in the list. Null when no
     *  entry is enabled. */
    QAction* enabledNeighbour(QAction* from, int steps) const;

Q_SIGNALS:
    void triggered(QAction* pAction);

protected:
    /** Up, Down, Home, End and the page keys move the mark; Return, Enter and Space choose
     *  the marked entry; Escape and Tab close the list without a choice. */
    void keyPressEvent(QKeyEvent* event) override;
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
    QAction* m_current = nullptr;
};
