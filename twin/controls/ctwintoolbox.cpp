#include "twin/controls/ctwintoolbox.h"

#include "twin/controls/ctwintoolboxheader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The smallest height asked for: a few headers, however many there are.
constexpr int MinimumHeaders = 3;
// When the headers do not fit, the open page leaves room for its own header and the next.
constexpr int HeadersBesidePage = 2;
// An open page is never squeezed below this, unless it needs less; nor below half the height
// while the headers would have to scroll to give it more.
constexpr int MinimumPageHeight = 60;

} // namespace

CTwinToolBox::CTwinToolBox(QWidget* parent)
    : QWidget(parent)
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != m_offset) {
            m_offset = value;
            relayout();
        }
    });
}

CTwinToolBox::~CTwinToolBox() = default;

void CTwinToolBox::addItem(QWidget* page, const QString& title)
{
    QScrollArea* area = nullptr;
    if (page) {
        area = new QScrollArea(this);
        area->setFrameStyle(0);
        area->setWidget(page);
        area->setWidgetResizable(true);
        area->hide();
    }
    m_pages.append(Page{title, page, area});
    if (m_pages.size() == 1) {
        m_currentIndex = 0;
        Q_EMIT currentChanged(0);
    }
    relayout();
    updateGeometry();
}

void CTwinToolBox::removeItem(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    const Page page = m_pages.takeAt(index);
    // The page goes with its area.
    delete page.area;
    if (index == m_currentIndex) {
        m_currentIndex = -1;
        Q_EMIT currentChanged(-1);
    } else if (index < m_currentIndex) {
        --m_currentIndex; // the open page moved up by one
    }
    relayout();
    updateGeometry();
}

void CTwinToolBox::clear()
{
    const bool wasOpen = m_currentIndex >= 0;
    for (const Page& page : std::as_const(m_pages))
        delete page.area;
    m_pages.clear();
    m_currentIndex = -1;
    m_offset = 0;
    if (wasOpen)
        Q_EMIT currentChanged(-1);
    relayout();
    updateGeometry();
}

QWidget* CTwinToolBox::widget(int index) const
{
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    const Page& page = m_pages.at(index);
    return page.widget ? page.widget : m_sharedPage;
}

QString CTwinToolBox::itemText(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).title : QString();
}

CTwinToolBoxHeader* CTwinToolBox::header(int index) const
{
    const qsizetype at = qsizetype(index) - m_firstShown;
    if (index < 0 || at < 0 || at >= m_shownCount)
        return nullptr;
    return m_shown.at(at);
}

QRect CTwinToolBox::headerRect(int index) const
{
    if (index < 0 || index >= m_pages.size())
        return {};
    const int columnWidth = width() - (m_scrollBar->isVisibleTo(this) ? m_scrollBar->width() : 0);
    return QRect(0, int(columnTop(index) - m_offset), columnWidth, m_headerHeight);
}

QRect CTwinToolBox::pageRect() const
{
    if (m_currentIndex < 0)
        return {};
    const QRect top = headerRect(m_currentIndex);
    return QRect(0, top.bottom() + 1, top.width(), m_pageHeight);
}

void CTwinToolBox::setSharedPage(QWidget* page)
{
    if (page == m_sharedPage)
        return;
    delete m_sharedPage;
    m_sharedPage = page;
    if (page) {
        page->setParent(this);
        page->hide();
    }
    relayout();
}

QWidget* CTwinToolBox::placed(int index) const
{
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    const Page& page = m_pages.at(index);
    return page.widget ? static_cast<QWidget*>(page.area) : m_sharedPage;
}

int CTwinToolBox::wantedPageHeight() const
{
    const QWidget* page = widget(m_currentIndex);
    return page ? qMax(page->sizeHint().height(), 0) : 0;
}

qint64 CTwinToolBox::columnTop(int index) const
{
    qint64 top = qint64(index) * m_headerHeight;
    if (m_currentIndex >= 0 && index > m_currentIndex)
        top += m_pageHeight;
    return top;
}

qint64 CTwinToolBox::columnHeight() const
{
    return qint64(m_pages.size()) * m_headerHeight + (m_currentIndex >= 0 ? m_pageHeight : 0);
}

int CTwinToolBox::headerAtColumn(qint64 y) const
{
    if (m_headerHeight <= 0 || m_pages.isEmpty())
        return 0;
    if (m_currentIndex >= 0) {
        const qint64 pageTop = qint64(m_currentIndex + 1) * m_headerHeight;
        if (y >= pageTop + m_pageHeight)
            y -= m_pageHeight;
        else if (y >= pageTop)
            return m_currentIndex + 1;
    }
    return int(qBound<qint64>(0, y / m_headerHeight, m_pages.size()));
}

