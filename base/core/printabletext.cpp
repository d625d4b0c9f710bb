/*
 * Rewrites text one UTF-16 unit at a time, replacing units that could disturb a terminal line with
 * visible hex escapes. The order of the tests in escaped() matters, because the ranges overlap.
 */
#include "base/core/printabletext.h"

namespace PrintableText {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Embeddings, overrides and isolates: they reorder what follows them on the line.
bool turnsDirection(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

void appendHex(QString& out, char16_t value, int digits)
{
    out += digits == 2 ? QStringLiteral("\\x") : QStringLiteral("\\u");
    out += QStringLiteral("%1").arg(uint(value), digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        // Whole pairs must be taken first: their second half may lie in 0xDC80 to 0xDCFF and would
        // otherwise be taken for a stray byte.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            out += text.at(i);
            out += text.at(++i);
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // 0xDCE9 less 0xDC00 is 0xE9, written as \xE9.
            appendHex(out, c - 0xDC00, 2); // a byte of a name that is not UTF-8
        } else if (QChar::isSurrogate(c) || turnsDirection(c)) {
            appendHex(out, c, 4);
        } else if (isControl(c)) {
            appendHex(out, c, 2);
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace PrintableText
