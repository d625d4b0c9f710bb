/*
 * Shows as much of a text as fits the label's width and shortens it again after each resize; the
 * unshortened text stays in m_text.
 */
#include "twin/cresizablestringlabel.h"

#include <QResizeEvent>

CResizableStringLabel::CResizableStringLabel(const QString& text, QWidget* parent,
                                             Qt::WindowFlags f)
    : QLabel(parent, f)
    , m_text(text, QStringLiteral("..."))
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    updateShownText();
}

QSize CResizableStringLabel::minimumSizeHint() const
{
    // The width comes from the "..." alone, so a long text does not keep a layout from shrinking
    // the label.
    return QSize(fontMetrics().horizontalAdvance(m_text.second), QLabel::sizeHint().height());
}

QSize CResizableStringLabel::sizeHint() const
{
    return minimumSizeHint() + QSize(indent(), 0);
}

void CResizableStringLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

void CResizableStringLabel::updateShownText()
{
    setText(elideText(m_text, fontMetrics(), width() - indent()));
}
