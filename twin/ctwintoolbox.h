#pragma once

#include <QList>
#include <QWidget>

class CTwinToolBoxHeader;
class QVBoxLayout;

/** An accordion of pages: one header per page, at most one page open. A click on the open
 *  header closes it; a click on another opens that one instead. */
class CTwinToolBox : public QWidget
{
    Q_OBJECT

public:
    explicit CTwinToolBox(QWidget* parent);

    /** Appends \a page (the tool box takes it) under a header showing \a title; the first page
     *  added opens. */
    void addItem(QWidget* page, const QString& title);
    /** Removes and deletes page \a index together with its header. */
    void removeItem(int index);
    int count() const { return m_headers.size(); }
    /** The page at \a index, or null. */
    QWidget* widget(int index) const;
    /** The header at \a index, or null. */
    CTwinToolBoxHeader* header(int index) const;
    /** The open page's index, -1 when none is open. */
    int currentIndex() const { return m_currentIndex; }
    int headerHeight() const { return m_headerHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    /** Opens page \a nCurrentIndex (-1: none) and closes the one open before. */
    void setCurrentIndex(int nCurrentIndex);
    /** Fixes every header to \a nHeight pixels. */
    void setHeaderHeight(int nHeight);
    /** A click on header \a nIndex. */
    void userActivate(int nIndex);

private:
    int m_currentIndex = -1;
    int m_headerHeight = 20;
    QList<CTwinToolBoxHeader*> m_headers;
    QVBoxLayout* m_layout;
};
