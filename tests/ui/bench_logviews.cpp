// A phone log of 1, 5, 20 and 50 MB through the real read path (the substitute middleware, the
// connector and the phone log source) and the real item view on a window shown under a
// virtual X server. Not a test: run it by hand from a Release build (see the README's section
// on benchmarks):
//
//   bench_logviews [-pairs N] [-sizes 1,5,20,50]
//   bench_logviews -write MEGABYTES FILE      writes the generated log, for looking at it
//
// Each size runs in a process of its own, so that its peak memory is its own. There, one
// retrieval and one rebuild of the shown view come first, as a user's refresh does, and the
// peak resident memory is taken after them. Then the pairs: the retrieval against its floor
// (reading the same file and a bare stream-reader loop over it), and the rebuild of the view
// until the window is quiet against its floor (the same view shown again without a rebuild).

#include "base/gui/appfonts.h"
#include "base/gui/appstylesheet.h"
#include "device/csyncoraconnector.h"
#include "log/clogcontent.h"
#include "log/sources/mobile/cmclogsource.h"
#include "tests/support/cvirtualdisplay.h"
#include "tests/support/device/cmiddlewaresession.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "twin/style/ctwinstyle.h"
#include "ui/views/clogitemview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QReadWriteLock>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace {

const QString Serial = QStringLiteral("356938035643809");

/** A phone log of about \a megabytes MB as a busy phone writes it: top-level blocks of about
 *  70 KB, each with groups of short items, a nested section and a multi-line event log. */
QByteArray generatedLog(int megabytes)
{
    const qsizetype target = qsizetype(megabytes) * 1024 * 1024;
    QByteArray log;
    log.reserve(target + 64 * 1024);
    log += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<diagnovalog><origin id=\"Diagnova\">\n";
    QByteArray events;
    for (int line = 0; line < 8; ++line)
        events += "2026-12-22 06:0" + QByteArray::number(line) +
                  ":00 Service started, connection kept alive by the agent\n";
    for (int block = 0; log.size() < target; ++block) {
        log += "<logsection name=\"Block " + QByteArray::number(block) + "\">\n";
        for (int group = 0; group < 20; ++group) {
            log += "<logsection name=\"Group " + QByteArray::number(group) + "\">\n";
            for (int item = 0; item < 20; ++item)
                log += "<logitem name=\"Item " + QByteArray::number(item) +
                       "\">Value of the item, long enough to be a real one " +
                       QByteArray::number(block * 1000 + item) + "</logitem>\n";
            log += "<logsection name=\"Details\">\n";
            for (int item = 0; item < 5; ++item)
                log += "<logitem name=\"Detail " + QByteArray::number(item) +
                       "\">Detail text of the group</logitem>\n";
            log += "</logsection>\n<logitem name=\"Event log\">" + events + "</logitem>\n";
            log += "</logsection>\n";
        }
        log += "</logsection>\n";
    }
    return log + "</origin></diagnovalog>\n";
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** A line of /proc/self/status in bytes ("VmHWM:", "VmRSS:"). */
qint64 statusBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLongLong() *
                   1024;
    }
    return -1;
}

/** The floor of a retrieval: the file read whole and a bare stream-reader loop over it that
 *  keeps the names and texts. */
qsizetype bareRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray document = file.readAll();
    QList<QString> texts;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            texts.append(reader.attributes().value(QLatin1String("name")).toString());
        else if (token == QXmlStreamReader::Characters)
            texts.append(reader.text().toString());
    }
    return reader.hasError() ? -1 : texts.size();
}

