/*
 * Draws the pieces of the program's artwork in code instead of loading them from picture files.
 * CArtPainter::paint() takes a look such as "icon:ok:dimmed", splits it at the colons, finds a
 * painter function by the first part and lets it draw on a transparent image of the wanted size.
 * The painters share one signature and receive the whole list, so their own arguments start at
 * index 1, and a missing one reads as an empty string. They cannot report an error: a word they do
 * not know selects a default or draws nothing. Many use fixed pixel positions, so a look and its
 * size belong together.
 */
#include "tools/artgen/artpainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <map>

namespace {

// The skin: dark greys with a teal highlight and white pictograms.
const QColor kBody(50, 50, 45);
const QColor kPanel(61, 61, 61);
const QColor kFrame(77, 77, 77);
const QColor kDeep(25, 25, 25);
const QColor kLight(198, 198, 198);
const QColor kTealLight(89, 214, 214);
const QColor kTealDark(56, 143, 143);
const QColor kGlyph(Qt::white);
const QColor kGlyphDimmed(120, 120, 120);

using Painter = std::function<void(QPainter&, const QSize&, const QStringList&)>;

// The gradient spans the height of the whole image, not of the shape being filled. A shape
// covering only the middle gets only the middle of the colour range, so shapes filled with the
// same gradient match where they meet.
QLinearGradient vertical(const QSize& s, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// The same across the width. scroll() passes a size with its sides swapped, because it draws in
// turned coordinates.
QLinearGradient horizontal(const QSize& s, const QColor& left, const QColor& right)
{
    QLinearGradient g(0, 0, s.width(), 0);
    g.setColorAt(0, left);
    g.setColorAt(1, right);
    return g;
}

// Button faces: up is a dark bevel, over lights the rim in teal, down is sunken teal.
struct Face
{
    // top and bottom are the ends of the gradient, rim is the outline. faceFor() fills them by
    // position, so their order matters.
    QColor top, bottom, rim;
};

// Any state other than "over" and "down", a missing one included, gives the normal raised face.
Face faceFor(const QString& state)
{
    if (state == QLatin1String("over"))
        return {QColor(92, 92, 88), QColor(58, 58, 54), kTealLight};
    // darker(130) divides the brightness by 1.3, so the top is about (43, 110, 110) against (56,
    // 143, 143) at the bottom. Dark above light is the reverse of the raised faces and makes the
    // button look pressed in.
    if (state == QLatin1String("down"))
        return {kTealDark.darker(130), kTealDark, kTealLight};
    return {QColor(84, 84, 80), QColor(44, 44, 40), QColor(110, 110, 106)};
}

void paintFace(QPainter& p, const QRectF& r, const QString& state, qreal radius)
{
    const Face f = faceFor(state);
    // This gradient follows r rather than the image size, so the face keeps its full colour range
    // wherever r lies.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, f.top);
    g.setColorAt(1, f.bottom);
    p.setPen(QPen(f.rim, 1));
    p.setBrush(g);
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel puts the rim
    // exactly on the outermost pixels; for a width of 20 it runs from 0.5 to 19.5. Without this
    // the rim would be blurred and half cut off.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Only the card, the tab and the text areas follow the size; the phone, the pulse line and the
// glow have fixed places. The text areas are 210 narrower than the image, so the width must be
// well above that.
void splash(QPainter& p, const QSize& s, const QStringList&)
{
    // A rounded card with a tab at the top right: the corners and the area beside the tab stay
    // transparent, so the splash window takes this shape.
    QPainterPath shape;
    // The card starts at y 24 and the tab reaches down to y 60, so they overlap by 36 pixels and
    // can merge into one outline.
    shape.addRoundedRect(QRectF(0, 24, s.width(), s.height() - 24), 22, 22);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(s.width() - 170, 0, 150, 60), 14, 14);
    shape = shape.united(tab);

    p.setPen(Qt::NoPen);
    p.setBrush(vertical(s, QColor(70, 70, 66), kDeep));
    p.drawPath(shape);

    // The glow fades from alpha 120 to 0 at a radius of 120. Beyond that the last colour
    // continues, which is fully transparent, so drawing the whole shape again changes only the
    // area around the phone.
    QRadialGradient glow(QPointF(110, 140), 120);
    glow.setColorAt(0, QColor(89, 214, 214, 120));
    glow.setColorAt(1, QColor(89, 214, 214, 0));
    p.setBrush(glow);
    p.drawPath(shape);

    // Phone outline with a pulse line across it.
    p.setPen(QPen(kTealLight, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(70, 70, 80, 140), 14, 14);
    QPainterPath pulse;
    pulse.moveTo(40, 140);
    pulse.lineTo(90, 140);
    pulse.lineTo(102, 112);
    pulse.lineTo(118, 170);
    pulse.lineTo(130, 140);
    pulse.lineTo(180, 140);
    p.setPen(QPen(kGlyph, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(pulse);

    // Text drawing needs a running QGuiApplication, and Qt substitutes another font if this one is
    // not installed. Pixel sizes keep the text independent of the resolution of the image.
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kGlyph);
    p.drawText(QRectF(196, 96, s.width() - 210, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Diagnova"));
    QFont maker(title);
    maker.setPixelSize(16);
    maker.setBold(false);
    p.setFont(maker);
    p.setPen(kTealLight);
    p.drawText(QRectF(198, 146, s.width() - 210, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Trovane"));
    p.setPen(QColor(170, 170, 170));
    p.drawText(QRectF(s.width() - 170, 8, 150, 40), Qt::AlignCenter, QStringLiteral("starting..."));
}

// Positions are fractions of the width, so one drawing serves all icon sizes. The height is used
// only for the gradient, so the size should be square. aboutHeader() calls this too.
void appIcon(QPainter& p, const QSize& s, const QStringList&)
{
    const qreal w = s.width();
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(s, kTealLight, kTealDark));
    p.drawRoundedRect(QRectF(0, 0, w, w), w * 0.2, w * 0.2);
    // The line width follows the icon but never drops below one pixel: 48 pixels give 4, while 8
    // pixels would give 0.67 and are raised to 1.
    p.setPen(QPen(kGlyph, std::max(1.0, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w * 0.3, w * 0.14, w * 0.4, w * 0.72), w * 0.07, w * 0.07);
    QPainterPath pulse;
    pulse.moveTo(w * 0.12, w * 0.52);
    pulse.lineTo(w * 0.4, w * 0.52);
    pulse.lineTo(w * 0.48, w * 0.36);
    pulse.lineTo(w * 0.56, w * 0.66);
    pulse.lineTo(w * 0.62, w * 0.52);
    pulse.lineTo(w * 0.88, w * 0.52);
    p.drawPath(pulse);
}

// The symbols sit on a fixed grid at the top left, about 11 pixels wide and 13 high, and are not
// scaled. A kind other than "usb" and "bt" gets the beam.
void connection(QPainter& p, const QSize&, const QStringList& a)
{
    p.setPen(QPen(kGlyph, 1));
    p.setBrush(Qt::NoBrush);
    const QString kind = a.value(1);
    if (kind == QLatin1String("usb")) {
        // trident
        p.drawLine(5, 1, 5, 11);
        p.drawLine(2, 4, 2, 6);
        p.drawLine(2, 6, 5, 8);
        p.drawLine(8, 3, 8, 5);
        p.drawLine(8, 5, 5, 7);
        p.fillRect(QRect(4, 10, 3, 3), kGlyph);
        p.fillRect(QRect(7, 2, 2, 2), kGlyph);
    } else if (kind == QLatin1String("bt")) {
        // rune
        p.drawLine(5, 0, 5, 12);
        p.drawLine(5, 0, 8, 3);
        p.drawLine(8, 3, 2, 9);
        p.drawLine(5, 12, 8, 9);
        p.drawLine(8, 9, 2, 3);
    } else {
        // beam from a lens
        p.setBrush(kGlyph);
        p.drawEllipse(QRect(1, 5, 3, 3));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at -60 and spanning 120 degrees gives a bow that bulges to the right, away from
        // the lens.
        p.drawArc(QRect(3, 3, 4, 7), -60 * 16, 120 * 16);
        p.drawArc(QRect(4, 1, 6, 11), -60 * 16, 120 * 16);
    }
}

// Any state but "on" is drawn as off, with greys in place of teal and a line across the screen.
void phone(QPainter& p, const QSize& s, const QStringList& a)
{
    const bool on = a.value(1) == QLatin1String("on");
    // The body is 64 percent of the width with 18 percent left on each side: at a width of 100 it
    // runs from 18 to 82.
    const QRectF body(s.width() * 0.18, 2, s.width() * 0.64, s.height() - 4);
    p.setPen(QPen(on ? kLight : QColor(90, 90, 90), 2));
    p.setBrush(vertical(s, on ? QColor(90, 90, 90) : QColor(60, 60, 60),
                        on ? QColor(40, 40, 40) : QColor(35, 35, 35)));
    p.drawRoundedRect(body, 8, 8);
    // The margin of 30 at the bottom makes room for the round button, which covers the range from
    // 19 to 9 pixels above the lower edge. The body must be higher than 42 pixels for any screen
    // to remain.
    const QRectF screen = body.adjusted(5, 12, -5, -30);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QBrush(vertical(s, kTealLight, kTealDark)) : QBrush(QColor(30, 30, 30)));
    p.drawRect(screen);
    p.setBrush(on ? kLight : QColor(80, 80, 80));
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - 14), 5, 5);
    if (!on) {
        p.setPen(QPen(QColor(110, 110, 110), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(screen.topLeft() + QPointF(6, 6), screen.bottomRight() - QPointF(6, 6));
    }
}

void titleBar(QPainter& p, const QSize& s, const QStringList&)
{
    QLinearGradient g = vertical(s, QColor(88, 88, 84), QColor(40, 40, 37));
    // This adds a third stop between the two that vertical() has set, so the upper half darkens
    // faster than the lower half.
    g.setColorAt(0.5, QColor(60, 60, 56));
    p.fillRect(QRect(QPoint(0, 0), s), g);
    p.fillRect(QRect(0, s.height() - 1, s.width(), 1), kDeep);
    p.fillRect(QRect(0, 0, s.width(), 1), QColor(120, 120, 116));
}

void border(QPainter& p, const QSize& s, const QStringList& a)
{
    // Two pixels: a lighter outer line and a darker inner one, across the strip.
    if (a.value(1) == QLatin1String("vertical")) {
        // The light line is on the left here but at the bottom in the horizontal strip below, so
        // the two branches are not the same drawing turned round.
        p.fillRect(QRect(0, 0, 1, s.height()), kFrame);
        p.fillRect(QRect(1, 0, 1, s.height()), kDeep);
    } else {
        p.fillRect(QRect(0, 0, s.width(), 1), kDeep);
        p.fillRect(QRect(0, 1, s.width(), 1), kFrame);
    }
}

void sizeGrip(QPainter& p, const QSize&, const QStringList&)
{
    // Row i holds i + 1 dots, counted from the right: (6, 1), then (6, 3) and (4, 3), then (6, 5),
    // (4, 5) and (2, 5). Each has a dark dot one pixel further right and down, so the triangle
    // needs 8 by 7 pixels.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j) {
            const QPoint dot(6 - 2 * j, 1 + 2 * i);
            p.fillRect(QRect(dot, QSize(1, 1)), kLight);
            p.fillRect(QRect(dot + QPoint(1, 1), QSize(1, 1)), kDeep);
        }
}

void bar(QPainter& p, const QSize& s, const QStringList& a)
{
    const QRect r(QPoint(0, 0), s);
    // Three names in the table lead here, so this painter looks at index 0, the name itself. Each
    // bar gets its line on a different edge: right for the left bar, bottom for the top bar and
    // top for the bottom bar.
    if (a.value(0) == QLatin1String("leftbar")) {
        p.fillRect(r, horizontal(s, QColor(44, 44, 40), QColor(58, 58, 54)));
        p.fillRect(QRect(s.width() - 1, 0, 1, s.height()), kDeep);
    } else if (a.value(0) == QLatin1String("topbar")) {
        p.fillRect(r, vertical(s, QColor(66, 66, 62), kBody));
        p.fillRect(QRect(0, s.height() - 1, s.width(), 1), kTealDark);
    } else {
        p.fillRect(r, vertical(s, kBody, QColor(36, 36, 33)));
        p.fillRect(QRect(0, 0, s.width(), 1), kDeep);
    }
}

void dragObject(QPainter& p, const QSize& s, const QStringList&)
{
    p.setPen(QPen(QColor(110, 110, 106), 1, Qt::DashLine));
    p.setBrush(QColor(40, 40, 37));
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 8, 8);
    // A sheet of paper with a folded corner, top centre; the caption goes below it.
    const QRectF sheet(s.width() / 2.0 - 12, 8, 24, 30);
    // The outline leaves out the top right corner and cuts across it 7 pixels from each side. For
    // an image 100 wide, the sheet runs from x 38 to 62 and the cut starts at x 55.
    QPainterPath paper;
    paper.moveTo(sheet.topLeft());
    paper.lineTo(sheet.right() - 7, sheet.top());
    paper.lineTo(sheet.right(), sheet.top() + 7);
    paper.lineTo(sheet.bottomRight());
    paper.lineTo(sheet.bottomLeft());
    paper.closeSubpath();
    p.setPen(QPen(kLight, 1));
    p.setBrush(QColor(230, 230, 230));
    p.drawPath(paper);
    p.setPen(QPen(kTealDark, 2));
    // The lines of text lie 13, 18 and 23 pixels below the top of the sheet, clear of the cut
    // corner.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(sheet.left() + 5, sheet.top() + 13 + 5 * i),
                   QPointF(sheet.right() - 5, sheet.top() + 13 + 5 * i));
}

// The look has the form "caption:min:over": the symbol comes before the state. The face is painted
// first because the symbol goes on top of it, at fixed positions.
void caption(QPainter& p, const QSize& s, const QStringList& a)
{
    paintFace(p, QRectF(0, 0, s.width(), s.height()), a.value(2), 3);
    p.setPen(QPen(kGlyph, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const QString kind = a.value(1);
    if (kind == QLatin1String("min")) {
        p.drawLine(QPointF(5.5, 13.5), QPointF(13.5, 13.5));
    } else if (kind == QLatin1String("max")) {
        p.drawRect(QRectF(5.5, 5.5, 8, 8));
    } else if (kind == QLatin1String("rest")) {
        p.drawRect(QRectF(5.5, 8.5, 6, 6));
        // The rear window is an open line, not a rectangle: it stops at (8.5, 6.5) and (12.5,
        // 10.5), just short of the front window, so that one appears to lie over it.
        p.drawPolyline(QPolygonF({QPointF(8.5, 6.5), QPointF(8.5, 4.5), QPointF(14.5, 4.5),
                                  QPointF(14.5, 10.5), QPointF(12.5, 10.5)}));
    } else {
        // Any kind not matched above gets the cross.
        p.drawLine(QPointF(5.5, 5.5), QPointF(13.5, 14.5));
        p.drawLine(QPointF(13.5, 5.5), QPointF(5.5, 14.5));
    }
}

// Here the state is at index 1, not 2 as in caption(), because there is no symbol to name.
void button(QPainter& p, const QSize& s, const QStringList& a)
{
    paintFace(p, QRectF(0, 0, s.width(), s.height()), a.value(1), 5);
}

// The pictograms are laid out for a square of 30 pixels and are not scaled. An unknown kind leaves
// the image transparent.
void icon(QPainter& p, const QSize& s, const QStringList& a)
{
    const bool dimmed = a.value(2) == QLatin1String("dimmed");
    const QColor c = dimmed ? kGlyphDimmed : kGlyph;
    const QString kind = a.value(1);
    const qreal w = s.width();
    p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (kind == QLatin1String("ok")) {
        p.drawPolyline(QPolygonF({QPointF(7, 16), QPointF(13, 22), QPointF(23, 8)}));
    } else if (kind == QLatin1String("cancel")) {
        p.drawLine(QPointF(8, 8), QPointF(22, 22));
        p.drawLine(QPointF(22, 8), QPointF(8, 22));
    } else if (kind == QLatin1String("forward") || kind == QLatin1String("back")) {
        if (kind == QLatin1String("back")) {
            // The back arrow is the forward arrow mirrored. Moving the origin to the right edge
            // and then flipping x turns x into w - x, so at a width of 30 the tip goes from 23 to
            // 7. Without the move, everything would land left of the image.
            p.translate(w, 0);
            p.scale(-1, 1);
        }
        p.drawLine(QPointF(7, 15), QPointF(22, 15));
        p.drawPolyline(QPolygonF({QPointF(16, 8), QPointF(23, 15), QPointF(16, 22)}));
    } else if (kind == QLatin1String("refresh")) {
        // The arc starts at 60 degrees and runs 280 degrees anticlockwise, leaving a gap at the
        // right. The arrow head sits at the starting end, near (19, 8).
        p.drawArc(QRectF(7, 7, 16, 16), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(19.5, 4.5);
        head.lineTo(24.5, 9.5);
        head.lineTo(17.5, 11.0);
        head.closeSubpath();
        p.setBrush(c);
        // The head is filled as well as outlined, so it takes a thinner pen; the 3.2 pen would
        // swell the small triangle and blunt its points.
        p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(head);
    } else if (kind == QLatin1String("export")) {
        // a tray with an arrow leaving it
        p.drawPolyline(
            QPolygonF({QPointF(6, 16), QPointF(6, 24), QPointF(24, 24), QPointF(24, 16)}));
        p.drawLine(QPointF(15, 19), QPointF(15, 5));
        p.drawPolyline(QPolygonF({QPointF(10, 10), QPointF(15, 5), QPointF(20, 10)}));
    } else if (kind == QLatin1String("mail")) {
        // an envelope
        p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRect(QRectF(5, 8, 20, 14));
        p.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(15, 16), QPointF(25, 8)}));
    } else if (kind == QLatin1String("folder")) {
        // an open folder
        p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5, 23), QPointF(5, 8), QPointF(11, 8), QPointF(13, 11),
                                  QPointF(23, 11), QPointF(23, 14)}));
        // The front flap begins at the same lower left corner as the back outline, which ends on
        // the flap's upper edge at (23, 14), so the two join into one folder.
        p.drawPolygon(QPolygonF({QPointF(5, 23), QPointF(9, 14), QPointF(26, 14), QPointF(22, 23)}));
    }
}

