#pragma once

#include "twin/controls/elidetext.h"

#include <QPixmap>
#include <QPushButton>

class CComboBoxMenu;

/** A pixmap combo box: a button that shows a text (shortened with "...") and an optional
 *  icon, and opens its popup list when pressed. Subclasses create the popup as a child and
 *  hand it over with setPopup(). */
class CComboBoxButton : public QPushButton
{
public:
    explicit CComboBoxButton(QWidget* parent);

    /** Sets the full text shown on the button. */
    void setText(const QString& text);
    /** The full text, before any shortening. */
    QString text() const { return m_text.first; }
    /** Shows \a icon before the text (not owned; it must outlive the button); null for none. */
    void setIcon(const QIcon* icon);
    const QIcon* icon() const { return m_icon; }

    /** The list the button opens, or null. */
    CComboBoxMenu* popup() const { return m_popup; }

    QSize minimumSizeHint() const override;

protected:
    /** Makes \a popup (a child of the button) the list the button opens. */
    void setPopup(CComboBoxMenu* popup);

    /** Space, Return, F4 and Alt+Down open the list; Up and Down choose the entry before or
     *  after the current one without opening it. */
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /** The left, middle and right pieces of one look. */
    struct Pieces
    {
        QPixmap left;
        QPixmap mid;
        QPixmap right;
    };

    static Pieces loadPieces(const QString& left, const QString& mid, const QString& right);
    void fitPopup();
    void openPopup();

    bool m_hover = false;
    bool m_pressed = false;
    CComboBoxMenu* m_popup = nullptr;
    const QIcon* m_icon = nullptr;
    TextPair m_text;
    Pieces m_up;
    Pieces m_down;
    Pieces m_over;
};
