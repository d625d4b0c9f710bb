#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

/** The header of one page of a CTwinToolBox: a painted tab that opens or closes its page.
 *  Made on its own, it keeps its page in a scroll area of its own and shows the area while it
 *  is active. Inside a tool box it shows whichever page the tool box binds it to; the tool box
 *  keeps the pages and their areas, and makes headers only for the pages in sight. */
class CTwinToolBoxHeader : public QWidget
{
    Q_OBJECT

public:
    CTwinToolBoxHeader(int index, const QString& title, QWidget* page, QWidget* parent);
    ~CTwinToolBoxHeader() override;

    bool isActive() const { return m_active; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    QString title() const { return m_title; }
    QWidget* page() const { return m_page; }
    /** The scroll area that holds the page (null for a page without one); it owns the page. */
    QScrollArea* scrollArea() const { return m_scrollArea; }

    /** Shows page \a index of a tool box, titled \a title, held by \a area (not owned; the
     *  tool box shows and hides it). */
    void bind(int index, const QString& title, QWidget* page, QScrollArea* area, bool active);

public Q_SLOTS:
    /** Opens (shows the page) or closes the header's page. */
    void setActive(bool bActive);

Q_SIGNALS:
    /** The user clicked the header at position \a nPos of the tool box. */
    void userActivated(int nPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
    int m_index;
    QString m_title;
    QWidget* m_page;
    QPointer<QScrollArea> m_scrollArea;
    // A header made on its own owns its area until someone lays it out, and shows it itself.
    bool m_ownsArea = false;
};
