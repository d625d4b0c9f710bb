// Speed of writing the report, measured in pairs against writing the same number of bytes
// straight into a file, so that the ratio holds on a busy machine. Not a test: run it by hand
// from a Release build (see the README's section on benchmarks).

#include "base/core/filesafety.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/clogsource.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/logstatus.h"
#include "log/processor/clogprocessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// A source with no retrieval of its own: main() puts the content in beforehand, so the timings
// cover the export and not the gathering of data.
class CFilledSource : public CLogSource
{
public:
    CFilledSource(const QString& title, bool structured)
        : CLogSource(title, structured)
    {
    }
    int stepCount() override { return 0; }
    // Left empty so that the content filled in by hand stays as it is.
    void retrieve() override {}
};

/** About what seventeen item handlers gather on a well-used PC: a few hundred items, some of
 *  them long multi-line values (environment, log file excerpts). */
void fillPcTree(CLogContent* content)
{
    const QStringList sections{QStringLiteral("Operating system"), QStringLiteral("Hardware"),
                               QStringLiteral("Installed software")};
    // Three sections with six groups of 25 items each make 450 short items, before the two long
    // ones are added below.
    for (const QString& section : sections) {
        for (int group = 0; group < 6; ++group) {
            const QStringList path{section, QStringLiteral("Group %1").arg(group)};
            for (int item = 0; item < 25; ++item)
                content->addItem(path, new CLogItem(QStringLiteral("Item %1").arg(item),
                                                    QStringLiteral("Value of item %1 in group %2, "
                                                                   "a line of ordinary length")
                                                        .arg(item)
                                                        .arg(group)));
        }
    }
    QStringList lines;
    // Sixty lines joined into a single value, so the export meets one long text and not sixty
    // items.
    for (int line = 0; line < 60; ++line)
        lines << QStringLiteral("VARIABLE_%1=C:\\Program Files\\Some Product\\bin;C:\\WINDOWS")
                     .arg(line);
    content->addItem({QStringLiteral("Operating system")},
                     new CLogItem(QStringLiteral("Environment variables"), lines.join('\n')));
    lines.clear();
    for (int line = 0; line < 400; ++line)
        lines << QStringLiteral("2007-05-14 09:%1 [Tethra] connection event %2 handled")
                     .arg(line % 60, 2, 10, QLatin1Char('0'))
                     .arg(line);
    content->addItem({QStringLiteral("Installed software"), QStringLiteral("Log files")},
                     new CLogItem(QStringLiteral("Tethra.log"), lines.join('\n')));
    content->setValid(true);
}

QString tenMegabyteDocument()
{
    const QString line = QStringLiteral("2007-05-14 09:00:00 Flash block written, checksum "
                                        "0123456789abcdef, status OK\n");
    QString text;
    // Whole lines only, so the text ends a little below 10 MB: a line has 78 characters, 10485760
    // / 78 gives 134432 lines, and these make 10485696 characters.
    const qsizetype count = (10 * 1024 * 1024) / line.size();
    // Reserved in one go, so that the text does not have to be moved while it grows.
    text.reserve(count * line.size());
    for (qsizetype i = 0; i < count; ++i)
        text += line;
    return text;
}

// An even number, so each median is the mean of the sixth and seventh value in order.
constexpr int Pairs = 12;

// Takes a copy because it sorts. The list must not be empty. For 4, 1, 3, 2 the result is (2 + 3)
// / 2 = 2.5, for 3, 1, 2 it is 2.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool plainWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // flush() hands the bytes to the operating system but does not wait for the disk. A short
    // write counts as a failure, as the times would no longer belong to the same number of bytes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) &&
           file.write(bytes) == bytes.size() && file.flush();
}

/** The same bytes through the file that replaces the report only when complete: a new file,
 *  flushed to the disk, then renamed. */
bool replacingWrite(const QString& path, const QByteArray& bytes)
{
    FileSafety::CReplacingFile file(path);
    if (!file.open())
        return false;
    // Matches the Text flag in plainWrite(), so that both ways handle the bytes alike.
    file.device()->setTextModeEnabled(true);
    // commit() is reached only after a complete write, and its own failure makes the result false
    // too.
    return file.device()->write(bytes) == bytes.size() && file.commit();
}

/** Runs the export, the plain write and the replacing write of as many bytes in turns; prints
 *  the medians. */
