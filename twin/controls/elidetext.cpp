/*
 * Returns a text that fits unchanged, and otherwise joins a measured prefix to the ellipsis.
 */
#include "twin/controls/elidetext.h"

#include "base/gui/textfitting.h"

#include <QFontMetrics>

QString elideText(const TextPair& pair, const QFontMetrics& metrics, int available)
{
    if (metrics.horizontalAdvance(pair.first) <= available)
        return pair.first;

    const int ellipsisWidth = metrics.horizontalAdvance(pair.second);
    // The ellipsis takes its room first: of 100 pixels, a 12-pixel ellipsis leaves 88 for the
    // prefix.
    qsizetype length = fittingPrefixLength(pair.first, available - ellipsisWidth, metrics);
    // Never leave half of a surrogate pair behind.
    if (length > 0 && pair.first.at(length - 1).isHighSurrogate())
        --length;
    return pair.first.left(length) + pair.second;
}
