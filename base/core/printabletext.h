#pragma once

#include <QString>

/** Text from outside (a file name, a serial number typed on the command line, a path in a
 *  banner) as a terminal or a report may show it: nothing in it can move the cursor, change
 *  colours, reverse the writing direction or break a line. */
namespace PrintableText {

/** \a text with every control character (C0, DEL, C1) and each byte of a file name that is not
 *  UTF-8 (see FileSafety::fileNameFromBytes) written as \xNN, the characters that turn the
 *  writing direction and any other unpaired surrogate as \uNNNN. Everything else stays as it
 *  is (a backslash too, so that a Windows path reads as one). */
QString escaped(const QString& text);

} // namespace PrintableText