void CTwinToolBox::relayout()
{
    if (m_relayouting)
        return;
    m_relayouting = true;
    const int height = this->height();
    const int count = static_cast<int>(m_pages.size());
    const qint64 headers = qint64(count) * m_headerHeight;

    // The open page: all the room when that is enough to read it (at least half the height,
    // as a layout would give it), else as much as it needs up to all but a couple of headers.
    m_pageHeight = 0;
    if (m_currentIndex >= 0) {
        const int wanted = wantedPageHeight();
        const qint64 room = height - headers;
        const int enough = qMin(wanted, qMax(height / 2, MinimumPageHeight));
        if (room >= enough) {
            m_pageHeight = int(room);
        } else {
            const int usable = qMax(height - HeadersBesidePage * m_headerHeight, MinimumPageHeight);
            m_pageHeight = qMin(wanted, usable);
        }
    }

    const qint64 total = columnHeight();
    const bool scrolls = total > height;
    const int barWidth = scrolls ? m_scrollBar->sizeHint().width() : 0;
    const int columnWidth = qMax(width() - barWidth, 0);
    const qint64 maxOffset = qMax<qint64>(total - height, 0);
    m_offset = qBound<qint64>(0, m_offset, maxOffset);
    {
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(0, int(qMin<qint64>(maxOffset, INT_MAX)));
        m_scrollBar->setPageStep(qMax(height, 1));
        m_scrollBar->setSingleStep(qMax(m_headerHeight, 1));
        m_scrollBar->setValue(int(m_offset));
    }
    m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height);
    m_scrollBar->setVisible(scrolls);

    // The headers in sight, bound to the widgets made for them.
    const int first = count > 0 ? qMin(headerAtColumn(m_offset), count) : 0;
    int last = first - 1;
    while (last + 1 < count && columnTop(last + 1) < m_offset + height)
        ++last;
    const int shown = last - first + 1;
    while (m_shown.size() < shown) {
        auto* header = new CTwinToolBoxHeader(-1, QString(), nullptr, this);
        connect(header, &CTwinToolBoxHeader::userActivated, this, &CTwinToolBox::userActivate);
        m_shown.append(header);
    }
    m_firstShown = first;
    m_shownCount = shown;
    for (int i = 0; i < m_shown.size(); ++i) {
        CTwinToolBoxHeader* header = m_shown.at(i);
        if (i >= shown) {
            header->hide();
            continue;
        }
        const int index = first + i;
        const Page& page = m_pages.at(index);
        header->bind(index, page.title, page.widget, page.area, index == m_currentIndex);
        header->setGeometry(0, int(columnTop(index) - m_offset), columnWidth, m_headerHeight);
        header->show();
    }
    // Headers made for a taller sight are not kept for ever.
    while (m_shown.size() > shown + 8)
        delete m_shown.takeLast();

    QWidget* open = placed(m_currentIndex);
    for (const Page& page : std::as_const(m_pages)) {
        if (page.area && page.area != open)
            page.area->hide();
    }
    if (m_sharedPage && m_sharedPage != open)
        m_sharedPage->hide();
    if (open) {
        const qint64 top = columnTop(m_currentIndex) + m_headerHeight - m_offset;
        open->setGeometry(0,
                          int(qBound<qint64>(qint64(-m_pageHeight) - 1, top, qint64(height) + 1)),
                          columnWidth, m_pageHeight);
        open->show();
    }
    m_scrollBar->raise();
    m_relayouting = false;
}

void CTwinToolBox::scrollTo(qint64 offset)
{
    m_offset = offset;
    relayout();
}

void CTwinToolBox::ensureVisible(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    const qint64 top = columnTop(index);
    qint64 bottom = top + m_headerHeight;
    // An open page shows with the next header below it, where the user goes on.
    if (index == m_currentIndex)
        bottom += m_pageHeight + (index + 1 < m_pages.size() ? m_headerHeight : 0);
    qint64 offset = m_offset;
    if (bottom > offset + height())
        offset = bottom - height();
    // The header itself wins where header and page do not fit together.
    if (top < offset)
        offset = top;
    scrollTo(offset);
}

void CTwinToolBox::setCurrentIndex(int nCurrentIndex)
{
    if (nCurrentIndex < -1 || nCurrentIndex >= m_pages.size())
        return;
    const bool changed = nCurrentIndex != m_currentIndex;
    m_currentIndex = nCurrentIndex;
    // The owner of the shared page fills it first, so that its height is the new one.
    if (changed)
        Q_EMIT currentChanged(nCurrentIndex);
    relayout();
    if (m_currentIndex >= 0)
        ensureVisible(m_currentIndex);
    updateGeometry();
}

void CTwinToolBox::setHeaderHeight(int nHeight)
{
    m_headerHeight = qMax(nHeight, 0);
    relayout();
    updateGeometry();
}

void CTwinToolBox::userActivate(int nIndex)
{
    if (nIndex == m_currentIndex)
        setCurrentIndex(-1);
    else
        setCurrentIndex(nIndex);
}

bool CTwinToolBox::event(QEvent* event)
{
    // The open page asks for another height.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
    }
    return QWidget::event(event);
}

void CTwinToolBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void CTwinToolBox::wheelEvent(QWheelEvent* event)
{
    // Over a header, or passed on by a page that cannot scroll further.
    if (m_scrollBar->isVisible())
        QCoreApplication::sendEvent(m_scrollBar, event);
    else
        event->ignore();
}

QSize CTwinToolBox::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(),
                 qMin(count(), MinimumHeaders) * m_headerHeight);
}

QSize CTwinToolBox::sizeHint() const
{
    const qint64 height = qint64(count()) * m_headerHeight + wantedPageHeight();
    return QSize(QWidget::minimumSizeHint().width(), int(qMin<qint64>(height, INT_MAX / 2)));
}
