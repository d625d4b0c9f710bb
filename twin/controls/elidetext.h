#pragma once

#include <QPair>
#include <QString>

class QFontMetrics;

/** A text as a control keeps it: the full text and the ellipsis that ends a shortened one. */
using TextPair = QPair<QString, QString>;

/** The full text of \a pair when it fits into \a available pixels; otherwise as much of its
 *  beginning as fits together with the ellipsis, followed by the ellipsis (the ellipsis alone
 *  when nothing else fits). */
QString elideText(const TextPair& pair, const QFontMetrics& metrics, int available);
