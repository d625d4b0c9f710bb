#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

/** Helpers for tests that look at what a widget painted. */
namespace PictureCheck {

/** The resource picture ":/graphics/<name>.png" as an image. */
QImage picture(const QString& name);

/** True when every opaque pixel of \a piece appears unchanged in \a shot with the piece's
 *  top-left corner at \a at. Pixels of the piece that are not fully opaque are skipped. */
bool shows(const QImage& shot, const QImage& piece, const QPoint& at);

/** Number of pixels of \a shot inside \a area (the whole image if null) equal to \a rgb. */
int countColour(const QImage& shot, QRgb rgb, const QRect& area = QRect());

} // namespace PictureCheck
