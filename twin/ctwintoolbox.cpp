/*
 * Stacks headers and their scroll areas in one column and tracks the open page in m_currentIndex.
 * A click travels from the header's userActivated() through userActivate() to setCurrentIndex(),
 * which closes the old header and opens the new one. The position in m_headers, the index stored
 * in each header and m_currentIndex have to agree.
 */
#include "twin/ctwintoolbox.h"

#include "twin/ctwintoolboxheader.h"

#include <QScrollArea>
#include <QVBoxLayout>

CTwinToolBox::CTwinToolBox(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void CTwinToolBox::addItem(QWidget* page, const QString& title)
{
    auto* header = new CTwinToolBoxHeader(m_headers.size(), title, page, this);
    header->setFixedHeight(m_headerHeight);
    m_headers.append(header);
    m_layout->addWidget(header);
    m_layout->addWidget(header->scrollArea());
    if (m_headers.size() == 1) {
        header->setActive(true);
        m_currentIndex = 0;
    }
    connect(header, &CTwinToolBoxHeader::userActivated, this, &CTwinToolBox::userActivate);
}

void CTwinToolBox::removeItem(int index)
{
    if (index < 0 || index >= m_headers.size())
        return;
    CTwinToolBoxHeader* header = m_headers.takeAt(index);
    QScrollArea* area = header->scrollArea();
    m_layout->removeWidget(header);
    m_layout->removeWidget(area);
    // The area goes first and takes the page with it; the header's guarded pointer then turns
    // null, so its destructor does not delete the area again.
    delete area;
    delete header;

    // With page 2 open, removing page 0 makes the current index 1; removing page 2 itself leaves
    // none open.
    if (index == m_currentIndex)
        m_currentIndex = -1;
    else if (index < m_currentIndex)
        --m_currentIndex; // the open page moved up by one
    // Headers report their stored index on a click, so those behind the gap need new numbers.
    for (int i = 0; i < m_headers.size(); ++i)
        m_headers.at(i)->setIndex(i);
}

QWidget* CTwinToolBox::widget(int index) const
{
    const CTwinToolBoxHeader* h = header(index);
    return h ? h->page() : nullptr;
}

CTwinToolBoxHeader* CTwinToolBox::header(int index) const
{
    return index >= 0 && index < m_headers.size() ? m_headers.at(index) : nullptr;
}

void CTwinToolBox::setCurrentIndex(int nCurrentIndex)
{
    if (nCurrentIndex < -1 || nCurrentIndex >= m_headers.size())
        return;
    if (CTwinToolBoxHeader* open = header(m_currentIndex))
        open->setActive(false);
    m_currentIndex = nCurrentIndex;
    // For -1 header() returns null, so nothing opens.
    if (CTwinToolBoxHeader* next = header(m_currentIndex))
        next->setActive(true);
}

void CTwinToolBox::setHeaderHeight(int nHeight)
{
    m_headerHeight = nHeight;
    for (CTwinToolBoxHeader* h : std::as_const(m_headers))
        h->setFixedHeight(nHeight);
}

void CTwinToolBox::userActivate(int nIndex)
{
    const CTwinToolBoxHeader* current = header(m_currentIndex);
    if (nIndex == m_currentIndex && current && current->isActive())
        setCurrentIndex(-1);
    else
        setCurrentIndex(nIndex);
}

QSize CTwinToolBox::minimumSizeHint() const
{
    // Room for the headers alone: three of them at 20 pixels need a height of 60.
    return QSize(QWidget::minimumSizeHint().width(), count() * m_headerHeight);
}

QSize CTwinToolBox::sizeHint() const
{
    QSize size = minimumSizeHint();
    if (const QWidget* page = widget(m_currentIndex))
        size.rheight() += page->sizeHint().height();
    return size;
}
