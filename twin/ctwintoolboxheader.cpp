#include "twin/ctwintoolboxheader.h"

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
    , m_scrollArea(new QScrollArea)
{
    m_scrollArea->setFrameStyle(0);
    m_scrollArea->setWidget(page);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->hide();
}

CTwinToolBoxHeader::~CTwinToolBoxHeader()
{
    // Once laid out, the scroll area belongs to the tool box; before that, to nobody.
    if (m_scrollArea && !m_scrollArea->parent())
        delete m_scrollArea;
}

void CTwinToolBoxHeader::setActive(bool bActive)
{
    m_active = bActive;
    if (m_scrollArea)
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
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
