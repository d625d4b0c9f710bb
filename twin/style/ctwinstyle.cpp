/*
 * Paints the skin's menus, tool box headers, progress bars, scroll bars, size grips and tips over
 * Qt's Windows style, which handles the rest. Qt asks for measures and rectangles (pixelMetric,
 * sizeFromContents, subElementRect) and calls the draw functions separately, so the numbers on
 * both sides have to agree. The draw functions sort by element, check the option's type and hand
 * over to private helpers. These share the colours, gradients and pictures set up in the
 * constructor and leave them unchanged while painting. Widgets in a window marked by CPlatformLook
 * are spared the panel brush and the disabled-text hint.
 */
#include "twin/style/ctwinstyle.h"

#include "twin/controls/ccomboboxmenu.h"
#include "twin/style/cplatformlook.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

/** Places pixmaps along a scroll bar: the same code serves both orientations by measuring
 *  "along" the bar (x for a horizontal bar, y for a vertical one). */
class CAlongBar
{
public:
    CAlongBar(const QRect& rect, bool horizontal)
        : m_rect(rect)
        , m_horizontal(horizontal)
    {
    }

    // QRect counts its right and bottom edges in, so end() is start() + length() - 1: a bar 100
    // long from 0 ends at 99.
    int start() const { return m_horizontal ? m_rect.left() : m_rect.top(); }
    int end() const { return m_horizontal ? m_rect.right() : m_rect.bottom(); }
    int length() const { return m_horizontal ? m_rect.width() : m_rect.height(); }
    // The pixmap's extent in the bar's direction, so a caller need not know whether to ask for
    // width or height.
    int length(const QPixmap& p) const { return m_horizontal ? p.width() : p.height(); }

    // Top left corner for a picture placed at \a along; across the bar it starts at the edge and
    // is not centred.
    QPoint point(int along) const
    {
        return m_horizontal ? QPoint(along, m_rect.top()) : QPoint(m_rect.left(), along);
    }

    /** The part of the bar from \a first to \a last (inclusive) along it, full thickness. */
    QRect span(int first, int last) const
    {
        return m_horizontal ? QRect(QPoint(first, m_rect.top()), QPoint(last, m_rect.bottom()))
                            : QRect(QPoint(m_rect.left(), first), QPoint(m_rect.right(), last));
    }

private:
    QRect m_rect;
    bool m_horizontal;
};

// Repeats the pixmap at its own size in both directions from the target's top left corner, so a
// target higher than the picture shows further rows of it.
void tile(QPainter* painter, const QRect& target, const QPixmap& pixmap)
{
    // A gap of no length comes out as an inverted rectangle: span(10, 9) has width 0 and is
    // skipped. Callers can therefore subtract end pieces without checking whether anything is left
    // between them.
    if (target.isValid())
        painter->drawTiledPixmap(target, pixmap, QPointF(0, 0));
}

// Scales the whole pixmap to the target, unlike tile(), and distorts it when the proportions
// differ.
void stretch(QPainter* painter, const QRect& target, const QPixmap& pixmap)
{
    painter->drawPixmap(target, pixmap, pixmap.rect());
}

} // namespace

