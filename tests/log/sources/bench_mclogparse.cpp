// Reading speed of large device logs, each size measured in pairs against a bare stream-reader
// loop that collects the same texts, so that the ratio holds on a busy machine. Not a test: run
// it by hand from a Release build (see the README's section on benchmarks).

#include "log/clogcontent.h"
#include "log/sources/mobile/cmclogsource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Pairs = 12;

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
qsizetype bareLoop(const QByteArray& document)
{
    constexpr qsizetype FeedSize = 64 * 1024;
    QList<QString> texts;
    QXmlStreamReader reader;
    qsizetype fed = 0;
    reader.addData(document.mid(fed, FeedSize));
    fed += FeedSize;
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError()) {
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                fed < document.size()) {
                reader.addData(document.mid(fed, FeedSize));
                fed += FeedSize;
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

bool handlerParse(const QByteArray& document)
{
    CLogContent content(true, QStringLiteral("log"));
    CMcLogSource::CMcLogXmlHandler handler(&content);
    return handler.parse(document);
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

    if (!memoryOnly) {
        std::printf("%8s %12s %12s %8s %12s\n", "size", "parse ms", "bare ms", "ratio",
                    "parse ms/MB");
        for (const int megabytes : {1, 5, 25, 50}) {
            const QByteArray log = generatedLog(megabytes);
            QList<double> parse, bare, ratio;
            for (int pair = 0; pair < Pairs; ++pair) {
                QElapsedTimer timer;
                timer.start();
                if (!handlerParse(log))
                    return 1;
                const double parseMs = timer.nsecsElapsed() / 1e6;
                timer.restart();
                if (bareLoop(log) < 0)
                    return 1;
                const double bareMs = timer.nsecsElapsed() / 1e6;
                parse << parseMs;
                bare << bareMs;
                ratio << parseMs / bareMs;
            }
            std::printf("%6d MB %12.1f %12.1f %8.2f %12.2f\n", megabytes, median(parse),
                        median(bare), median(ratio), median(parse) / megabytes);
        }
    }

    // Peak memory of one parse of the 50 MB log, the log's own bytes included.
    const qint64 before = currentResident();
    const QByteArray log = generatedLog(50);
    if (!resetPeak())
        std::printf("cannot reset the peak memory mark; the figure below includes earlier runs\n");
    if (!handlerParse(log))
        return 1;
    const qint64 peak = peakResident();
    std::printf("50 MB parse: file %lld bytes, peak %lld bytes above start, %.2f times the file\n",
                static_cast<long long>(log.size()), static_cast<long long>(peak - before),
                double(peak - before) / log.size());
    return 0;
}
