/*
 * Draws the rows of the log table and answers their tool tip requests. Painting and tool tips both
 * start from parts(), which works out cells, shortened texts and cut flags from the model's roles
 * and the row layout, so the mouse is tested against the same geometry that is painted. Nothing is
 * cached between calls: each one computes the parts afresh from the option's rectangle.
 */
#include "ui/views/clogitemdelegate.h"

#include "twin/controls/elidetext.h"
#include "ui/views/clogitemmodel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QToolTip>

namespace {

// A tool tip shows this much of a long value; the "..." button shows it all.
constexpr qsizetype ToolTipLines = 20;
constexpr qsizetype ToolTipLength = 2000;
constexpr qsizetype ToolTipRun = 80;

const QString Ellipsis = QStringLiteral("...");

QString shortened(const QString& text, const QFontMetrics& metrics, int width)
{
    return elideText(TextPair(text, Ellipsis), metrics, width);
}

/** \a text as a tool tip shows it: as plain text, at most a screenful of it, no wider than
 *  the screen. */
QString toolTipText(QString text)
{
    bool cut = false;
    qsizetype end = -1;
    // Each pass moves end to the next line break, so after a full loop it stands on the 20th.
    // Cutting there leaves 20 lines; a text with 19 breaks has exactly 20 lines, leaves the loop
    // with -1 and stays whole.
    for (qsizetype line = 0; line < ToolTipLines; ++line) {
        end = text.indexOf(QLatin1Char('\n'), end + 1);
        if (end < 0)
            break;
    }
    if (end >= 0) {
        text.truncate(end);
        cut = true;
    }
    if (text.size() > ToolTipLength) {
        text.truncate(ToolTipLength);
        cut = true;
    }
    if (cut)
        text += QLatin1Char('\n') + Ellipsis;
    // A tool tip wraps only between words: a long run without blanks (a path, a key) is
    // broken where it would otherwise run off the screen.
    QString wrapped;
    wrapped.reserve(text.size() + text.size() / ToolTipRun);
    qsizetype run = 0;
    for (const QChar c : std::as_const(text)) {
        // White space, line breaks included, starts the count again. In a run of 200 characters
        // the breaks go in before the 81st and the 161st, and the character after a break counts
        // as the first of the next run.
        run = c.isSpace() ? 0 : run + 1;
        if (run > ToolTipRun) {
            wrapped += QLatin1Char('\n');
            run = 1;
        }
        wrapped += c;
    }
    // Markup in a value is text; the tool tip would otherwise read it as rich text.
    return Qt::convertFromPlainText(wrapped, Qt::WhiteSpaceNormal);
}

} // namespace

// The layout is kept as a plain pointer, so it must outlive the delegate. parts() uses the name
// and value looks without a test, so both must be alive whenever a row is painted or hit; the
// button look is tested first and may be null.
CLogItemDelegate::CLogItemDelegate(const CLogRowLayout* layout, QLabel* nameLook, QLabel* valueLook,
                                   QPushButton* buttonLook, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_layout(layout)
    , m_nameLook(nameLook)
    , m_valueLook(valueLook)
    , m_buttonLook(buttonLook)
{
}

QColor CLogItemDelegate::markColor()
{
    // A light blue that keeps the black texts readable on the white and on the grey.
    return QColor(166, 202, 240);
}

CLogItemDelegate::Parts CLogItemDelegate::parts(const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    Parts parts;
    const QRect row = option.rect;
    // Polishing applies the style sheet's font. Metrics read before that could belong to another
    // font and cut the texts at the wrong width.
    m_nameLook->ensurePolished();
    m_valueLook->ensurePolished();
    const int indent = index.data(CLogItemModel::IndentRole).toInt();
    parts.name = m_layout->nameRect(row);
    const QString name = index.data(Qt::DisplayRole).toString() + QLatin1Char(':');
    // The indent comes off the width here and paint() shifts the text right by the same amount, so
    // the two must change together: a 200 pixel cell with an indent of 30 leaves 170 for the name.
    parts.nameText = shortened(name, m_nameLook->fontMetrics(), parts.name.width() - indent);
    parts.nameCut = parts.nameText != name;
    // A section stops here with a null value rectangle and no button, which is how paint() and
    // helpEvent() know to skip both.
    if (index.data(CLogItemModel::SectionRole).toBool())
        return parts;

    const QModelIndex valueIndex = index.siblingAtColumn(CLogItemModel::ValueColumn);
    const QString value = valueIndex.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics = m_valueLook->fontMetrics();
    // Several lines, or one that does not fit to the band's end: the button shows it whole.
    bool cut = index.data(CLogItemModel::ValueCutRole).toBool();
    // Measured against the band without a button, since the button takes room only once the value
    // is known to be cut. The final rectangle is then asked for with the outcome.
    if (!cut)
        cut = metrics.horizontalAdvance(value) > m_layout->valueRect(row, false).width();
    parts.valueCut = cut;
    parts.button = cut;
    if (cut)
        parts.buttonRect = m_layout->buttonRect(row);
    parts.value = m_layout->valueRect(row, cut);
    parts.valueText = shortened(value, metrics, parts.value.width());
    return parts;
}

void CLogItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const Parts parts = this->parts(option, index);
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, markColor());

    const int indent = index.data(CLogItemModel::IndentRole).toInt();
    painter->setFont(m_nameLook->font());
    painter->setPen(m_nameLook->palette().color(m_nameLook->foregroundRole()));
    painter->drawText(parts.name.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      parts.nameText);
    if (!parts.value.isNull()) {
        painter->setFont(m_valueLook->font());
        painter->setPen(m_valueLook->palette().color(m_valueLook->foregroundRole()));
        painter->drawText(parts.value, Qt::AlignLeft | Qt::AlignVCenter, parts.valueText);
    }
    if (parts.button && m_buttonLook) {
        m_buttonLook->ensurePolished();
        QStyleOptionButton button;
        button.initFrom(m_buttonLook);
        button.rect = parts.buttonRect;
        button.text = m_buttonLook->text();
        // initFrom() filled in the state of the look widget itself; it is replaced as a whole so
        // that only the row decides how the button looks.
        button.state = QStyle::State_Enabled |
                       (option.state & ButtonPressed ? QStyle::State_Sunken : QStyle::State_Raised);
        m_buttonLook->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_buttonLook);
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(option.widget);
        focus.rect = option.rect.adjusted(1, 1, -1, -1);
        focus.backgroundColor = option.state & QStyle::State_Selected ? markColor() : Qt::white;
        option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter,
                                              option.widget);
    }
    painter->restore();
}

QSize CLogItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), CLogRowLayout::RowHeight);
}

bool CLogItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    const Parts parts = this->parts(option, index);
    const QPoint pos = event->pos();
    QString text;
    QRect area;
    if (parts.button && parts.buttonRect.contains(pos)) {
        text = m_buttonLook ? m_buttonLook->toolTip() : QString();
        area = parts.buttonRect;
    } else if (parts.nameCut && parts.name.contains(pos)) {
        text = toolTipText(index.data(Qt::AccessibleTextRole).toString());
        area = parts.name;
    } else if (parts.valueCut && parts.value.contains(pos)) {
        text = toolTipText(index.data(CLogItemModel::FullValueRole).toString());
        area = parts.value;
    }
    // Over a text that shows whole there is nothing to add: a tip still open from another cell is
    // closed, and the event counts as handled.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // The tip closes when the mouse leaves the area, which is given in the viewport's coordinates
    // like the event's position.
    QToolTip::showText(event->globalPos(), text, view->viewport(), area);
    return true;
}
