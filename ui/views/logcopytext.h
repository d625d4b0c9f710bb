#pragma once

#include <QString>

class CLogContent;

/** The texts that the copy commands of the log views put on the clipboard, in the form the
 *  plain-text report gives them. */
namespace LogCopyText {

/** An item as the report writes it at the top level ("Name: value", the value's further
 *  lines under its first character), or a section's line ("Name:") when \a section is set;
 *  without the last line end. */
QString nameAndValue(const QString& name, const QString& value, bool section);

/** The block of \a content as the report holds it: the log's banner, then its items, its
 *  document or its status. */
QString wholeLog(const CLogContent& content);

} // namespace LogCopyText