// QProxyStyle takes ownership of the Windows style made here. The pictures are loaded once, and
// QPixmap needs the application object, so the style has to be built after it. A picture that
// cannot be found gives a null pixmap of size 0 and no error; positions and sizes computed from it
// then collapse as well.
CTwinStyle::CTwinStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
    , m_textColor(Qt::white)
    , m_disabledTextColor(132, 132, 132)
    , m_panelColor(61, 61, 61)
    , m_lineColor(198, 198, 198)
    , m_focusColor(Qt::white)
    , m_menuBarOverLeft(QPixmap(QStringLiteral(":/graphics/menubar_item_over_left.png")))
    , m_menuBarOverMid(QPixmap(QStringLiteral(":/graphics/menubar_item_over_mid.png")))
    , m_menuBarOverRight(QPixmap(QStringLiteral(":/graphics/menubar_item_over_right.png")))
    , m_menuBarDownLeft(QPixmap(QStringLiteral(":/graphics/menubar_item_down_left.png")))
    , m_menuBarDownMid(QPixmap(QStringLiteral(":/graphics/menubar_item_down_mid.png")))
    , m_menuBarDownRight(QPixmap(QStringLiteral(":/graphics/menubar_item_down_right.png")))
    , m_arrowRightDark(QPixmap(QStringLiteral(":/graphics/arrow_right_dark.png")))
    , m_arrowRightLight(QPixmap(QStringLiteral(":/graphics/arrow_right_light.png")))
    , m_arrowDownDark(QPixmap(QStringLiteral(":/graphics/arrow_down_dark.png")))
    , m_vertical(loadScrollBarPixmaps(Qt::Vertical))
    , m_horizontal(loadScrollBarPixmaps(Qt::Horizontal))
    , m_progressLeft(QPixmap(QStringLiteral(":/graphics/progressbar_left.png")))
    , m_progressMid(QPixmap(QStringLiteral(":/graphics/progressbar_mid.png")))
    , m_progressRight(QPixmap(QStringLiteral(":/graphics/progressbar_right.png")))
    , m_grooveLeft(QPixmap(QStringLiteral(":/graphics/progress_bg_left.png")))
    , m_grooveMid(QPixmap(QStringLiteral(":/graphics/progress_bg_mid.png")))
    , m_grooveRight(QPixmap(QStringLiteral(":/graphics/progress_bg_right.png")))
    , m_sizeGrip(QPixmap(QStringLiteral(":/graphics/window_sizegrip.png")))
    , m_toolBoxHeader(QPixmap(QStringLiteral(":/graphics/toolbox_header.png")))
{
    // Just the colour stops are fixed here. drawMenuItem copies both gradients and sets the end
    // points for the rectangle at hand, which differ from call to call.
    m_highlightGradient.setColorAt(0, QColor(89, 214, 214));
    m_highlightGradient.setColorAt(1, QColor(56, 143, 143));
    m_menuGradient.setColorAt(0, QColor(102, 102, 102));
    m_menuGradient.setColorAt(1, QColor(48, 48, 48));
}

CTwinStyle::~CTwinStyle() = default;

// Fills the same nine fields for either orientation, so drawScrollBar picks a set once and needs
// no further branches. Sub is the button at the start of the bar and add the one at its end: in
// the horizontal set the files called uparrow and downarrow serve as the left and right buttons.
CTwinStyle::ScrollBarPixmaps CTwinStyle::loadScrollBarPixmaps(Qt::Orientation orientation)
{
    ScrollBarPixmaps p;
    if (orientation == Qt::Horizontal) {
        p.subLine = QPixmap(QStringLiteral(":/graphics/scroll_h_btn_uparrow_up.png"));
        p.addLine = QPixmap(QStringLiteral(":/graphics/scroll_h_btn_downarrow_up.png"));
        p.sliderStart = QPixmap(QStringLiteral(":/graphics/scroll_h_elevator_top.png"));
        p.sliderEnd = QPixmap(QStringLiteral(":/graphics/scroll_h_elevator_bottom.png"));
        p.sliderBody = QPixmap(QStringLiteral(":/graphics/scroll_h_elevator_expand.png"));
        p.sliderGrip = QPixmap(QStringLiteral(":/graphics/scroll_h_elevator_handler.png"));
        p.trackStart = QPixmap(QStringLiteral(":/graphics/scroll_h_barbg_top.png"));
        p.trackEnd = QPixmap(QStringLiteral(":/graphics/scroll_h_barbg_bottom.png"));
        p.trackBody = QPixmap(QStringLiteral(":/graphics/scroll_h_barbg_expand.png"));
    } else {
        p.subLine = QPixmap(QStringLiteral(":/graphics/scroll_v_btn_uparrow_up.png"));
        p.addLine = QPixmap(QStringLiteral(":/graphics/scroll_v_btn_downarrow_up.png"));
        p.sliderStart = QPixmap(QStringLiteral(":/graphics/scroll_v_elevator_top.png"));
        p.sliderEnd = QPixmap(QStringLiteral(":/graphics/scroll_v_elevator_bottom.png"));
        p.sliderBody = QPixmap(QStringLiteral(":/graphics/scroll_v_elevator_expand.png"));
        p.sliderGrip = QPixmap(QStringLiteral(":/graphics/scroll_v_elevator_handler.png"));
        p.trackStart = QPixmap(QStringLiteral(":/graphics/scroll_v_barbg_top.png"));
        p.trackEnd = QPixmap(QStringLiteral(":/graphics/scroll_v_barbg_bottom.png"));
        p.trackBody = QPixmap(QStringLiteral(":/graphics/scroll_v_barbg_expand.png"));
    }
    return p;
}

