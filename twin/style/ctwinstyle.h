#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>

/** The application-wide style of the skinned look: scroll bars, progress bars, menu-bar and
 *  popup menu items, tool box tabs, tool tips and size grips are drawn from pixmaps and two
 *  gradients, and a focused button shows one dotted frame; everything else is the plain
 *  Windows style underneath. Windows marked with CPlatformLook keep the plain style's look. */
class CTwinStyle : public QProxyStyle
{
public:
    CTwinStyle();
    ~CTwinStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    /** The pixmaps of one scroll bar orientation. */
    struct ScrollBarPixmaps
    {
        QPixmap subLine;
        QPixmap addLine;
        QPixmap sliderStart;
        QPixmap sliderEnd;
        QPixmap sliderBody;
        QPixmap sliderGrip;
        QPixmap trackStart;
        QPixmap trackEnd;
        QPixmap trackBody;
    };

    void drawButtonFocus(const QStyleOption* option, QPainter* painter) const;
    void drawTipPanel(const QStyleOption* option, QPainter* painter) const;
    int progressBandTop(const QRect& r) const;
    void drawProgressGroove(const QStyleOptionProgressBar* option, QPainter* painter) const;
    void drawProgressFill(const QStyleOptionProgressBar* option, QPainter* painter) const;
    void drawMenuBarItem(const QStyleOptionMenuItem* option, QPainter* painter) const;
    void drawMenuItem(const QStyleOptionMenuItem* option, QPainter* painter,
                      const QWidget* widget) const;
    /** The mark of a checkable menu entry in \a column: a tick, in a box when \a box. */
    void drawMenuCheck(QPainter* painter, const QRect& column, bool checked, bool enabled,
                       bool box) const;
    void drawToolBoxTab(const QStyleOptionToolBox* option, QPainter* painter) const;
    void drawScrollBar(const QStyleOptionSlider* option, QPainter* painter,
                       const QWidget* widget) const;

    static ScrollBarPixmaps loadScrollBarPixmaps(Qt::Orientation orientation);

    QLinearGradient m_highlightGradient;
    QLinearGradient m_menuGradient;
    QColor m_textColor;
    QColor m_disabledTextColor;
    QColor m_panelColor;
    QColor m_lineColor;
    QColor m_focusColor;

    QPixmap m_menuBarOverLeft;
    QPixmap m_menuBarOverMid;
    QPixmap m_menuBarOverRight;
    QPixmap m_menuBarDownLeft;
    QPixmap m_menuBarDownMid;
    QPixmap m_menuBarDownRight;
    QPixmap m_arrowRightDark;
    QPixmap m_arrowRightLight;
    QPixmap m_arrowDownDark;
    ScrollBarPixmaps m_vertical;
    ScrollBarPixmaps m_horizontal;
    QPixmap m_progressLeft;
    QPixmap m_progressMid;
    QPixmap m_progressRight;
    QPixmap m_grooveLeft;
    QPixmap m_grooveMid;
    QPixmap m_grooveRight;
    QPixmap m_sizeGrip;
    QPixmap m_toolBoxHeader;
};
