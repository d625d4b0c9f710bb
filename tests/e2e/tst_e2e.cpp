#include "app/shell/clogobjectgraph.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "log/processor/clogprocessor.h"
#include "tests/support/android/cfakeadb.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/cvirtualdisplay.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/phones/cphonerig.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QReadWriteLock>
#include <QRect>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString demoSerial = QStringLiteral("356938035643809");

QString demoPhone()
{
    return QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900");
}

/** A top-level window as the X server sees it. */
struct Window
{
    QString id;
    QRect geometry;
};

/** The real program on the virtual display, driven by a real X client (xdotool). */
class CProgramRun
{
public:
    CProgramRun(const CVirtualDisplay& display, const QString& home,
                const QStringList& extraEnvironment = {})
        : m_display(display.name())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : extraEnvironment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~CProgramRun()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    void start(const QStringList& arguments = {})
    {
        m_program.start(QStringLiteral(DIAGNOVA_EXECUTABLE), arguments);
        m_program.waitForStarted(5000);
    }
    bool isRunning() const { return m_program.state() == QProcess::Running; }
    /** The exit code, or -1 when the program has not ended within \a msecs. */
    int waitForExit(int msecs = 10000)
    {
        if (!m_program.waitForFinished(msecs) || m_program.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_program.exitCode();
    }

    QString xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    /** The visible windows whose title matches \a title (a regular expression). */
    QList<Window> windows(const QString& title = QStringLiteral("^Trovane Diagnova$")) const
    {
        QList<Window> found;
        const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), title})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        static const QRegularExpression position(QStringLiteral("Position: (\\d+),(\\d+)"));
        static const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
        for (const QString& id : ids) {
            const QString text = xdotool({QStringLiteral("getwindowgeometry"), id});
            const auto p = position.match(text);
            const auto s = size.match(text);
            if (p.hasMatch() && s.hasMatch())
                found.append({id, QRect(p.captured(1).toInt(), p.captured(2).toInt(),
                                        s.captured(1).toInt(), s.captured(2).toInt())});
        }
        return found;
    }
    /** The largest visible window \a width pixels wide, or at least that wide with \a orWider
     *  (the frame's parts are windows of their own). */
    Window window(int width, bool orWider = false) const
    {
        Window best;
        for (const Window& w : windows())
            if ((w.geometry.width() == width || (orWider && w.geometry.width() >= width)) &&
                w.geometry.height() > best.geometry.height())
                best = w;
        return best;
    }
    /** The height of the device submenu of File, opened by the pointer over \a main. */
    int deviceMenuHeight(const Window& main) const
    {
        click(main.geometry.topLeft() + QPoint(193, 18));
        QTest::qWait(300);
        xdotool({QStringLiteral("mousemove"), QString::number(main.geometry.x() + 221),
                 QString::number(main.geometry.y() + 38)});
        QTest::qWait(800);
        int height = 0;
        // Popup menus carry no title.
        for (const Window& w : windows(QString()))
            if (w.geometry.x() > main.geometry.x() + 400 && w.geometry.height() < 300 &&
                qAbs(w.geometry.y() - main.geometry.y() - 28) <= 4)
                height = w.geometry.height();
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTest::qWait(300);
        return height;
    }
    bool hasWindow(int width, bool orWider = false) const
    {
        return !window(width, orWider).id.isEmpty();
    }

    /** The screen now. */
    QImage grabScreen() const
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("screen.png"));
        QProcess grab;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        grab.setProcessEnvironment(env);
        grab.start(QStringLiteral(DIAGNOVA_GRABSCREEN), {path});
        grab.waitForFinished(10000);
        return QImage(path);
    }

    /** How many pixels of \a target show \a colour now, from a grab of the whole screen. */
    int pixelsOfColour(const Window& target, QRgb colour) const
    {
        const QImage screen = grabScreen();
        const QRect area = target.geometry.intersected(screen.rect());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((screen.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                    ++count;
        return count;
    }

    void click(const QPoint& at) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }
    void key(const Window& target, const QString& key) const
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), target.id});
        xdotool({QStringLiteral("key"), key});
    }

private:
    QString m_display;
    QProcess m_program;
};

