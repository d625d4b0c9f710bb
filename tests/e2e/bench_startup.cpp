// Start-up and refresh benchmark under a virtual X server (not a CTest test):
//
//   bench_startup [runs]
//
// Measures, from outside, the time from process start to the window shown for a minimal Qt
// Widgets program and for the program on the demo phone, and the time of one full refresh
// (the prompt's OK to the end of the progress dialog). Both of the program's figures contain
// the updater log's fixed pause of one second, which is reported apart.

#include "tests/support/cvirtualdisplay.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 updexPause = 1000;

QString g_display;

QStringList visibleWindows(const QString& title)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), g_display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                title});
    tool.waitForFinished(5000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int windowWidth(const QString& id)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), g_display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
    tool.waitForFinished(5000);
    const QString text = QString::fromLocal8Bit(tool.readAllStandardOutput());
    const int at = text.indexOf(QLatin1String("Geometry: "));
    return at < 0 ? 0 : text.mid(at + 10).section(QLatin1Char('x'), 0, 0).toInt();
}

/** Whether a window of \a title at least \a minWidth wide (exactly when \a exact) is shown. */
bool shown(const QString& title, int minWidth, bool exact = false)
{
    for (const QString& id : visibleWindows(title)) {
        const int width = windowWidth(id);
        if (exact ? width == minWidth : width >= minWidth)
            return true;
    }
    return false;
}

QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), g_display);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

void stop(QProcess& program)
{
    program.kill();
    program.waitForFinished(5000);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    const CVirtualDisplay display;
    if (!display.isValid()) {
        std::fprintf(stderr, "bench_startup: no virtual X server\n");
        return 1;
    }
    g_display = display.name();

    CSimulatedPhones phones;
    phones.plugCopy(QStringLiteral("ada-t900"),
                    QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900"));
    QList<qint64> minimal, startup, refresh;

    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home.path()));
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(DIAGNOVA_MINIMAL_EXECUTABLE), {});
        while (!shown(QStringLiteral("^Minimal$"), 1) && clock.elapsed() < 20000)
            QThread::msleep(5);
        minimal.append(clock.elapsed());
        stop(program);
    }

    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home.path()));
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(DIAGNOVA_EXECUTABLE), {});
        while (!shown(QStringLiteral("^Trovane Diagnova$"), 600) && clock.elapsed() < 20000)
            QThread::msleep(5);
        startup.append(clock.elapsed());

        // The prompt of the first refresh; OK starts it, the progress dialog ends it.
        while (!shown(QStringLiteral("^Trovane Diagnova$"), 350, true) && clock.elapsed() < 30000)
            QThread::msleep(5);
        QProcess::execute(QStringLiteral("env"),
                          {QStringLiteral("DISPLAY=") + g_display, QStringLiteral("xdotool"),
                           QStringLiteral("key"), QStringLiteral("Return")});
        QElapsedTimer refreshClock;
        refreshClock.start();
        QThread::msleep(100);
        while (shown(QStringLiteral("^Trovane Diagnova$"), 350, true) &&
               refreshClock.elapsed() < 30000)
            QThread::msleep(5);
        refresh.append(refreshClock.elapsed());
        stop(program);
    }

    const qint64 m = median(minimal), s = median(startup), r = median(refresh);
    std::printf("runs: %d (medians; each poll of the X server costs a few ms)\n", runs);
    std::printf("minimal Qt Widgets program, start to window shown: %lld ms\n", (long long)m);
    std::printf("program, start to main window shown: %lld ms = pause %lld + %lld ms "
                "(%lld ms more than the minimal program)\n",
                (long long)s, (long long)updexPause, (long long)(s - updexPause),
                (long long)(s - updexPause - m));
    std::printf("one full refresh on the demo phone: %lld ms = pause %lld + %lld ms\n",
                (long long)r, (long long)updexPause, (long long)(r - updexPause));
    return 0;
}
