#pragma once

#include <QByteArray>
#include <QImage>

/** Reading the phone pictures out of an icon file. */
namespace DeviceIconDecoder {

/** Entry 5 of the icon is the connected picture, entry 4 the not-connected one. */
constexpr int ConnectedEntry = 5;
constexpr int NotConnectedEntry = 4;
/** Larger pictures than this (either side) are refused; a phone picture is far smaller. */
constexpr int MaxDimension = 1024;

/** The picture of the \a connected state in the icon file \a data: a PNG entry, or a 32-bit
 *  uncompressed bitmap without colour table turned upright. A null image when the file has no
 *  such entry or any offset, size or dimension does not fit the data. */
QImage decodeIcon(const QByteArray& data, bool connected);

} // namespace DeviceIconDecoder
