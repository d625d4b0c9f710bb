#pragma once

#include <QStringView>

#include <vector>

/** Finders of the personal details that have a shape of their own: e-mail addresses (also
 *  URL-encoded), MAC addresses in their spellings, IPv4 and IPv6 addresses, IMEIs and ICCIDs
 *  (also written in groups), the hexadecimal identifiers of phones, and phone numbers in
 *  international form. Each spelling is one row of a table in the .cpp; each finder looks at
 *  every character a bounded number of times, so a text of any size costs time in proportion
 *  to its length. */
namespace DetailPatterns {

/** What a found detail is. */
enum class Shape
{
    Email,
    Mac,
    Ip,
    /** A number or identifier of one phone or SIM card: IMEI, ICCID, UDID. */
    Serial,
    PhoneNumber,
};

/** One found detail: its place in the text and its shape. */
struct Match
{
    qsizetype start = 0;
    qsizetype length = 0;
    Shape shape = Shape::Email;
};

/** Appends every detail of \a text to \a found, in no particular order; matches of different
 *  shapes may overlap. A dotted quad counts as an IPv4 address unless it reads as a version
 *  number; inside the value of an item that names a version (\a versionText) no dotted quad
 *  is an address. */
void findDetails(QStringView text, bool versionText, std::vector<Match>& found);

/** Whether the digits of \a digits (nothing else) pass the Luhn check that ends an IMEI. */
bool passesLuhn(QStringView digits);

} // namespace DetailPatterns
