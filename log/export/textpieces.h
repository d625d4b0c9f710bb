#pragma once

#include <QStringView>

class QTextStream;

namespace TextPieces {

/** Writes \a text to the stream as it stands, a long text in pieces (and on a UTF-8 stream over
 *  a device straight into the device), so that a large log is never copied whole into the
 *  stream's buffer. A surrogate pair is never cut. */
void write(QTextStream& stream, QStringView text);

} // namespace TextPieces
