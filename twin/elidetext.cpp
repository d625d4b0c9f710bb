/*
 * Cuts characters off the end of a text until it fits a width together with its ellipsis.
 */
#include "twin/elidetext.h"

#include <QFontMetrics>

QString elideText(const TextPair& pair, const QFontMetrics& metrics, int available)
{
    if (metrics.horizontalAdvance(pair.first) <= available)
        return pair.first;

    const int ellipsisWidth = metrics.horizontalAdvance(pair.second);
    QString text = pair.first;
    while (!text.isEmpty() && metrics.horizontalAdvance(text) + ellipsisWidth > available) {
        text.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    // With too little room for any text, the ellipsis still comes back whole.
    return text + pair.second;
}