void navButton(QPainter& p, const QSize& s, const QStringList& a)
{
    const bool down = a.value(1) == QLatin1String("down");
    p.fillRect(QRect(QPoint(0, 0), s), down ? vertical(s, kTealLight, kTealDark)
                                            : vertical(s, QColor(78, 78, 74), QColor(52, 52, 48)));
    p.fillRect(QRect(0, s.height() - 1, s.width(), 1), kDeep);
}

void separator(QPainter& p, const QSize& s, const QStringList&)
{
    // A dark line directly above a lighter one looks like a groove; the image has to be two pixels
    // high to show both.
    p.fillRect(QRect(0, 0, s.width(), 1), kDeep);
    p.fillRect(QRect(0, 1, s.width(), 1), QColor(90, 90, 86));
}

void resizeBar(QPainter& p, const QSize& s, const QStringList&)
{
    p.fillRect(QRect(QPoint(0, 0), s), vertical(s, QColor(220, 220, 220), QColor(180, 180, 180)));
    p.fillRect(QRect(0, s.height() - 1, s.width(), 1), QColor(150, 150, 150));
}

void resizeHandle(QPainter& p, const QSize& s, const QStringList&)
{
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(s, kTealLight, kTealDark));
    p.drawRect(QRect(QPoint(0, 0), s));
    // The grip line leaves two pixels free at each end, so a height of 20 gives rows 2 to 17. Its
    // alpha of 180 lets some teal show through.
    p.fillRect(QRect(4, 2, 1, s.height() - 4), QColor(255, 255, 255, 180));
}

