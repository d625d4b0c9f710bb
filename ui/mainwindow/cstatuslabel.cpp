/*
 * Keeps the whole text apart from what the label shows: a new text or a new width cuts it again to
 * fit. The size hint is measured from the whole text, so a shortened label can still ask to grow
 * back.
 */
#include "ui/mainwindow/cstatuslabel.h"

#include <QResizeEvent>

CStatusLabel::CStatusLabel(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("navStatus"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CStatusLabel::setFullText(const QString& text)
{
    m_fullText = text;
    setToolTip(text);
    updateGeometry();
    showFitting();
}

QSize CStatusLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_fullText) + 1, QLabel::sizeHint().height());
}

QSize CStatusLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("...")),
                 QLabel::minimumSizeHint().height());
}

void CStatusLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showFitting();
}

void CStatusLabel::showFitting()
{
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, width());
    // Setting a text asks for a new layout, so an unchanged one is skipped while resizing.
    if (shown != text())
        setText(shown);
}
