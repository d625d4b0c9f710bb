/*
 * Picks one image out of an icon file's directory and decodes it without trusting the numbers in
 * the file. decodeIcon() checks the header, the directory entry and the data range in that order,
 * then passes just that range to decodePng() or decodeBitmap(). Each of these checks the
 * dimensions against MaxDimension before the picture is allocated. Any failure gives a null image,
 * which callers test with isNull().
 */
#include "device/icons/deviceicondecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace {

constexpr qint64 HeaderSize = 6;
constexpr qint64 EntrySize = 16;
constexpr qint64 BitmapHeaderSize = 40;
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

// Does no bounds check: the caller must have made sure that two bytes exist at this position.
quint16 word16(const QByteArray& data, qint64 at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 word32(const QByteArray& data, qint64 at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

QImage decodePng(const QByteArray& image)
{
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    // The size comes from the stream's header: a huge one is refused before any allocation.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > DeviceIconDecoder::MaxDimension ||
        size.height() > DeviceIconDecoder::MaxDimension)
        return QImage();
    return reader.read();
}

QImage decodeBitmap(const QByteArray& image)
{
    const qint64 length = image.size();
    if (length < BitmapHeaderSize)
        return QImage();
    // Read as signed, so a negative width or height fails the range check below instead of
    // becoming a huge number.
    const qint32 width = qint32(word32(image, 4));
    const qint32 storedHeight = qint32(word32(image, 8));
    if (word16(image, 14) != 32 || word32(image, 16) != 0 || word32(image, 32) != 0)
        return QImage();
    // The stored height counts the picture and its mask.
    const qint32 height = storedHeight / 2;
    if (width <= 0 || height <= 0 || width > DeviceIconDecoder::MaxDimension ||
        height > DeviceIconDecoder::MaxDimension)
        return QImage();
    // Computed in 64 bits. A 32 by 32 picture has rows of 128 bytes and needs 40 + 4096 = 4136
    // bytes; the mask behind the pixels is neither read nor required.
    const qint64 rowBytes = qint64(width) * 4;
    if (BitmapHeaderSize + rowBytes * height > length)
        return QImage();

    QImage result(width, height, QImage::Format_ARGB32);
    if (result.isNull())
        return QImage();
    const char* pixels = image.constData() + BitmapHeaderSize;
    for (int y = 0; y < height; ++y) {
        // The bottom row comes first.
        const char* row = pixels + rowBytes * (height - 1 - y);
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qFromLittleEndian<quint32>(row + 4 * x);
    }
    return result;
}

} // namespace

QImage DeviceIconDecoder::decodeIcon(const QByteArray& data, bool connected)
{
    const qint64 length = data.size();
    if (length <= HeaderSize || word16(data, 0) != 0 || word16(data, 2) != 1)
        return QImage();
    // Read as signed, so a count above 32767 turns negative and is refused. With a count of 5 the
    // entries are 0 to 4, so only the not-connected picture can be found.
    const qint16 count = qint16(word16(data, 4));
    const int wanted = connected ? ConnectedEntry : NotConnectedEntry;
    if (count <= 0 || count <= wanted)
        return QImage();
    // Entry 5 starts at 6 + 16 * 5 = 86, so the file must hold at least 102 bytes.
    const qint64 entry = HeaderSize + EntrySize * wanted;
    if (entry + EntrySize > length)
        return QImage();
    const qint64 size = word32(data, entry + 8);
    const qint64 offset = word32(data, entry + 12);
    // Both are below 2^32, so the sum cannot overflow in 64 bits.
    if (offset + size > length || size == 0)
        return QImage();
    const QByteArray image = data.mid(offset, size);
    if (image.startsWith(PngSignature))
        return decodePng(image);
    return decodeBitmap(image);
}
