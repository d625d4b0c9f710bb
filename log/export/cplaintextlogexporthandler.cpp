#include "log/export/cplaintextlogexporthandler.h"

#include "app/base/appidentity.h"
#include "log/export/striptags.h"

#include <QCoreApplication>
#include <QDateTime>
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

const QString& bannerRule()
{
    static const QString rule(80, QLatin1Char('*'));
    return rule;
}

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

void writePieces(QTextStream& stream, QStringView text)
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

} // namespace

void CPlainTextLogExportHandler::writeHeader(QTextStream& stream)
{
    stream << "\n"
           << APPLICATION_NAME << QCoreApplication::translate("QObject", " Log") << "\n"
           << "  " << QCoreApplication::translate("QObject", "exported") << " "
           << QDateTime::currentDateTime().toString(Qt::ISODate) << "\n\n\n";
}

void CPlainTextLogExportHandler::writeFooter(QTextStream&)
{
}

void CPlainTextLogExportHandler::beginLog(QTextStream& stream, const QString& logName)
{
    m_depth = 0;
    stream << bannerRule() << "\n"
           << "*\n"
           << "*  " << logName << "\n"
           << "*\n"
           << bannerRule() << "\n\n";
}

void CPlainTextLogExportHandler::endLog(QTextStream& stream, const QString&)
{
    stream << "\n\n";
}

void CPlainTextLogExportHandler::beginSection(QTextStream& stream, const QString& sectionName)
{
    stream << indentation() << sectionName << ":\n";
    ++m_depth;
}

void CPlainTextLogExportHandler::endSection(QTextStream&, const QString&)
{
    --m_depth;
}

void CPlainTextLogExportHandler::writeDocument(QTextStream& stream, const QString& document)
{
    writePieces(stream, document);
    stream << "\n";
}

void CPlainTextLogExportHandler::writeItem(QTextStream& stream, const QString& name,
                                           const QString& value)
{
    const QString indent = indentation();
    stream << indent << name << ": ";
    // Continuation lines start under the first character of the value; each line is written
    // as it stands, so that many lines cost no more than one long one.
    const QString continuation = indent + QString(name.length() + 2, QLatin1Char(' '));
    QStringView rest(value);
    for (qsizetype lineFeed = rest.indexOf(QLatin1Char('\n')); lineFeed >= 0;
         lineFeed = rest.indexOf(QLatin1Char('\n'))) {
        writePieces(stream, rest.left(lineFeed + 1));
        stream << continuation;
        rest = rest.mid(lineFeed + 1);
    }
    writePieces(stream, rest);
    stream << "\n";
}

void CPlainTextLogExportHandler::writeError(QTextStream& stream, const QString& title,
                                            const QString& description)
{
    stream << "* " << QCoreApplication::translate("QObject", "Error") << ": " << stripTags(title)
           << "\n"
           << "* " << stripTags(description) << "\n";
}

QString CPlainTextLogExportHandler::indentation() const
{
    return QString(2 * qMax(m_depth, 0), QLatin1Char(' '));
}