void aboutHeader(QPainter& p, const QSize& s, const QStringList&)
{
    p.fillRect(QRect(QPoint(0, 0), s), vertical(s, QColor(70, 70, 66), kDeep));
    QRadialGradient glow(QPointF(90, 80), 110);
    glow.setColorAt(0, QColor(89, 214, 214, 110));
    glow.setColorAt(1, QColor(89, 214, 214, 0));
    p.fillRect(QRect(QPoint(0, 0), s), glow);
    // appIcon() draws from the origin and changes the pen and brush. Saving and restoring the
    // painter confines the shift to the icon; otherwise the title and the bottom line would move
    // by (40, 25) too.
    p.save();
    p.translate(40, 25);
    appIcon(p, QSize(110, 110), {});
    p.restore();
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(36);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kGlyph);
    p.drawText(QRect(180, 40, s.width() - 200, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Trovane Diagnova"));
    p.fillRect(QRect(0, s.height() - 2, s.width(), 2), kTealDark);
}

// Draws the same as bar() does for "bottombar"; the two must be changed together to keep matching.
void aboutBottom(QPainter& p, const QSize& s, const QStringList&)
{
    p.fillRect(QRect(QPoint(0, 0), s), vertical(s, kBody, QColor(36, 36, 33)));
    p.fillRect(QRect(0, 0, s.width(), 1), kDeep);
}

void menuBarPiece(QPainter& p, const QSize& s, const QStringList& a)
{
    const bool down = a.value(1) == QLatin1String("down");
    const QLinearGradient fill = down ? vertical(s, kTealLight, kTealDark)
                                      : vertical(s, QColor(110, 110, 106), QColor(64, 64, 60));
    const QString side = a.value(2);
    // The ends are cut so the three pieces join into one rounded pill.
    p.fillRect(QRect(QPoint(0, 0), s), fill);
    // In Clear mode drawing erases pixels to full transparency whatever the colour, where painting
    // a transparent colour normally would change nothing. It has to follow the fill, and as the
    // mode stays set, nothing visible can be drawn after it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The end pieces lose one pixel at each outer corner; a piece with any other side keeps its
    // square corners and joins on both sides.
    if (side == QLatin1String("left")) {
        p.fillRect(QRect(0, 0, 1, 1), Qt::transparent);
        p.fillRect(QRect(0, s.height() - 1, 1, 1), Qt::transparent);
    } else if (side == QLatin1String("right")) {
        p.fillRect(QRect(s.width() - 1, 0, 1, 1), Qt::transparent);
        p.fillRect(QRect(s.width() - 1, s.height() - 1, 1, 1), Qt::transparent);
    }
}

void arrow(QPainter& p, const QSize& s, const QStringList& a)
{
    const QColor c = a.value(2) == QLatin1String("light") ? kGlyph : QColor(40, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The triangle fills the whole image, so the size sets its shape. Any direction but "right"
    // points down.
    if (a.value(1) == QLatin1String("right"))
        p.drawPolygon(QPolygonF(
            {QPointF(0, 0), QPointF(s.width(), s.height() / 2.0), QPointF(0, s.height())}));
    else
        p.drawPolygon(QPolygonF(
            {QPointF(0, 0), QPointF(s.width(), 0), QPointF(s.width() / 2.0, s.height())}));
}

void toolBoxHeader(QPainter& p, const QSize& s, const QStringList&)
{
    p.fillRect(QRect(QPoint(0, 0), s), vertical(s, QColor(235, 235, 232), QColor(196, 196, 192)));
}

// Scroll bar pieces are painted for the vertical bar and turned for the horizontal one.
void scroll(QPainter& p, const QSize& s, const QStringList& a)
{
    const bool horizontalBar = a.value(1) == QLatin1String("h");
    // v is the size as seen in the upright drawing. The code below must use v and not s, or the
    // horizontal pieces would come out with wrong proportions.
    QSize v = s;
    if (horizontalBar) {
        v.transpose();
        // Together these two steps send a point (x, y) of the upright drawing to (y, height - x).
        // For a piece 40 wide and 12 high, (0, 0) lands at (0, 12) and (12, 40) at (40, 0). So top
        // becomes left, and the up arrow points left.
        p.translate(0, s.height());
        p.rotate(-90);
    }
    const QString part = a.value(2);
    const QRect r(QPoint(0, 0), v);
    const QLinearGradient across = horizontal(v, QColor(88, 88, 84), QColor(60, 60, 56));
    const QLinearGradient teal = horizontal(v, kTealLight, kTealDark);
    if (part == QLatin1String("track")) {
        p.fillRect(r, QColor(36, 36, 33));
    } else if (part == QLatin1String("tracktop") || part == QLatin1String("trackbottom")) {
        p.fillRect(r, QColor(36, 36, 33));
        p.fillRect(part == QLatin1String("tracktop") ? QRect(0, 0, v.width(), 1)
                                                     : QRect(0, v.height() - 1, v.width(), 1),
                   kDeep);
    } else if (part == QLatin1String("elevator")) {
        // One column stays transparent on each side, so whatever lies behind the elevator shows as
        // a thin margin.
        p.fillRect(r.adjusted(1, 0, -1, 0), teal);
    } else if (part == QLatin1String("elevatortop") || part == QLatin1String("elevatorbottom")) {
        const bool top = part == QLatin1String("elevatortop");
        p.fillRect(r.adjusted(1, top ? 1 : 0, -1, top ? 0 : -1), teal);
        // The outermost row is one pixel shorter at each end than the rows next to it, which
        // rounds the corners: at a width of 12 it covers x 2 to 9 against 1 to 10.
        p.fillRect(top ? QRect(2, 0, v.width() - 4, 1) : QRect(2, v.height() - 1, v.width() - 4, 1),
                   teal);
    } else if (part == QLatin1String("grip")) {
        p.fillRect(r.adjusted(1, 0, -1, 0), teal);
        // Every second row from 1 on gets a half transparent white line, which gives the ridges of
        // the grip.
        for (int y = 1; y < v.height(); y += 2)
            p.fillRect(QRect(3, y, v.width() - 6, 1), QColor(255, 255, 255, 170));
    } else if (part == QLatin1String("up") || part == QLatin1String("down")) {
        p.fillRect(r, across);
        p.setPen(Qt::NoPen);
        p.setBrush(kGlyph);
        // The arrow is always 6 wide and 4 high and is centred, so a larger button only gains
        // space around it.
        const qreal cx = v.width() / 2.0;
        const qreal cy = v.height() / 2.0;
        if (part == QLatin1String("up"))
            p.drawPolygon(
                QPolygonF({QPointF(cx - 3, cy + 2), QPointF(cx + 3, cy + 2), QPointF(cx, cy - 2)}));
        else
            p.drawPolygon(
                QPolygonF({QPointF(cx - 3, cy - 2), QPointF(cx + 3, cy - 2), QPointF(cx, cy + 2)}));
    }
}

void progress(QPainter& p, const QSize& s, const QStringList& a)
{
    const bool fill = a.value(1) == QLatin1String("fill");
    const QString side = a.value(2);
    const QRect r(QPoint(0, 0), s);
    const QLinearGradient g = fill ? vertical(s, kTealLight, kTealDark)
                                   : vertical(s, QColor(30, 30, 28), QColor(70, 70, 66));
    // The middle piece has straight edges and needs no rounding, so it is done here. Any side
    // other than "mid" and "left" is treated as the right cap.
    if (side == QLatin1String("mid")) {
        p.fillRect(r, g);
        return;
    }
    // The caps are half of a rounded rectangle, drawn twice as wide and clipped to this piece.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // For a cap 10 wide, the left one draws from 0 to 20 and the right one from -10 to 10, and the
    // image edge cuts off the other half. The radius is half the height, so the cap must be at
    // least that wide to show the full curve.
    const QRectF round = side == QLatin1String("left")
                             ? QRectF(0, 0, 2 * s.width(), s.height())
                             : QRectF(-s.width(), 0, 2 * s.width(), s.height());
    p.drawRoundedRect(round, s.height() / 2.0, s.height() / 2.0);
}

void combo(QPainter& p, const QSize& s, const QStringList& a)
{
    const QString side = a.value(1);
    const QString state = a.value(2);
    const Face f = faceFor(state);
    p.fillRect(QRect(QPoint(0, 0), s), vertical(s, f.top, f.bottom));
    p.setPen(f.rim);
    // Each piece has the top and bottom lines, but only the end pieces get a side line, so that
    // middle pieces join without a visible seam.
    p.drawLine(0, 0, s.width() - 1, 0);
    p.drawLine(0, s.height() - 1, s.width() - 1, s.height() - 1);
    if (side == QLatin1String("left")) {
        p.drawLine(0, 0, 0, s.height() - 1);
    } else if (side == QLatin1String("right")) {
        p.drawLine(s.width() - 1, 0, s.width() - 1, s.height() - 1);
        // a separator and the drop-down arrow
        p.setPen(QColor(30, 30, 28));
        p.drawLine(2, 3, 2, s.height() - 4);
        p.setPen(Qt::NoPen);
        p.setBrush(kGlyph);
        // The arrow has a fixed place, x 8 to 16 and y 7 to 12, so the right piece must be large
        // enough to hold it.
        p.drawPolygon(QPolygonF({QPointF(8, 7), QPointF(16, 7), QPointF(12, 12)}));
    }
}

// The table is built on the first call and then shared. A new painter can be reached only once its
// name is entered here; names are case sensitive.
const std::map<QString, Painter>& painters()
{
    static const std::map<QString, Painter> table = {
        {QStringLiteral("splash"), splash},
        {QStringLiteral("appicon"), appIcon},
        {QStringLiteral("conn"), connection},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("titlebar"), titleBar},
        {QStringLiteral("border"), border},
        {QStringLiteral("sizegrip"), sizeGrip},
        {QStringLiteral("leftbar"), bar},
        {QStringLiteral("topbar"), bar},
        {QStringLiteral("bottombar"), bar},
        {QStringLiteral("dragobj"), dragObject},
        {QStringLiteral("caption"), caption},
        {QStringLiteral("button"), button},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("navbtn"), navButton},
        {QStringLiteral("separator"), separator},
        {QStringLiteral("resizebar"), resizeBar},
        {QStringLiteral("resizehandle"), resizeHandle},
        {QStringLiteral("aboutheader"), aboutHeader},
        {QStringLiteral("aboutbottom"), aboutBottom},
        {QStringLiteral("menubar"), menuBarPiece},
        {QStringLiteral("arrow"), arrow},
        {QStringLiteral("toolboxheader"), toolBoxHeader},
        {QStringLiteral("scroll"), scroll},
        {QStringLiteral("progress"), progress},
        {QStringLiteral("combo"), combo},
    };
    return table;
}

} // namespace

// Returns a null image on failure. Only the name and the size are checked, so a misspelt later
// part still counts as success. On success *error is left as it was.
QImage CArtPainter::paint(const QString& look, const QSize& size, QString* error)
{
    // "scroll:h:grip" becomes "scroll", "h" and "grip". An empty look still gives one empty part,
    // which is not in the table.
    const QStringList parts = look.split(QLatin1Char(':'));
    const auto it = painters().find(parts.value(0));
    // A size counts as empty as soon as its width or height is zero or less.
    if (it == painters().end() || size.isEmpty()) {
        // The caller may pass null when it does not want the message.
        if (error)
            *error = QStringLiteral("unknown look '%1' or empty size").arg(look);
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and many painters leave some untouched, so clearing it
    // first is what makes those areas transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter is new for each image, so the pen, transform or composition mode a function
    // leaves behind cannot affect the next one.
    it->second(painter, size, parts);
    // Painting has to end before the image is handed to the caller, since the painter would
    // otherwise still be active on it.
    painter.end();
    return image;
}
