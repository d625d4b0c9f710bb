/*
 * Loads resource pictures and compares painted images pixel by pixel. Images are brought to ARGB32
 * first, and the alpha byte is masked off, so only red, green and blue decide.
 */
#include "tests/support/twin/picturecheck.h"

#include <QRect>

namespace PictureCheck {

QImage picture(const QString& name)
{
    // An unknown name gives a null image, for which shows() returns false.
    return QImage(QStringLiteral(":/graphics/") + name + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

bool shows(const QImage& shot, const QImage& piece, const QPoint& at)
{
    if (piece.isNull())
        return false;
    const QImage s = shot.convertToFormat(QImage::Format_ARGB32);
    const QImage p = piece.convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const QRgb want = p.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            const QPoint where = at + QPoint(x, y);
            // A piece that reaches over the edge fails at its first opaque pixel outside the shot.
            if (!s.rect().contains(where))
                return false;
            if ((s.pixel(where) & 0xffffff) != (want & 0xffffff))
                return false;
            ++compared;
        }
    }
    // A piece without any opaque pixel compares nothing and counts as not shown.
    return compared > 0;
}

int countColour(const QImage& shot, QRgb rgb, const QRect& area)
{
    const QImage s = shot.convertToFormat(QImage::Format_ARGB32);
    // An area wholly outside the image leaves an empty rectangle, and the count is 0.
    const QRect r = area.isNull() ? s.rect() : area.intersected(s.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if ((s.pixel(x, y) & 0xffffff) == (rgb & 0xffffff))
                ++n;
        }
    }
    return n;
}

} // namespace PictureCheck
