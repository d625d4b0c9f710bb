#pragma once

#include <QList>
#include <QWidget>

class CTwinTitleBar;
class CWindowBorder;
class QGridLayout;

/** A frameless top-level window that draws its own frame: a one-pixel top line, resizing
 *  border strips, the title bar and a content cell. Its four corner pixels are cut away. */
class CTwinWindow : public QWidget
{
    Q_OBJECT

public:
    /** \a bMinMax gives the window minimise, maximise and restore (and, for dialogs,
     *  resizing); \a bClose gives it a close button and menu entry. */
    CTwinWindow(const QString& title, bool bMinMax, bool bClose, QWidget* parent);
    ~CTwinWindow() override;

    /** Shows \a w in the content cell. A previous content widget is only taken out of the
     *  layout: it stays alive, a child of the window. */
    void setContentWidget(QWidget* w);
    QWidget* contentWidget() const { return m_contentWidget; }

    CTwinTitleBar* titleBar() const { return m_titleBar; }
    /** The border strips: top, bottom, left, right. */
    QList<CWindowBorder*> borders() const { return m_borders; }
    bool hasMinMax() const { return m_minMax; }
    bool hasClose() const { return m_close; }

    /** Centres the window on its parent, or on the primary screen without one. */
    virtual void centerWindow();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QGridLayout* frameLayout() const { return m_frameLayout; }

private:
    QWidget* m_contentWidget = nullptr;
    bool m_minMax;
    bool m_close;
    CTwinTitleBar* m_titleBar = nullptr;
    QGridLayout* m_frameLayout = nullptr;
    QList<CWindowBorder*> m_borders;
};
