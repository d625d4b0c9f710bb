#pragma once

#include <QString>

class QFontMetrics;

/** The length of the longest beginning of \a text that is at most \a width pixels wide in
 *  \a metrics: the same as dropping the last character until the rest fits, but measuring
 *  only a few beginnings near the answer, so that a long text costs a logarithmic number of
 *  measurements instead of one per character. 0 when not even one character fits. */
qsizetype fittingPrefixLength(const QString& text, int width, const QFontMetrics& metrics);