bool comparePaired(const char* label, CLogProcessor& processor, const QDir& folder)
{
    // This first export is not timed. It creates the report whose size the two comparison writes
    // have to match.
    if (!processor.exportToDirectory(folder))
        return false;
    const qint64 size = QFileInfo(folder.filePath(processor.exportFileName())).size();
    // Only the number of bytes matters for the comparison, so one repeated letter will do.
    const QByteArray bytes(size, 'x');
    const QString copyPath = folder.filePath(QStringLiteral("copy.txt"));
    const QString replacedPath = folder.filePath(QStringLiteral("replaced.txt"));
    QList<double> exportMs, writeMs, replaceMs, ratio, replaceRatio;
    // The three ways take turns within each round, so a slow spell of the machine tends to hit all
    // of them and not just one.
    for (int pair = 0; pair < Pairs; ++pair) {
        QElapsedTimer timer;
        timer.start();
        if (!processor.exportToDirectory(folder))
            return false;
        // Nanoseconds to milliseconds: 2500000 becomes 2.5.
        const double exported = timer.nsecsElapsed() / 1e6;
        timer.restart();
        if (!plainWrite(copyPath, bytes))
            return false;
        const double written = timer.nsecsElapsed() / 1e6;
        timer.restart();
        if (!replacingWrite(replacedPath, bytes))
            return false;
        const double replaced = timer.nsecsElapsed() / 1e6;
        exportMs << exported;
        writeMs << written;
        replaceMs << replaced;
        // The ratio is formed within a round and the median taken afterwards. A slow round of 30
        // ms against 10 ms and a quick one of 15 ms against 5 ms both give 3, although the times
        // differ by half.
        ratio << exported / written;
        replaceRatio << exported / replaced;
    }
    // The column widths repeat those of the heading printed in main(); change both together.
    std::printf("%-16s %10lld %10.2f %10.2f %10.2f %8.2f %8.2f\n", label,
                static_cast<long long>(size), median(exportMs), median(writeMs), median(replaceMs),
                median(ratio), median(replaceRatio));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;

    // The sources are handed on by address, so they are declared before the processors and outlive
    // them.
    CFilledSource mobile(QStringLiteral("Mobile device log"), true);
    CFilledSource pc(QStringLiteral("PC log"), true);
    CFilledSource updex(QStringLiteral("Updex log"), false);
    CFilledSource document(QStringLiteral("Updex log"), false);
    // This source gets a status but no content, so the tree report also covers a phone that is not
    // connected.
    mobile.setLogStatus(DeviceNotConnected);
    fillPcTree(pc.content());
    // A short document beside the large tree. The 10 MB one has its own processor, so that the two
    // kinds of content are timed apart.
    updex.content()->setDocument(new QString(QStringLiteral("Updex log excerpt")));
    updex.content()->setValid(true);
    document.content()->setDocument(new QString(tenMegabyteDocument()));
    document.content()->setValid(true);

    // One handler serves both exporters, which works here because the exports run one after the
    // other.
    CPlainTextLogExportHandler handler;
    CLogExporter treeExporter;
    treeExporter.setHandler(&handler);
    CLogProcessor treeProcessor;
    treeProcessor.addSource(&mobile);
    treeProcessor.addSource(&pc);
    treeProcessor.addSource(&updex);
    treeProcessor.setExporter(&treeExporter);
    treeProcessor.setExportFileName(QStringLiteral("tree.txt"));

    CLogExporter documentExporter;
    documentExporter.setHandler(&handler);
    CLogProcessor documentProcessor;
    documentProcessor.addSource(&document);
    documentProcessor.setExporter(&documentExporter);
    documentProcessor.setExportFileName(QStringLiteral("document.txt"));

    const QDir dir(folder.path());
    std::printf("%-16s %10s %10s %10s %10s %8s %8s\n", "report", "bytes", "export ms", "write ms",
                "replace ms", "/write", "/replace");
    // The first failure skips the remaining comparisons and ends the program with 1.
    if (!comparePaired("PC-sized tree", treeProcessor, dir) ||
        !comparePaired("10 MB document", documentProcessor, dir))
        return 1;
    // The same reports with the personal details hidden: the masker reads every text once more.
    treeProcessor.setHidePersonalDetails(true);
    // Switched on only after the first two comparisons, so those rows show the cost without hiding
    // and the next two the cost with it. Each report keeps its file name, and comparePaired()
    // reads its size again, as hiding may change the length.
    documentProcessor.setHidePersonalDetails(true);
    if (!comparePaired("tree, hidden", treeProcessor, dir) ||
        !comparePaired("document, hidden", documentProcessor, dir))
        return 1;
    return 0;
}
