#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CTwinToolBoxHeader;
class QScrollArea;
class QScrollBar;

/** An accordion of pages: one header per page, at most one page open, below its header. A
 *  click on the open header closes it; a click on another opens that one instead.
 *
 *  Headers always keep their height. When they and the open page do not fit, the open page
 *  keeps a usable height and the column of headers scrolls, with a scroll bar at the right; so
 *  any number of pages stays readable. Only the headers in sight are widgets: a tool box of
 *  ten thousand pages costs what one of a screenful does.
 *
 *  A page is a widget of its own (shown in a scroll area the tool box makes), or the shared
 *  page: one widget, which scrolls itself, shown under whichever header without a widget of
 *  its own is open; its owner fills it from currentChanged(). Main thread only. */
class CTwinToolBox : public QWidget
{
    Q_OBJECT

public:
    explicit CTwinToolBox(QWidget* parent);
    ~CTwinToolBox() override;

    /** Appends a page under a header showing \a title: \a page (the tool box takes it), or
     *  with null the shared page. The first page added opens. */
    void addItem(QWidget* page, const QString& title);
    /** Removes page \a index together with its header and deletes its widget. */
    void removeItem(int index);
    /** Removes every page at once. */
    void clear();
    int count() const { return static_cast<int>(m_pages.size()); }
    /** The page at \a index (the shared page for one without a widget of its own), or null. */
    QWidget* widget(int index) const;
    QString itemText(int index) const;
    /** The header widget that shows page \a index now; null while it is out of sight. */
    CTwinToolBoxHeader* header(int index) const;
    /** Where header \a index stands in the tool box; outside its rectangle when scrolled away. */
    QRect headerRect(int index) const;
    /** Where the open page stands; empty when none is open. */
    QRect pageRect() const;
    /** The open page's index, -1 when none is open. */
    int currentIndex() const { return m_currentIndex; }
    int headerHeight() const { return m_headerHeight; }

    /** The widget shown for the pages without one of their own (the tool box takes it). */
    void setSharedPage(QWidget* page);
    QWidget* sharedPage() const { return m_sharedPage; }
    /** The scroll bar of the column of headers; shown only while they do not fit. */
    QScrollBar* headerScrollBar() const { return m_scrollBar; }
    /** Scrolls the column so that header \a index (and its page, when open, with the next
     *  header below it) is in sight; the header itself wins where they do not fit. */
    void ensureVisible(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    /** Opens page \a nCurrentIndex (-1: none) and closes the one open before. */
    void setCurrentIndex(int nCurrentIndex);
    /** Fixes every header to \a nHeight pixels. */
    void setHeaderHeight(int nHeight);
    /** A click on header \a nIndex. */
    void userActivate(int nIndex);

Q_SIGNALS:
    /** The open page changed to \a nIndex (-1: none), by the user or by setCurrentIndex. */
    void currentChanged(int nIndex);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Page
    {
        QString title;
        QWidget* widget; // null: the shared page
        QScrollArea* area;
    };

    /** The widget that stands in the page's place: its scroll area or the shared page. */
    QWidget* placed(int index) const;
    /** The height the open page asks for. */
    int wantedPageHeight() const;
    /** The top of header \a index in the column, before scrolling. */
    qint64 columnTop(int index) const;
    /** The header at height \a y of the column; the one after the page inside the page. */
    int headerAtColumn(qint64 y) const;
    qint64 columnHeight() const;
    /** Places the headers in sight, the open page and the scroll bar. */
    void relayout();
    void scrollTo(qint64 offset);

    int m_currentIndex = -1;
    int m_headerHeight = 20;
    QList<Page> m_pages;
    QWidget* m_sharedPage = nullptr;
    QScrollBar* m_scrollBar;
    // The headers in sight, in order from m_firstShown; more are made as the sight grows.
    QList<CTwinToolBoxHeader*> m_shown;
    int m_firstShown = 0;
    int m_shownCount = 0;
    qint64 m_offset = 0;
    int m_pageHeight = 0;
    bool m_relayouting = false;
};