// The widths of the program's windows: messages and prompts, the wizard, the main window.
constexpr int messageWidth = 350;
constexpr int wizardWidth = 450;
constexpr int mainWindowMinWidth = 600;

/** The strokes of dark text in \a area of \a screen: dark pixels that are not part of a
 *  line longer than a glyph's stroke (frames, borders). White text on a light dialog, which
 *  nobody can read, leaves none. */
int darkTextPixels(const QImage& screen, const QRect& area)
{
    const QRect r = area.intersected(screen.rect());
    const auto dark = [&screen](int x, int y) {
        const QRgb p = screen.pixel(x, y);
        return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) <= 60;
    };
    const auto run = [&](int x, int y, int dx, int dy) {
        int length = 1;
        for (int i = 1; r.contains(x + i * dx, y + i * dy) && dark(x + i * dx, y + i * dy); ++i)
            ++length;
        for (int i = 1; r.contains(x - i * dx, y - i * dy) && dark(x - i * dx, y - i * dy); ++i)
            ++length;
        return length;
    };
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (dark(x, y) && run(x, y, 1, 0) <= 8 && run(x, y, 0, 1) <= 8)
                ++count;
    return count;
}

/** The mean grey of \a area of \a screen, 0 to 255. */
int meanGrey(const QImage& screen, const QRect& area)
{
    const QRect r = area.intersected(screen.rect());
    qint64 sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qGray(screen.pixel(x, y));
    return r.isEmpty() ? 0 : int(sum / (qint64(r.width()) * r.height()));
}

bool writeFaults(const QString& path, const QByteArray& faults)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(faults) == faults.size() && file.commit();
}

QString runSimTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(CSimulatedPhones::simTool(), arguments);
    tool.waitForFinished(10000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput() + tool.readAllStandardError());
}

/** The report of the same logs written in this process: what the views show, in the export's
 *  plain-text form. */
QString reportWrittenHere(const QString& folder)
{
    CSyncoraClient client;
    if (!client.open())
        return {};
    CSyncoraConnector* connector = client.connector();
    connector->refresh();
    QReadWriteLock* lock = nullptr;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const bool valid = connector->currentSelection(&lock).isValid();
        lock->unlock();
        if (valid)
            break;
        QTest::qWait(50);
    }
    CLogObjectGraph graph(connector);
    connector->currentSelection(&lock);
    graph.processor()->retrieve();
    lock->unlock();
    graph.processor()->setExportFileName(QStringLiteral("expected.txt"));
    graph.processor()->exportToDirectory(QDir(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("expected.txt")));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

/** The report without the times in it: the export's and the PC clock's. */
QString withoutTime(QString report)
{
    static const QRegularExpression time(QStringLiteral("(exported|UTC timestamp:) \\S+"));
    return report.replace(time, QStringLiteral("\\1"));
}

} // namespace

/** The real program under a virtual X server on the substitute middleware, and on fake iPhones
 *  behind the phone library. */
