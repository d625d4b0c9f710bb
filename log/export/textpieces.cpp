#include "log/export/textpieces.h"

#include <QIODevice>
#include <QStringEncoder>
#include <QTextStream>

namespace {

// Large texts go to the stream in pieces of this size: the stream encodes and writes each piece
// on its own instead of copying the whole text into its buffer first.
constexpr qsizetype PieceSize = 16 * 1024;
// A text this long, on a stream over a device, is encoded straight into the device in pieces
// of DirectPieceSize, past the stream's buffer.
constexpr qsizetype DirectSize = 256 * 1024;
constexpr qsizetype DirectPieceSize = 1024 * 1024;

qsizetype pieceEnd(QStringView text, qsizetype size)
{
    // A surrogate pair stays in one piece.
    if (size < text.size() && text.at(size - 1).isHighSurrogate())
        --size;
    return size;
}

bool writeDirect(QTextStream& stream, QStringView text)
{
    QIODevice* device = stream.device();
    if (!device || text.size() < DirectSize || stream.status() != QTextStream::Ok ||
        stream.encoding() != QStringConverter::Utf8 || stream.generateByteOrderMark())
        return false;
    stream.flush();
    QStringEncoder encoder(QStringConverter::Utf8);
    QByteArray bytes;
    while (!text.isEmpty()) {
        const qsizetype size = pieceEnd(text, qMin(text.size(), DirectPieceSize));
        bytes.resize(encoder.requiredSpace(size));
        const qsizetype length =
            encoder.appendToBuffer(bytes.data(), text.left(size)) - bytes.data();
        if (device->write(bytes.constData(), length) != length) {
            stream.setStatus(QTextStream::WriteFailed);
            break;
        }
        text = text.mid(size);
    }
    return true;
}

} // namespace

namespace TextPieces {

void write(QTextStream& stream, QStringView text)
{
    if (writeDirect(stream, text))
        return;
    while (text.size() > PieceSize) {
        const qsizetype size = pieceEnd(text, PieceSize);
        stream << text.left(size);
        text = text.mid(size);
    }
    stream << text;
}

} // namespace TextPieces
