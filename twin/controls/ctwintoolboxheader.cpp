#include "twin/controls/ctwintoolboxheader.h"

#include "twin/controls/elidetext.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionToolBox>

CTwinToolBoxHeader::CTwinToolBoxHeader(int index, const QString& title, QWidget* page,
                                       QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_title(title)
    , m_page(page)
{
    if (!page)
        return;
    m_scrollArea = new QScrollArea;
    m_ownsArea = true;
    m_scrollArea->setFrameStyle(0);
    m_scrollArea->setWidget(page);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->hide();
}

CTwinToolBoxHeader::~CTwinToolBoxHeader()
{
    // Once laid out, the scroll area belongs to the tool box; before that, to nobody.
    if (m_ownsArea && m_scrollArea && !m_scrollArea->parent())
        delete m_scrollArea;
}

void CTwinToolBoxHeader::bind(int index, const QString& title, QWidget* page, QScrollArea* area,
                              bool active)
{
    if (m_ownsArea && m_scrollArea && !m_scrollArea->parent())
        delete m_scrollArea;
    m_ownsArea = false;
    m_scrollArea = area;
    m_page = page;
    m_index = index;
    if (m_title != title || m_active != active) {
        m_title = title;
        m_active = active;
        update();
    }
}

void CTwinToolBoxHeader::setActive(bool bActive)
{
    m_active = bActive;
    if (m_ownsArea && m_scrollArea)
        m_scrollArea->setVisible(bActive);
    update();
}

void CTwinToolBoxHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT userActivated(m_index);
}

void CTwinToolBoxHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolBox option;
    option.initFrom(this);
    option.text = m_title;
    option.rect = rect();
    option.state = m_active ? QStyle::State_Selected : QStyle::State_None;
    const QRect titleRect = style()->subElementRect(QStyle::SE_ToolBoxTabContents, &option, this);
    // The tab goes without its text: a style sheet would paint the text once more in its own
    // colour and place.
    QStyleOptionToolBox tab = option;
    tab.text.clear();
    style()->drawControl(QStyle::CE_ToolBoxTab, &tab, &painter, this);

    painter.setPen(Qt::black);
    // A title wider than the header ends in "..." rather than being cut off mid-letter.
    const QString shown =
        elideText(TextPair(m_title, QStringLiteral("...")), fontMetrics(), titleRect.width());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