class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingMiddlewareEndsWithOneAfterTheMessage()
    {
        CVirtualDisplay display;
        QVERIFY(display.isValid());
        CSimulatedPhones phones;
        QVERIFY(phones.setLibrary(QStringLiteral("/nonexistent/libZezaDEZ.so")));
        QTemporaryDir home;
        CProgramRun program(display, home.path());
        program.start();
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 15000);
        QVERIFY(!program.hasWindow(mainWindowMinWidth, true));
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QCOMPARE(program.waitForExit(), 1);
    }

    void wizardNotCompletedEndsWithTwo()
    {
        CVirtualDisplay display;
        QVERIFY(display.isValid());
        CSimulatedPhones phones;
        QVERIFY(phones.plugCopy(QStringLiteral("ada-t900"), demoPhone()));
        QTemporaryDir home;
        CProgramRun program(display, home.path());
        program.start({QStringLiteral("-firsttimerun")});
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(wizardWidth), 15000);
        const Window wizard = program.window(wizardWidth);
        QCOMPARE(wizard.geometry.height(), 400);
        // Centred with its final height.
        QVERIFY(qAbs(wizard.geometry.center().y() - 512) <= 2);

        // The title bar's close button asks first; No keeps the wizard.
        const QPoint close = wizard.geometry.topRight() + QPoint(-19, 15);
        program.click(close);
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 5000);
        program.key(program.window(messageWidth), QStringLiteral("Escape"));
        QTRY_VERIFY(!program.hasWindow(messageWidth));
        QVERIFY(program.hasWindow(wizardWidth));

        program.click(close);
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 5000);
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QCOMPARE(program.waitForExit(), 2);
        QVERIFY(!program.hasWindow(mainWindowMinWidth, true));
        QVERIFY(
            !QFile::exists(home.path() + QStringLiteral("/.config/Trovane/Trovane Diagnova.conf")));
    }

    void refreshPlugUnplugAndExport()
    {
        CVirtualDisplay display;
        QVERIFY(display.isValid());
        CSimulatedPhones phones;
        QVERIFY(phones.plugCopy(QStringLiteral("ada-t900"), demoPhone()));
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
        QTemporaryDir appData;
        // Faults of the substitute, written by the steps that need a phone that hangs.
        const QString faults = phones.scratchPath() + QStringLiteral("/faults.conf");
        CScopedEnvironment environment;
        environment.set("DIAGNOVA_COMMON_APPDATA", appData.path().toLocal8Bit());
        environment.set("HOME", home.path().toLocal8Bit());
        environment.set("DIAGNOVA_SIM_FAULTS", QFile::encodeName(faults));
        CProgramRun program(display, home.path());
        program.start();
        const auto sim = [&phones](const QStringList& arguments) {
            return runSimTool(QStringList({QStringLiteral("--phones"), phones.phonesPath()}) +
                              arguments);
        };
        const QString ben =
            QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/.unplugged/ben-b20");

        // The prompt before the first refresh, over the main window.
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 20000);
        const Window main = program.window(mainWindowMinWidth, true);
        QVERIFY(!main.id.isEmpty());
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        // The progress dialog follows the prompt at once, and goes when the refresh ends.
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 20000);

        // Ctrl+F and a word that only the phone log's third page holds: that page opens, and
        // the row found stands marked on it (a closed page shows no rows).
        const QRgb markColour = qRgb(166, 202, 240);
        QCOMPARE(program.pixelsOfColour(main, markColour), 0);
        program.key(main, QStringLiteral("ctrl+f"));
        QTest::qWait(300);
        program.xdotool({QStringLiteral("type"), QStringLiteral("maps")});
        QTRY_VERIFY_WITH_TIMEOUT(program.pixelsOfColour(main, markColour) > 5000, 5000);
        program.key(main, QStringLiteral("Escape"));
        QTest::qWait(300);

        // Ctrl+P: the print dialog of the platform in the platform's colours, its texts dark on
        // light; printing to a file tells where the file went.
        program.key(main, QStringLiteral("ctrl+p"));
        QTRY_VERIFY_WITH_TIMEOUT(!program.windows(QStringLiteral("^Print")).isEmpty(), 10000);
        QTest::qWait(500);
        const Window print = program.windows(QStringLiteral("^Print")).first();
        const QImage printShot = program.grabScreen();
        QVERIFY2(darkTextPixels(printShot, print.geometry) > 300,
                 qPrintable(QString::number(darkTextPixels(printShot, print.geometry))));
        QVERIFY(meanGrey(printShot, print.geometry) > 150);
        program.key(print, QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(400), 10000);
        const QString pdf =
            home.path() + QStringLiteral("/diagnova_log_pc_") + demoSerial + QStringLiteral(".pdf");
        QTRY_VERIFY(QFile::exists(pdf));
        program.key(program.window(400), QStringLiteral("Return"));
        QTRY_VERIFY(!program.hasWindow(400));

        // A second phone plugged: one more entry in File > Select device, no refresh.
        const int oneConnection = 22;
        const int before = program.deviceMenuHeight(main);
        QVERIFY2(before >= 2 * oneConnection, qPrintable(QString::number(before)));
        sim({QStringLiteral("plug"), ben});
        QTest::qWait(1000);
        QVERIFY(!program.hasWindow(messageWidth));
        const int after = program.deviceMenuHeight(main);
        QVERIFY2(after >= before + oneConnection - 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));

        // The second phone goes again, then the middleware goes away and comes back while
        // the window is open: the selected phone stays selected without a new prompt, the
        // device menu lists it again, and a refresh of everything still prompts and runs.
        sim({QStringLiteral("unplug"), QStringLiteral("ben-b20")});
        QTRY_COMPARE_WITH_TIMEOUT(program.deviceMenuHeight(main), before, 10000);
        sim({QStringLiteral("release")});
        QTest::qWait(1000);
        sim({QStringLiteral("reload")});
        QTest::qWait(2000);
        QVERIFY(!program.hasWindow(messageWidth));
        QCOMPARE(program.deviceMenuHeight(main), before);

        // A new name of the phone shows in the device box at once.
        const QRect comboBox(main.geometry.x() + 30, main.geometry.y() + 40, 126, 20);
        const QImage named = program.grabScreen().copy(comboBox);
        sim({QStringLiteral("change"), QStringLiteral("ada-t900"),
             QStringLiteral("friendlyName=Ada's phone")});
        QTRY_VERIFY_WITH_TIMEOUT(program.grabScreen().copy(comboBox) != named, 10000);

        // File > Refresh.
        program.click(main.geometry.topLeft() + QPoint(193, 18));
        QTest::qWait(300);
        program.click(main.geometry.topLeft() + QPoint(237, 67));
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 10000);
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 20000);

        // File > Export.
        const QPoint file = main.geometry.topLeft() + QPoint(193, 18);
        program.click(file);
        QTest::qWait(300);
        program.click(main.geometry.topLeft() + QPoint(233, 106));
        QTRY_VERIFY_WITH_TIMEOUT(program.window(400).id.size() > 0, 10000);
        program.key(program.window(400), QStringLiteral("Return"));

        const QString name = QStringLiteral("/Desktop/diagnova_log_pc_") + demoSerial + ".txt";
        QFile report(home.path() + name);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString exported = QString::fromUtf8(report.readAll());
        report.close();
        QVERIFY(exported.contains(QLatin1String("V 21.0.045, 14-03-2007")));

        // F5; a second phone plugged while its prompt is open does not spoil the refresh: the
        // phone log of the phone still selected is read (Ctrl+S writes it).
        QFile::remove(home.path() + name);
        program.key(main, QStringLiteral("F5"));
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 10000);
        sim({QStringLiteral("plug"), ben});
        QTest::qWait(600);
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 20000);
        program.key(main, QStringLiteral("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(program.window(400).id.size() > 0, 10000);
        program.key(program.window(400), QStringLiteral("Return"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(report.readAll()).contains(QLatin1String("V 21.0.045")));
        report.close();
        sim({QStringLiteral("unplug"), QStringLiteral("ben-b20")});
        QTest::qWait(700);

        // The phone hangs in the middle of the read: F5, and Cancel (Escape) on the progress
        // ends the run at once; the logs stay as they were (Ctrl+S writes the phone log again).
        QVERIFY(writeFaults(faults, "CONAReadFile = stall 60000\n"));
        program.key(main, QStringLiteral("F5"));
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 10000);
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QTest::qWait(800);
        QVERIFY(program.hasWindow(messageWidth));
        program.key(program.window(messageWidth), QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 5000);
        QFile::remove(home.path() + name);
        program.key(main, QStringLiteral("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(program.window(400).id.size() > 0, 10000);
        program.key(program.window(400), QStringLiteral("Return"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(report.readAll()).contains(QLatin1String("V 21.0.045")));
        report.close();

        // File > Export as JSON..., right below: the same report as JSON beside the text one.
        program.click(file);
        QTest::qWait(300);
        program.click(main.geometry.topLeft() + QPoint(233, 126));
        QTRY_VERIFY_WITH_TIMEOUT(program.window(400).id.size() > 0, 10000);
        program.key(program.window(400), QStringLiteral("Return"));
        QFile json(home.path() + QStringLiteral("/Desktop/diagnova_log_pc_") + demoSerial +
                   ".json");
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject jsonReport = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(jsonReport.value(QLatin1String("format")).toString(),
                 QStringLiteral("diagnova-report"));
        QCOMPARE(jsonReport.value(QLatin1String("logs")).toArray().size(), 3);

        // File > Hide personal details in reports, then File > Export again: the report goes
        // under the name without the serial, and holds neither the serial nor the home folder.
        QVERIFY(writeFaults(faults, QByteArray()));
        program.click(file);
        QTest::qWait(300);
        program.click(main.geometry.topLeft() + QPoint(233, 227));
        QTest::qWait(300);
        program.click(file);
        QTest::qWait(300);
        program.click(main.geometry.topLeft() + QPoint(233, 106));
        QTRY_VERIFY_WITH_TIMEOUT(program.window(400).id.size() > 0, 10000);
        program.key(program.window(400), QStringLiteral("Return"));
        QFile hidden(home.path() + QStringLiteral("/Desktop/diagnova_log_pc.txt"));
        QVERIFY(hidden.open(QIODevice::ReadOnly));
        const QString hiddenReport = QString::fromUtf8(hidden.readAll());
        QVERIFY(hiddenReport.contains(QLatin1String("Serial number: [serial 1]")));
        QVERIFY(!hiddenReport.contains(demoSerial));
        QVERIFY(!hiddenReport.contains(home.path()));

        // Trapped no more by a phone that hangs: unplugged during the read, the refresh ends
        // at once (the transfer would wait a minute).
        QVERIFY(writeFaults(faults, "CONAReadFile = stall 60000\n"));
        program.key(main, QStringLiteral("F5"));
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 10000);
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QTest::qWait(800);
        QVERIFY(program.hasWindow(messageWidth));
        QVERIFY(phones.unplug(QStringLiteral("ada-t900")));
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 5000);
        // Back again (its selection asks for a refresh, which waits), the phone hangs once
        // more: closing the window asks, stops the refresh and ends the program.
        QVERIFY(phones.plugCopy(QStringLiteral("ada-t900"), demoPhone()));
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 10000);
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QTest::qWait(800);
        QVERIFY(program.hasWindow(messageWidth));
        program.click(main.geometry.topRight() + QPoint(-21, 18));
        // The question stands over the window, the progress beside it.
        QTRY_VERIFY_WITH_TIMEOUT(program.windows().size() >= 3, 5000);
        QTest::qWait(300);
        program.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QCOMPARE(program.waitForExit(10000), 0);

        // The same logs written here: the program exported what it gathered and showed. The
        // PC log names the display and the folders the program had.
        QVERIFY(writeFaults(faults, QByteArray()));
        environment.set("DISPLAY", display.name().toLocal8Bit());
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
        QTemporaryDir scratch;
        const QString expected = withoutTime(reportWrittenHere(scratch.path()));
        QCOMPARE(withoutTime(exported), expected);
    }

    void wizardAndWindowByKeyboardOnAScaledScreen()
    {
        // At twice the size on a 1280x1024 screen: the wizard from start to end by keys, and
        // a main window that fits the screen with its buttons.
        CVirtualDisplay display;
        QVERIFY(display.isValid());
        CSimulatedPhones phones;
        QVERIFY(phones.plugCopy(QStringLiteral("ada-t900"), demoPhone()));
        QTemporaryDir home;
        QTemporaryDir appData;
        CScopedEnvironment environment;
        environment.set("DIAGNOVA_COMMON_APPDATA", appData.path().toLocal8Bit());
        CProgramRun program(display, home.path(), {QStringLiteral("QT_SCALE_FACTOR=2")});
        program.start({QStringLiteral("-firsttimerun")});
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(2 * wizardWidth), 15000);
        const Window wizard = program.window(2 * wizardWidth);
        QVERIFY(QRect(0, 0, 1280, 1024).contains(wizard.geometry));
        // Welcome, the phone (found by itself), the installation, ready: Return goes on.
        program.key(wizard, QStringLiteral("Return"));
        QTest::qWait(1200);
        program.key(wizard, QStringLiteral("Return"));
        QTest::qWait(1500);
        program.key(wizard, QStringLiteral("Return"));
        QTest::qWait(300);
        program.key(wizard, QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(2 * wizardWidth), 10000);
        QVERIFY(QFile::exists(phones.filePath(QStringLiteral("ada-t900"),
                                              QStringLiteral("C:\\Data\\Installs\\Diagnova.sis"))));

        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(2 * messageWidth), 20000);
        const Window main = program.window(2 * mainWindowMinWidth / 2, true);
        QVERIFY2(QRect(0, 0, 1280, 1024).contains(main.geometry),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(main.geometry.x())
                                .arg(main.geometry.y())
                                .arg(main.geometry.width())
                                .arg(main.geometry.height())));
        program.key(program.window(2 * messageWidth), QStringLiteral("Escape"));
        QTRY_VERIFY(!program.hasWindow(2 * messageWidth));
        // Its close button is on the screen.
        program.click(main.geometry.topRight() + QPoint(-42, 36));
        QCOMPARE(program.waitForExit(10000), 0);
    }

    /** The program on the phone library with fake Android phones behind Debian's adb server
     *  (the test's fixture): the companion's log of one phone, a second phone plugged in its
     *  place with a log written from its answers, the application installed on it, and a
     *  phone that waits for the user's consent, whose log says what to do. */
    void androidPhonesRefreshExportAndInstall()
    {
        CFakeAdb fake;
        QVERIFY2(fake.isValid(), "no fake phones: run through CTest (diagnova_use_fake_adb)");
        for (const QString& phone : {QStringLiteral("galaxy"), QStringLiteral("locked"),
                                     QStringLiteral("stuck")})
            QVERIFY(fake.unplug(phone));
        CVirtualDisplay display;
        QVERIFY(display.isValid());
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
        QTemporaryDir appData;
        CScopedEnvironment environment;
        environment.set("DIAGNOVA_COMMON_APPDATA", appData.path().toLocal8Bit());
        environment.set("ANDROID_ADB_SERVER_PORT", QByteArray::number(fake.serverPort()));
        environment.set("DIAGNOVA_ADB", QByteArray());
        environment.set("USBMUXD_SOCKET_ADDRESS",
                        "UNIX:" + QFile::encodeName(home.filePath(QStringLiteral("no-usbmuxd"))));
        CProgramRun program(display, home.path());
        program.start({QStringLiteral("--middleware"), QStringLiteral("phones")});

        // The sole phone is selected; the prompt, then its companion log.
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 20000);
        const Window main = program.window(mainWindowMinWidth, true);
        QVERIFY(!main.id.isEmpty());
        const auto refreshAfterPrompt = [&] {
            program.key(program.window(messageWidth), QStringLiteral("Return"));
            QTest::qWait(300);
            QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 20000);
        };
        refreshAfterPrompt();
        const QPoint file = main.geometry.topLeft() + QPoint(193, 18);
        const auto exported = [&](const QString& serial) -> QString {
            program.click(file);
            QTest::qWait(300);
            program.click(main.geometry.topLeft() + QPoint(233, 106));
            if (!QTest::qWaitFor([&] { return program.window(400).id.size() > 0; }, 10000))
                return QString();
            program.key(program.window(400), QStringLiteral("Return"));
            QTest::qWait(300);
            QFile report(home.path() + QStringLiteral("/Desktop/diagnova_log_pc_") + serial +
                         QStringLiteral(".txt"));
            return report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll())
                                                    : QString();
        };
        QString report = exported(QStringLiteral("28131FDH2000KX"));
        QVERIFY2(report.contains(QLatin1String("Android 14 (UQ1A.240205.002)")), qPrintable(report));
        QVERIFY(report.contains(QLatin1String("Diagnova: 1.0.0")));

        // The phone goes, another comes: it is selected by itself, and its log is the
        // library's, from getprop, dumpsys battery and df.
        QVERIFY(fake.unplug(QStringLiteral("pixel")));
        QVERIFY(fake.plug(QStringLiteral("galaxy")));
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 20000);
        refreshAfterPrompt();
        report = exported(QStringLiteral("R5CW31ABCDE"));
        for (const char* part : {"The phone's own answers; no Diagnova application log on it",
                                 "Model: SM-S911B", "Charge: 100 %", "Health: Good",
                                 "Internal storage free: 141.2 GB of 241.9 GB"})
            QVERIFY2(report.contains(QLatin1String(part)), part);

        // File > Reinstall Diagnova application: pushed and handed to the package manager.
        program.click(file);
        QTest::qWait(300);
        program.click(main.geometry.topLeft() + QPoint(237, 87));
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(fake.phoneFolder(QStringLiteral("galaxy")) +
                          QStringLiteral("/installed/Diagnova.sis")),
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 10000);
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 10000);

        // A phone that waits for the user to allow USB debugging: listed, and its log says so.
        QVERIFY(fake.unplug(QStringLiteral("galaxy")));
        QVERIFY(fake.runAdb({QStringLiteral("connect"), fake.serial(QStringLiteral("locked"))}));
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 20000);
        refreshAfterPrompt();
        report = exported(fake.serial(QStringLiteral("locked")).replace(u':', u'_'));
        QVERIFY2(report.contains(
                     QLatin1String("Status: Unlock the phone and tap Allow to allow USB debugging")),
                 qPrintable(report));

        // File > Exit, by its key.
        program.key(main, QStringLiteral("ctrl+q"));
        QCOMPARE(program.waitForExit(), 0);
    }

    void fakeIPhonePlugUnplugRefreshExportInstall()
    {
        CVirtualDisplay display;
        QVERIFY(display.isValid());
        // The phone library and its fake usbmuxd, named to the program by the environment
        // the program inherits.
        CPhoneRig iPhones(CPhoneRig::FakeIPhones);
        QVERIFY(iPhones.isValid());
        QVERIFY(iPhones.plug(QStringLiteral("A1"), {QStringLiteral("usb, 1001")}));
        QVERIFY(iPhones.writeFile(
            QStringLiteral("A1"), QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_A1.xml"),
            "<?xml version=\"1.0\"?><diagnovalog><origin id=\"Diagnova\"><logsection "
            "name=\"Phone\"><logitem name=\"Battery\">Full from the companion</logitem>"
            "</logsection></origin></diagnovalog>"));
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
        CScopedEnvironment environment;
        environment.set("HOME", home.path().toLocal8Bit());
        CProgramRun program(display, home.path());
        program.start({QStringLiteral("--middleware"), QStringLiteral("phones")});

        // The iPhone is the only phone: selected, prompted for, refreshed.
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 20000);
        const Window main = program.window(mainWindowMinWidth, true);
        QVERIFY(!main.id.isEmpty());
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 20000);

        // A second iPhone plugged and unplugged: one more entry in File > Select device, and
        // back, without a prompt.
        const int oneConnection = 22;
        const int before = program.deviceMenuHeight(main);
        QVERIFY(iPhones.plug(QStringLiteral("B2"), {QStringLiteral("usb, 1002")}));
        QTRY_VERIFY_WITH_TIMEOUT(program.deviceMenuHeight(main) >= before + oneConnection - 2,
                                 10000);
        QVERIFY(!program.hasWindow(messageWidth));
        QVERIFY(iPhones.unplug(QStringLiteral("B2")));
        QTRY_COMPARE_WITH_TIMEOUT(program.deviceMenuHeight(main), before, 10000);

        // File > Export: the companion's log, read through house_arrest and AFC.
        const QPoint file = main.geometry.topLeft() + QPoint(193, 18);
        program.click(file);
        QTest::qWait(300);
        program.click(main.geometry.topLeft() + QPoint(233, 106));
        QTRY_VERIFY_WITH_TIMEOUT(program.window(400).id.size() > 0, 10000);
        program.key(program.window(400), QStringLiteral("Return"));
        QFile report(home.path() + QStringLiteral("/Desktop/diagnova_log_pc_A1.txt"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(report.readAll())
                    .contains(QLatin1String("Battery: Full from the companion")));

        // File > Reinstall: the package goes to the phone through AFC and installation_proxy.
        program.click(file);
        QTest::qWait(300);
        program.click(main.geometry.topLeft() + QPoint(233, 86));
        QTRY_VERIFY_WITH_TIMEOUT(
            !iPhones.installedPackage(QStringLiteral("A1"), QStringLiteral("Diagnova.sis"))
                 .isNull(),
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(program.hasWindow(messageWidth), 10000);
        QTest::qWait(500);
        program.key(program.window(messageWidth), QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!program.hasWindow(messageWidth), 10000);

        // The phone goes: the device list empties.
        QVERIFY(iPhones.unplug(QStringLiteral("A1")));
        QTRY_VERIFY_WITH_TIMEOUT(program.deviceMenuHeight(main) < before, 10000);

        // File > Exit, by its key.
        program.key(main, QStringLiteral("ctrl+q"));
        QCOMPARE(program.waitForExit(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
