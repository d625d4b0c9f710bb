// Reading speed of large device logs, each size measured in pairs against a bare stream-reader
// loop that collects the same texts, so that the ratio holds on a busy machine. Both read the
// log from a file in pieces, as the connector hands it over, and parse it as it comes. Not a
// test: run it by hand from a Release build (see the README's section on benchmarks).

#include "log/clogcontent.h"
#include "log/sources/mobile/cmclogsource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Pairs = 12;
// The pieces the connector hands over.
constexpr qsizetype FeedSize = 64 * 1024;

/** A device log of about \a megabytes MB: sections of short items, as a busy phone writes. */
QByteArray generatedLog(int megabytes)
{
    QByteArray log = "<diagnovalog><origin id=\"Diagnova\">";
    const QByteArray item = "<logitem name=\"Entry\">" + QByteArray(100, 'v') + "</logitem>\n";
    const qsizetype target = qsizetype(megabytes) * 1024 * 1024;
    log.reserve(target + 4096);
    int section = 0;
    while (log.size() < target) {
        log += "<logsection name=\"Section " + QByteArray::number(section++) + "\">\n";
        for (int i = 0; i < 100; ++i)
            log += item;
        log += "</logsection>\n";
    }
    return log + "</origin></diagnovalog>";
}

/** The floor: a stream-reader loop that keeps the names and texts, fed as the handler is. */
qsizetype bareLoop(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QList<QString> texts;
    QXmlStreamReader reader;
    QByteArray piece(FeedSize, Qt::Uninitialized);
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError()) {
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                !file.atEnd()) {
                const qint64 got = file.read(piece.data(), FeedSize);
                reader.addData(QByteArray(piece.constData(), got));
                continue;
            }
            return -1;
        }
        if (token == QXmlStreamReader::StartElement)
            texts.append(reader.attributes().value(QLatin1String("name")).toString());
        else if (token == QXmlStreamReader::Characters)
            texts.append(reader.text().toString());
        else if (token == QXmlStreamReader::EndDocument)
            return texts.size();
    }
}

/** The handler, fed from the file in pieces. */
bool handlerParse(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    CLogContent content(true, QStringLiteral("log"));
    CMcLogSource::CMcLogXmlHandler handler(&content);
    if (!handler.begin(file.size()))
        return false;
    QByteArray piece(FeedSize, Qt::Uninitialized);
    while (!file.atEnd()) {
        const qint64 got = file.read(piece.data(), FeedSize);
        if (got <= 0 || !handler.feed(QByteArrayView(piece.constData(), got)))
            return false;
    }
    return handler.finish();
}

/** The handler over the log held whole, as the middleware's buffer is in the program. */
bool handlerParseWhole(const QByteArray& document)
{
    CLogContent content(true, QStringLiteral("log"));
    CMcLogSource::CMcLogXmlHandler handler(&content);
    return handler.parse(document);
}

/** Writes \a megabytes MB of generated log into \a dir; its path. */
QString writtenLog(const QTemporaryDir& dir, int megabytes)
{
    const QString path = dir.filePath(QStringLiteral("log%1.xml").arg(megabytes));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(generatedLog(megabytes)) < 0)
        return QString();
    return path;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** The peak resident memory of this process in bytes, from the kernel's high-water mark. */
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

qint64 currentResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

/** Resets the high-water mark so that the next peak belongs to what runs next. */
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool memoryOnly = app.arguments().contains(QStringLiteral("-memory"));
    const bool whole = app.arguments().contains(QStringLiteral("-whole"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    if (!memoryOnly) {
        std::printf("%8s %12s %12s %8s %12s\n", "size", "parse ms", "bare ms", "ratio",
                    "parse ms/MB");
        for (const int megabytes : {1, 5, 25, 50}) {
            const QString path = writtenLog(dir, megabytes);
            QList<double> parse, bare, ratio;
            for (int pair = 0; pair < Pairs; ++pair) {
                QElapsedTimer timer;
                timer.start();
                if (!handlerParse(path))
                    return 1;
                const double parseMs = timer.nsecsElapsed() / 1e6;
                timer.restart();
                if (bareLoop(path) < 0)
                    return 1;
                const double bareMs = timer.nsecsElapsed() / 1e6;
                parse << parseMs;
                bare << bareMs;
                ratio << parseMs / bareMs;
            }
            std::printf("%6d MB %12.1f %12.1f %8.2f %12.2f\n", megabytes, median(parse),
                        median(bare), median(ratio), median(parse) / megabytes);
            QFile::remove(path);
        }
    }

    // Peak memory of one parse of the 50 MB log as it is read from the file, or (with -whole)
    // of the log held whole as the middleware's buffer is, its bytes included.
    const QString path = writtenLog(dir, 50);
    const qint64 fileSize = QFileInfo(path).size();
    QByteArray document;
    const qint64 before = currentResident();
    if (whole) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        document = file.readAll();
    }
    if (!resetPeak())
        std::printf("cannot reset the peak memory mark; the figure below includes earlier runs\n");
    if (whole ? !handlerParseWhole(document) : !handlerParse(path))
        return 1;
    const qint64 peak = peakResident();
    std::printf("50 MB parse %s: file %lld bytes, peak %lld bytes above start, %.2f times the "
                "file\n",
                whole ? "of the log held whole" : "as it is read", static_cast<long long>(fileSize),
                static_cast<long long>(peak - before), double(peak - before) / fileSize);
    return 0;
}
