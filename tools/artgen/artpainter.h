#pragma once

#include <QImage>
#include <QSize>
#include <QString>

/** Paints one picture of the Diagnova skin from its look ("button:over", "icon:ok:dimmed", ...). */
class CArtPainter
{
public:
    /** Returns the painted picture, or a null image with \a error set for an unknown look. */
    static QImage paint(const QString& look, const QSize& size, QString* error);
};