// The order matters: a button's focus frame is dealt with before the brush is touched. After that
// the panel brush stays on the painter for the base style, which fills with it where it sets no
// brush of its own.
void CTwinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const
{
    // Focus frames of other widgets, and calls without a widget, go on to the base style, as
    // qobject_cast yields null for them.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton*>(widget)) {
        drawButtonFocus(option, painter);
        return;
    }
    // Dialogs of the platform (print, files) keep the platform's look: no skin panel colour.
    if (!CPlatformLook::isPlatformLook(widget))
        painter->setBrush(QBrush(m_panelColor, Qt::SolidPattern));
    if (element == PE_PanelTipLabel && qstyleoption_cast<const QStyleOptionFrame*>(option)) {
        drawTipPanel(option, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// A case that returns has finished with the element. qstyleoption_cast gives null when the option
// is of another type; such a case breaks out of the switch and the base style draws instead.
void CTwinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    switch (element) {
    case CE_ProgressBar:
        if (const auto* o = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            // The groove goes first, as the fill is laid over it.
            drawProgressGroove(o, painter);
            drawProgressFill(o, painter);
            return;
        }
        break;
    // A style sheet paints progress bars part by part; the parts then cover the whole bar
    // (see subElementRect), so the bar looks the same either way.
    case CE_ProgressBarGroove:
        if (const auto* o = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            drawProgressGroove(o, painter);
            return;
        }
        break;
    case CE_ProgressBarContents:
        if (const auto* o = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            drawProgressFill(o, painter);
            return;
        }
        break;
    case CE_ProgressBarLabel:
        if (qstyleoption_cast<const QStyleOptionProgressBar*>(option))
            return; // progress bars show no text
        break;
    case CE_PushButton:
        if (const auto* o = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // The base draws the focus frame into its own focus rectangle, not into
            // SE_PushButtonFocusRect of this style; without the focus flag it draws none, and
            // the one frame is drawn here.
            QStyleOptionButton unfocused = *o;
            unfocused.state &= ~State_HasFocus;
            QProxyStyle::drawControl(element, &unfocused, painter, widget);
            if (o->state & State_HasFocus) {
                // The common fields are copied from the button's option before the rectangle is
                // replaced; the other way round the copy would overwrite it. Going through proxy()
                // brings the call back to drawPrimitive, which passes a button's frame to
                // drawButtonFocus.
                QStyleOptionFocusRect focus;
                focus.QStyleOption::operator=(*o);
                focus.rect = proxy()->subElementRect(SE_PushButtonFocusRect, o, widget);
                proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
            }
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            drawMenuItem(o, painter, widget);
            return;
        }
        break;
    case CE_MenuBarItem:
        if (const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            drawMenuBarItem(o, painter);
            return;
        }
        break;
    case CE_ToolBoxTab:
    // A style sheet asks for the shape alone and draws the label itself.
    case CE_ToolBoxTabShape:
        if (const auto* o = qstyleoption_cast<const QStyleOptionToolBox*>(option)) {
            drawToolBoxTab(o, painter);
            return;
        }
        break;
    case CE_ToolBoxTabLabel:
        if (qstyleoption_cast<const QStyleOptionToolBox*>(option))
            return; // the header draws its title itself
        break;
    case CE_SizeGrip:
        // The rectangle stops one pixel short on the right and below, the pixel that
        // sizeFromContents adds. With a 10 by 10 picture the grip asks for 11 by 11, and the
        // picture lands on 0 to 9 unscaled.
        stretch(painter, QRect(option->rect.topLeft(), option->rect.bottomRight() - QPoint(1, 1)),
                m_sizeGrip);
        return;
    case CE_MenuVMargin:
    case CE_MenuHMargin:
    case CE_MenuEmptyArea:
        // Menu areas without an item get the flat panel colour; items paint their gradient
        // themselves in drawMenuItem.
        painter->fillRect(option->rect, m_panelColor);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QRect CTwinStyle::subElementRect(SubElement element, const QStyleOption* option,
                                 const QWidget* widget) const
{
    switch (element) {
    case SE_PushButtonFocusRect: {
        // Inside the pictures' rounded corners; a flat button keeps a pixel of its own.
        const int inset = option->rect.height() >= 24 ? 3 : 1;
        // A button 60 by 24 has its frame in 54 by 18; one pixel lower, at 60 by 23, the frame
        // takes 58 by 21.
        return option->rect.adjusted(inset, inset, -inset, -inset);
    }
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
        // Groove and contents both claim the whole bar, because drawProgressGroove and
        // drawProgressFill work out their own parts from it.
        return option->rect;
    case SE_ProgressBarLabel:
        return QRect();
    case SE_ToolBoxTabContents: {
        const QRect r = QProxyStyle::subElementRect(element, option, widget);
        // The contents begin at x 22, clear of the arrow that drawToolBoxTab centres in the 11
        // columns from x 10 to 20. Their height is that of the header picture, as both end rows
        // count from top + 1 to top + height.
        return QRect(QPoint(22, r.top() + 1),
                     QPoint(r.right(), r.top() + m_toolBoxHeader.height()));
    }
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

// Scroll bars are drawn whole by drawScrollBar; the slider's position still comes from the base
// style, fed by the measures in pixelMetric.
void CTwinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawScrollBar(o, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect CTwinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl subControl, const QWidget* widget) const
{
    QRect r = QProxyStyle::subControlRect(control, option, subControl, widget);
    // Title bar parts are set to ten rows, since the bottom row counts: top 0 gives bottom 9.
    if (control == CC_TitleBar)
        r.setBottom(r.top() + 9);
    return r;
}

int CTwinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    // The light shadow under disabled text blurs the skin's white captions on their dark
    // panels while the window waits for a refresh; the dimmed colour alone says "disabled".
    if (hint == SH_EtchDisabledText && !CPlatformLook::isPlatformLook(widget)) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int CTwinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        // The bar's thickness: the width of a vertical bar, the height of a horizontal one.
        // drawScrollBar places the track and slider end pictures at their natural size, so they
        // and this number have to change together.
        return 11;
    case PM_ScrollBarSliderMin:
        // Lower bound for the slider's length. With a very long range the proportional length
        // would approach nothing, and the start, grip and end pictures need room.
        return 26;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        // This border is painted in drawControl, under CE_MenuHMargin and CE_MenuVMargin.
        return 1;
    case PM_MenuPanelWidth:
    case PM_MenuBarPanelWidth:
    case PM_MenuBarVMargin:
    case PM_MenuBarHMargin:
        return 0;
    case PM_MenuBarItemSpacing:
        return 2;
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
        // Layouts without a spacing of their own pack their items tightly.
        return 0;
    case PM_FocusFrameHMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize CTwinStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                   const QSize& contentsSize, const QWidget* widget) const
{
    const QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    switch (type) {
    case CT_ProgressBar:
        // Progress bars and menu bar items take the height of their middle picture, because tile()
        // would repeat it in rows on anything higher.
        return QSize(contentsSize.width(), m_grooveMid.height());
    case CT_MenuBarItem:
        return QSize(size.width(), m_menuBarDownMid.height());
    case CT_Menu:
        // Drops whatever the base style adds around the items, in keeping with the zero
        // PM_MenuPanelWidth.
        return contentsSize;
    case CT_SizeGrip:
        return m_sizeGrip.size() + QSize(1, 1);
    default:
        return size;
    }
}

void CTwinStyle::drawButtonFocus(const QStyleOption* option, QPainter* painter) const
{
    if (!option->rect.isValid())
        return;
    // A dotted frame shows on the dark pictures as on the light ones of the view buttons.
    painter->save();
    // Without this, drawRect would fill the rectangle with whatever brush the caller left and
    // cover the button.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(m_focusColor, 1.0, Qt::DotLine));
    // A one-pixel outline reaches one column and one row past the rectangle's size, hence the - 1
    // on both.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void CTwinStyle::drawTipPanel(const QStyleOption* option, QPainter* painter) const
{
    // One pixel less on the right and below, so that the thin grey outline drawn last stays inside
    // the tip.
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    painter->save();
    painter->setBrush(QBrush(m_panelColor, Qt::SolidPattern));
    painter->setPen(QPen(QBrush(Qt::white), 5.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(r);
    painter->setPen(QPen(QBrush(Qt::lightGray), 1.0));
    painter->drawRect(r);
    painter->restore();
}

int CTwinStyle::progressBandTop(const QRect& r) const
{
    return r.top() + int((r.height() - m_progressLeft.height()) * 0.5 + 0.5);
}

// The end pictures keep their size and the middle one is repeated between them. The band's height
// comes from the fill's picture, m_progressLeft, and not from the groove's, so both sets need the
// same height.
void CTwinStyle::drawProgressGroove(const QStyleOptionProgressBar* option, QPainter* painter) const
{
    const QRect r = option->rect;
    const int top = progressBandTop(r);
    const int bottom = top + m_progressLeft.height() - 1;
    painter->drawPixmap(r.left(), top, m_grooveLeft);
    tile(painter,
         QRect(QPoint(r.left() + m_grooveLeft.width(), top),
               QPoint(r.right() - m_grooveRight.width(), bottom)),
         m_grooveMid);
    painter->drawPixmap(r.right() - m_grooveRight.width(), top, m_grooveRight);
}

void CTwinStyle::drawProgressFill(const QStyleOptionProgressBar* option, QPainter* painter) const
{
    // Leaves the bare groove; going on would paint at least the two end caps.
    if (option->progress <= 0)
        return;
    const QRect r = option->rect;
    const int top = progressBandTop(r);
    const int bottom = top + m_progressLeft.height() - 1;
    // An empty range counts as complete; a value outside the range never paints past it.
    const double range = double(option->maximum) - double(option->minimum);
    // The range is subtracted in double, so a very low minimum and a very high maximum cannot
    // overflow int.
    const double done =
        range > 0 ? qBound(0.0, (double(option->progress) - option->minimum) / range, 1.0) : 1.0;
    // Length of the fill without its end caps, both taken to be as wide as the left one. At 50 in
    // a range of 0 to 200, with a bar 100 wide and caps of 3, it is 0.25 * 100 - 6 = 19, and 3 +
    // 19 + 3 makes the wanted 25.
    const int fill = int(done * r.width() - 2 * m_progressLeft.width());

    painter->drawPixmap(r.left(), top, m_progressLeft);
    int x = r.left() + m_progressLeft.width();
    // Near the start the length turns negative, at 1 percent of the same bar 1 - 6 = -5; the caps
    // then stand side by side as the smallest fill. Otherwise the tiles run one column under the
    // right cap, as QRect's right edge counts.
    if (fill > 0) {
        tile(painter, QRect(QPoint(x, top), QPoint(x + fill, bottom)), m_progressMid);
        x += fill;
    }
    painter->drawPixmap(x, top, m_progressRight);
}

void CTwinStyle::drawMenuBarItem(const QStyleOptionMenuItem* option, QPainter* painter) const
{
    // An item from 0 to 49 is split into 0 to 1, 2 to 47 and 47 to 49. Column 47 belongs to two
    // parts, so the right picture is drawn after the middle one and lies on top.
    const QRect r = option->rect;
    const QRect left(QPoint(r.left(), r.top()), QPoint(r.left() + 1, r.bottom()));
    const QRect mid(QPoint(r.left() + 2, r.top()), QPoint(r.right() - 2, r.bottom()));
    const QRect right(QPoint(r.right() - 2, r.top()), QPoint(r.right(), r.bottom()));

    // An item both pressed and selected takes the pressed pictures; one in neither state shows its
    // text alone.
    if (option->state & State_Sunken) {
        stretch(painter, left, m_menuBarDownLeft);
        tile(painter, mid, m_menuBarDownMid);
        stretch(painter, right, m_menuBarDownRight);
    } else if (option->state & State_Selected) {
        stretch(painter, left, m_menuBarOverLeft);
        tile(painter, mid, m_menuBarOverMid);
        stretch(painter, right, m_menuBarOverRight);
    }

    // The menu's mnemonic is underlined, so Alt and that letter are found without a manual.
    painter->save();
    painter->setPen(m_textColor);
    painter->drawText(r, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic, option->text);
    painter->restore();
}

// Paints the background, then the icon or check box, text, shortcut and arrow, narrowing textRect
// as room is used up on either side. Icon, text, shortcut and submenu come from the action; state,
// font and check mark come from the option.
void CTwinStyle::drawMenuItem(const QStyleOptionMenuItem* option, QPainter* painter,
                              const QWidget* widget) const
{
    const QRect r = option->rect;
    // One gradient over the whole menu, so neighbouring items join without seams.
    QLinearGradient menuGradient = m_menuGradient;
    // The end points come from the menu's rectangle, not the item's, so an item shows its slice:
    // in a menu 200 high, an item at 100 starts about half way between the two colours.
    menuGradient.setStart(option->menuRect.left(), option->menuRect.top());
    menuGradient.setFinalStop(option->menuRect.left(), option->menuRect.bottom());

    if (option->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(r, menuGradient);
        const int m = r.top() + r.height() / 2;
        painter->save();
        painter->setPen(Qt::black);
        painter->drawLine(r.left(), m, r.right(), m);
        painter->restore();
        return;
    }

    // The option carries no action; find it again under the item's centre.
    const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    // Stays null for other widgets, without a widget and where no action lies under the point; the
    // item then gets its background and nothing else.
    QAction* action = nullptr;
    if (const auto* menu = qobject_cast<const QMenu*>(widget))
        action = menu->actionAt(centre);
    else if (const auto* list = qobject_cast<const CComboBoxMenu*>(widget))
        action = list->actionAt(centre);

    if (option->state & State_Selected) {
        // The highlight runs its full range within this one item, unlike the menu's gradient.
        QLinearGradient highlight = m_highlightGradient;
        highlight.setStart(r.left(), r.top());
        highlight.setFinalStop(r.left(), r.bottom());
        painter->fillRect(r, highlight);
    } else {
        painter->fillRect(r, menuGradient);
    }

    if (!action)
        return;

    painter->save();
    painter->setFont(option->font);
    QRect textRect = r;
    const QIcon icon = action->icon();
    const bool enabled = option->state & State_Enabled;
    const bool checkable = option->checkType != QStyleOptionMenuItem::NotCheckable;
    // Sixteen pixels wide, as both end columns count. In an item starting at 0, text beside it
    // begins at 21, which leaves a gap of five; without icon or box it begins at 5.
    const QRect iconColumn(QPoint(r.left(), r.top()), QPoint(r.left() + 15, r.bottom()));
    if (!icon.isNull()) {
        icon.paint(painter, iconColumn, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        textRect.setLeft(textRect.left() + 21);
    } else if (checkable) {
        // A check box in the icon column; an entry with an icon shows its mark on the right.
        drawMenuCheck(painter, iconColumn, option->checked, enabled, true);
        textRect.setLeft(textRect.left() + 21);
    } else {
        textRect.setLeft(textRect.left() + 5);
    }
    textRect.setRight(textRect.right() - 5);
    // Comes after the right margin has been taken off. In an item from 0 to 199 the text area ends
    // at 194 by now; the mark takes 183 to 194 and the area then ends at 180, leaving two pixels
    // between them.
    if (checkable && !icon.isNull() && option->checked) {
        drawMenuCheck(
            painter,
            QRect(QPoint(textRect.right() - 11, r.top()), QPoint(textRect.right(), r.bottom())),
            true, enabled, false);
        textRect.setRight(textRect.right() - 14);
    }

    painter->setPen(enabled ? m_textColor : m_disabledTextColor);
    // Qt lets the part after a tab hold the shortcut's text. It is cut off here, as the shortcut
    // is drawn from the action below and would otherwise appear twice.
    const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
    if (!action->shortcut().isEmpty()) {
        // PortableText spells the keys the same way on each platform, such as Ctrl+S, and does not
        // translate them.
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter,
                          action->shortcut().toString(QKeySequence::PortableText));
    }

    const QMenu* subMenu = action->menu();
    // An attached menu without entries gets no arrow. The arrow is placed from the same right edge
    // as the shortcut text.
    if (subMenu && !subMenu->actions().isEmpty()) {
        const QPixmap& arrow = enabled ? m_arrowRightLight : m_arrowRightDark;
        painter->drawPixmap(textRect.right() - arrow.width(),
                            r.top() + r.height() / 2 - arrow.height() / 2, arrow);
    }
    painter->restore();
}

// Draws around the centre of \a column at a fixed size, so the column's width moves the mark but
// does not scale it. Without a box, an unchecked entry leaves the column empty.
void CTwinStyle::drawMenuCheck(QPainter* painter, const QRect& column, bool checked, bool enabled,
                               bool box) const
{
    const QPointF centre = QRectF(column).center();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const QColor colour = enabled ? m_textColor : m_disabledTextColor;
    if (box) {
        painter->setPen(QPen(colour, 1));
        painter->drawRect(QRectF(centre.x() - 6, centre.y() - 6, 12, 12));
    }
    if (checked) {
        painter->setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // With y growing downwards and the centre at (8, 10), the stroke goes from (4.5, 10) down
        // to (7, 13) and up to (11.5, 7), inside the box that spans 2 to 14 across and 4 to 16
        // down.
        const QPointF tick[] = {centre + QPointF(-3.5, 0), centre + QPointF(-1, 3),
                                centre + QPointF(3.5, -3)};
        painter->drawPolyline(tick, 3);
    }
    painter->restore();
}

void CTwinStyle::drawToolBoxTab(const QStyleOptionToolBox* option, QPainter* painter) const
{
    QRect r = option->rect;
    painter->save();
    painter->setPen(m_lineColor);
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
    // The bottom row belongs to the line just drawn; the tiles would cover it if the rectangle
    // kept that row.
    r.setBottom(r.bottom() - 1);
    tile(painter, r, m_toolBoxHeader);

    const QPixmap& arrow = (option->state & State_Selected) ? m_arrowDownDark : m_arrowRightDark;
    // Centres the arrow in 11 columns from x 10: a width of 7 gives int(2 + 0.5 + 10) = 12. Both
    // coordinates count from the painter's origin, so they suit a tab that paints from its own top
    // left corner.
    const int x = int((11 - arrow.width()) * 0.5 + 0.5 + 10);
    const int y = int((r.height() - arrow.height()) * 0.5 + 0.5);
    painter->drawPixmap(x, y, arrow);
}

// Paints from back to front: the track along the bar, the buttons over its ends and the slider
// last. The option's subControls say which buttons and whether a slider are wanted; the track is
// drawn regardless.
void CTwinStyle::drawScrollBar(const QStyleOptionSlider* option, QPainter* painter,
                               const QWidget* widget) const
{
    const bool horizontal = option->orientation == Qt::Horizontal;
    const ScrollBarPixmaps& p = horizontal ? m_horizontal : m_vertical;
    const CAlongBar bar(option->rect, horizontal);

    painter->drawPixmap(bar.point(bar.start()), p.trackStart);
    const int trackEndAt = bar.end() - bar.length(p.trackEnd);
    painter->drawPixmap(bar.point(trackEndAt), p.trackEnd);
    tile(painter, bar.span(bar.start() + bar.length(p.trackStart), trackEndAt - 1), p.trackBody);

    if (option->subControls & SC_ScrollBarAddLine)
        stretch(painter, bar.span(bar.end() - bar.length(p.addLine) + 1, bar.end()), p.addLine);
    if (option->subControls & SC_ScrollBarSubLine)
        stretch(painter, bar.span(bar.start(), bar.start() + bar.length(p.subLine) - 1), p.subLine);

    if (option->subControls & SC_ScrollBarSlider) {
        // Asked through proxy(), so a style wrapped around this one can move the slider and the
        // painting follows.
        const QRect sliderRect =
            proxy()->subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
        // The slider's end pictures are drawn at their natural size, so without this test they
        // would show up even for a slider of no size.
        if (sliderRect.isEmpty())
            return;
        const CAlongBar slider(sliderRect, horizontal);
        // For a slider from 20 to 59 with end pieces of 5 and a grip of 8, the end piece starts at
        // 55 and the grip at 20 + 20 - 4 = 36.
        const int endAt = slider.end() - slider.length(p.sliderEnd) + 1;
        const int gripAt = slider.start() + slider.length() / 2 - slider.length(p.sliderGrip) / 2;
        painter->drawPixmap(slider.point(slider.start()), p.sliderStart);
        painter->drawPixmap(slider.point(endAt), p.sliderEnd);
        // In that slider the body fills 25 to 35 before the grip and 44 to 54 after it. On a
        // slider too short for a body, these spans turn invalid and tile() skips them.
        tile(painter, slider.span(slider.start() + slider.length(p.sliderStart), gripAt - 1),
             p.sliderBody);
        tile(painter, slider.span(gripAt + slider.length(p.sliderGrip), endAt - 1), p.sliderBody);
        painter->drawPixmap(slider.point(gripAt), p.sliderGrip);
    }
}
