/*
 * Copies the stretches between tags in one forward pass, so "a<b>c" gives "ac".
 */
#include "log/export/striptags.h"

QString stripTags(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), position);
        if (open < 0)
            break;
        result += QStringView(text).mid(position, open - position);
        const qsizetype close = text.indexOf(QLatin1Char('>'), open);
        // After an unclosed tag the position is the text's end, so the last append adds nothing.
        position = close < 0 ? text.size() : close + 1;
    }
    result += QStringView(text).mid(position);
    return result;
}
