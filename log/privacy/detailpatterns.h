#pragma once

#include <QList>
#include <QStringView>

/** Finders of the personal details that have a shape of their own: e-mail addresses, MAC
 *  addresses, IPv4 and IPv6 addresses and the long digit runs of serial numbers and IMEIs.
 *  Each finder looks at every character a bounded number of times, so a text of any size costs
 *  time in proportion to its length. */
namespace DetailPatterns {

/** What a found detail is. */
enum class Shape
{
    Email,
    Mac,
    Ip,
    LongNumber,
};

/** One found detail: its place in the text and its shape. */
struct Match
{
    qsizetype start = 0;
    qsizetype length = 0;
    Shape shape = Shape::Email;
};

/** Every detail of \a text, in no particular order; matches of different shapes may overlap.
 *  A dotted quad counts as an IPv4 address unless it reads as a version number; inside the
 *  value of an item that names a version (\a versionText) no dotted quad is an address. */
QList<Match> findDetails(QStringView text, bool versionText);

} // namespace DetailPatterns
