#pragma once

#include "ui/views/clogrowlayout.h"

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;

/** Paints one row of the item view in the Twin look: the name and a colon in the white
 *  column, the first line of the value on the grey band, the "..." button behind a value that
 *  does not show whole (several lines, or cut at the band's end), the light blue band of the
 *  marked row and the focus frame. Fonts and colours come from look widgets that the style
 *  sheet styles as it styled the row labels ("logItemName", "logItemValue",
 *  "textDisplayButton"). Tool tips give a cut name or value whole. Main thread only; the
 *  layout and the look widgets belong to the view. */
class CLogItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    /** What a row shows, and where. */
    struct Parts
    {
        QRect name;
        QString nameText; // shortened to its cell
        bool nameCut = false;
        QRect value;
        QString valueText; // shortened to its cell
        bool valueCut = false;
        bool button = false;
        QRect buttonRect;
    };

    CLogItemDelegate(const CLogRowLayout* layout, QLabel* nameLook, QLabel* valueLook,
                     QPushButton* buttonLook, QObject* parent);

    /** The parts of the row of \a index painted into \a option's rectangle. */
    Parts parts(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    /** The state flag that paints the row's button pressed. */
    static constexpr QStyle::StateFlag ButtonPressed = QStyle::State_Sunken;
    /** The band behind the marked row. */
    static QColor markColor();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const CLogRowLayout* m_layout;
    QPointer<QLabel> m_nameLook;
    QPointer<QLabel> m_valueLook;
    QPointer<QPushButton> m_buttonLook;
};
