#include "twin/controls/cresizablestringlabel.h"

#include <QResizeEvent>

CResizableStringLabel::CResizableStringLabel(const QString& text, QWidget* parent,
                                             Qt::WindowFlags f)
    : QLabel(parent, f)
    , m_text(text, QStringLiteral("..."))
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Shortened at the first resize, which every label gets before it is first shown: the
    // width it has now is not the one it will show.
    setText(m_text.first);
}

QSize CResizableStringLabel::minimumSizeHint() const
{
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