/** Counts what a window does on its way to the screen. */
class CQuietWatch : public QObject
{
public:
    qint64 events() const { return m_events; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::LayoutRequest:
        case QEvent::UpdateRequest:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::Show:
            ++m_events;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qint64 m_events = 0;
};

/** Lets the window lay itself out and paint until two rounds of events bring nothing more;
 *  the milliseconds since \a timer started, when the last work was done. */
double untilQuiet(const QElapsedTimer& timer, const CQuietWatch& watch)
{
    double last = timer.nsecsElapsed() / 1e6;
    int quietRounds = 0;
    while (quietRounds < 2) {
        const qint64 before = watch.events();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (watch.events() != before) {
            last = timer.nsecsElapsed() / 1e6;
            quietRounds = 0;
        } else {
            ++quietRounds;
            QThread::msleep(5);
        }
    }
    return last;
}

/** One size in this process; prints one line of figures. */
int runSize(int megabytes, int pairs)
{
    QByteArray log = generatedLog(megabytes);
    CSimulatedPhones phones;
    if (!phones.isValid() ||
        !phones.plug(QStringLiteral("phone"),
                     CSimulatedPhones::description(Serial, {QStringLiteral("usb, 1001")})) ||
        !phones.writeFile(QStringLiteral("phone"), CMcLogSource::deviceLogPath(Serial), log)) {
        std::fprintf(stderr, "bench_logviews: the simulated phone could not be made\n");
        return 1;
    }
    const QString logPath =
        phones.filePath(QStringLiteral("phone"), CMcLogSource::deviceLogPath(Serial));
    const qsizetype logSize = log.size();
    // The program holds no generated copy; the phone's file is all there is.
    log.clear();

    CMiddlewareSession session;
    if (!session.isOpen())
        return 1;
    for (int wait = 0; wait < 200 && session.deviceCount() != 1; ++wait)
        QThread::msleep(20);
    CSyncoraConnector connector(session.deviceManager());
    connector.refresh();
    QCoreApplication::sendPostedEvents(&connector, 0);
    CMcLogSource source(&connector);

    CLogItemView view(nullptr);
    view.setLogContent(source.content());
    view.resize(800, 600);
    view.show();
    CQuietWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    untilQuiet(timer, watch);

    // As a user's refresh: one retrieval, one rebuild of the shown view.
    timer.restart();
    source.retrieve();
    const double firstParse = timer.nsecsElapsed() / 1e6;
    if (!source.content()->isValid()) {
        std::fprintf(stderr, "bench_logviews: the log was not read\n");
        return 1;
    }
    timer.restart();
    view.updateView(true);
    const double firstView = untilQuiet(timer, watch);
    const qint64 peak = statusBytes("VmHWM:");

    QList<double> parse, parseFloor, parseRatio, shown, shownFloor, shownRatio;
    for (int pair = 0; pair < pairs; ++pair) {
        timer.restart();
        source.retrieve();
        const double parseMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        if (bareRead(logPath) < 0)
            return 1;
        const double floorMs = timer.nsecsElapsed() / 1e6;
        parse << parseMs;
        parseFloor << floorMs;
        parseRatio << parseMs / floorMs;

        timer.restart();
        view.updateView(true);
        const double viewMs = untilQuiet(timer, watch);
        timer.restart();
        view.updateView(false);
        view.update();
        const double viewFloorMs = untilQuiet(timer, watch);
        shown << viewMs;
        shownFloor << viewFloorMs;
        shownRatio << viewMs / std::max(viewFloorMs, 0.001);
    }
    const double sizeMb = logSize / 1048576.0;
    std::printf("%5d MB %9.0f %9.0f %9.1f %6.2f %9.0f %9.1f %9.1f %8.0f %8.0f %5.2f %s\n",
                megabytes, firstParse, median(parse), median(parseFloor), median(parseRatio),
                firstView, median(shown), median(shownFloor), peak / 1048576.0, 4 * sizeMb + 60,
                peak / 1048576.0 / sizeMb, peak / 1048576.0 <= 4 * sizeMb + 60 ? "yes" : "NO");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto option = [&](const char* name, const QString& fallback) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    const int pairs = option("-pairs", QStringLiteral("12")).toInt();

    if (arguments.contains(QStringLiteral("-write"))) {
        const qsizetype at = arguments.indexOf(QStringLiteral("-write"));
        QFile file(arguments.value(at + 2));
        return file.open(QIODevice::WriteOnly) &&
                       file.write(generatedLog(arguments.value(at + 1).toInt())) > 0
                   ? 0
                   : 1;
    }

    if (arguments.contains(QStringLiteral("-size"))) {
        QApplication app(argc, argv);
        installApplicationFonts();
        QApplication::setStyle(new CTwinStyle);
        app.setStyleSheet(applicationStyleSheet());
        return runSize(option("-size", QStringLiteral("1")).toInt(), pairs);
    }

    QCoreApplication app(argc, argv);
    CVirtualDisplay display;
    if (!display.isValid()) {
        std::fprintf(stderr, "bench_logviews: no virtual X server\n");
        return 1;
    }
    std::printf(
        "Phone log through the read path and the item view on a shown 800 x 600 window;\n"
        "times in ms (first = the user's refresh, then medians of %d pairs), memory in MB.\n",
        pairs);
    std::printf("%8s %9s %9s %9s %6s %9s %9s %9s %8s %8s %5s %s\n", "log", "parse1", "parse",
                "floor", "ratio", "view1", "view", "floor", "peak", "goal", "x log", "<=goal");
    std::fflush(stdout);
    const QStringList sizes =
        option("-sizes", QStringLiteral("1,5,20,50")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    int result = 0;
    for (const QString& size : sizes) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("-size"), size, QStringLiteral("-pairs"), QString::number(pairs)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("%5s MB did not finish (exit %d)\n", qPrintable(size), child.exitCode());
            std::fflush(stdout);
            result = 1;
        }
    }
    return result;
}
