// Speed of `diagnova --report --hide-personal` against `diagnova --report` on a phone whose log
// holds many personal values, measured in pairs (the two runs in turns, twelve times) so that
// the ratio holds on a busy machine. Not a test: run it by hand from a Release build (see the
// README's section on benchmarks).
//
//   bench_hidereport [-pairs N] [-sizes 10000,100000,1000000]

#include "tests/support/middleware/csimulatedphones.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const QString serial = QStringLiteral("356938035643809");

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** The fifteen digits of a phone's IMEI made from \a n, its check digit included. */
QString imeiOf(int n)
{
    const QString body = QStringLiteral("35693803%1").arg(n % 1000000, 6, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < body.size(); ++i) {
        int d = body.at(body.size() - 1 - i).unicode() - u'0';
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return body + QString::number((10 - sum % 10) % 10);
}

QString ownerOf(int n)
{
    return QStringLiteral("Mira K%1").arg(n, 7, 10, QLatin1Char('0'));
}

/** A phone log of \a count personal values in sections of a hundred items: owners' names (which
 *  the masker learns and looks for everywhere), IMEIs, e-mail and MAC addresses, and notes that
 *  name an owner again and a phone number. */
QByteArray phoneLog(int count)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<diagnovalog>\n"
                     "<origin id=\"Diagnova\">\n<logsection name=\"Phone\">\n"
                     "<logitem name=\"Model\">T-900</logitem>\n";
    xml.reserve(qsizetype(count) * 52 + 1024);
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0)
            xml += (i ? "</logsection>\n" : "") +
                   QStringLiteral("<logsection name=\"S%1\">\n").arg(i / 100).toUtf8();
        QString item;
        switch (i % 5) {
        case 0:
            item = QStringLiteral("<logitem name=\"Owner\">%1</logitem>\n").arg(ownerOf(i));
            break;
        case 1:
            item = QStringLiteral("<logitem name=\"IMEI\">%1</logitem>\n").arg(imeiOf(i));
            break;
        case 2:
            item = QStringLiteral("<logitem name=\"Mail\">u%1@example.com</logitem>\n").arg(i);
            break;
        case 3:
            item = QStringLiteral("<logitem name=\"Peer\">00:1A:%1:%2:%3:13</logitem>\n")
                       .arg((i >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                       .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                       .arg(i & 0xFF, 2, 16, QLatin1Char('0'));
            break;
        default:
            item = QStringLiteral("<logitem name=\"Note\">%1 +49 170 %2</logitem>\n")
                       .arg(ownerOf(i - 4))
                       .arg(i, 7, 10, QLatin1Char('0'));
            break;
        }
        xml += item.toUtf8();
    }
    xml += "</logsection>\n</logsection>\n</origin>\n</diagnovalog>\n";
    return xml;
}

struct Run
{
    double ms = -1;
    int status = -1;
};

Run runReport(const QString& file, bool hide)
{
    QStringList arguments{QStringLiteral("--report"), file};
    if (hide)
        arguments << QStringLiteral("--hide-personal");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(DIAGNOVA_EXECUTABLE), arguments);
    Run run;
    if (!program.waitForFinished(-1) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.status = program.exitCode();
    return run;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int pairs = 12;
    QList<int> sizes{10000, 100000, 1000000};
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("-pairs"))
            pairs = qMax(1, arguments.at(i + 1).toInt());
        else if (arguments.at(i) == QLatin1String("-sizes")) {
            sizes.clear();
            for (const QString& size : arguments.at(i + 1).split(u','))
                sizes << size.toInt();
        }
    }

    CSimulatedPhones phones;
    QTemporaryDir scratch;
    if (!phones.isValid() || !scratch.isValid())
        return 1;
    // No suite files and no updater logs: the phone's log is what grows.
    qputenv("DIAGNOVA_COMMON_APPDATA", QFile::encodeName(scratch.path()));
    const QString folder = QStringLiteral("bench");
    const QString logPath =
        QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + serial + QStringLiteral(".xml");
    const QString plainFile = scratch.filePath(QStringLiteral("plain.txt"));
    const QString hiddenFile = scratch.filePath(QStringLiteral("hidden.txt"));

    std::printf("%-10s %10s %12s %12s %8s %10s\n", "values", "log bytes", "report ms", "hidden ms",
                "ratio", "all hidden");
    for (const int count : std::as_const(sizes)) {
        const QByteArray log = phoneLog(count);
        if (!phones.plug(folder,
                         CSimulatedPhones::description(serial, {QStringLiteral("usb, 1001")})) ||
            !phones.writeFile(folder, logPath, log))
            return 1;
        QList<double> plainMs, hiddenMs, ratio;
        for (int pair = 0; pair < pairs; ++pair) {
            // Which of the two goes first changes from pair to pair: a warm cache favours none.
            Run plain;
            Run hidden;
            if (pair % 2 == 0) {
                plain = runReport(plainFile, false);
                hidden = runReport(hiddenFile, true);
            } else {
                hidden = runReport(hiddenFile, true);
                plain = runReport(plainFile, false);
            }
            if (plain.status != 0 || hidden.status != 0) {
                std::fprintf(stderr, "a report failed (statuses %d and %d)\n", plain.status,
                             hidden.status);
                return 1;
            }
            plainMs << plain.ms;
            hiddenMs << hidden.ms;
            ratio << hidden.ms / plain.ms;
        }
        const QByteArray shown = readAll(plainFile);
        const QByteArray hidden = readAll(hiddenFile);
        const bool complete = shown.contains(ownerOf(count - 5).toUtf8()) &&
                              !hidden.contains(ownerOf(count - 5).toUtf8()) &&
                              !hidden.contains(imeiOf(count - 4).toUtf8()) &&
                              !hidden.contains("@example.com") && !hidden.contains("+49 170");
        std::printf("%-10d %10lld %12.1f %12.1f %8.2f %10s\n", count,
                    static_cast<long long>(log.size()), median(plainMs), median(hiddenMs),
                    median(ratio), complete ? "yes" : "NO");
        std::fflush(stdout);
    }
    return 0;
}
