/*
 * Starts the real program on a virtual display, clicks through its Help menu with xdotool and
 * compares what reaches a substitute xdg-open with the URL of the expected help file. The
 * substitute writes its arguments to opened.txt, whose appearance ends the clicking and whose text
 * is the result. Handler, settings and environment have to be ready before the program starts, as
 * it receives its environment at launch.
 */
#include "tests/support/cvirtualdisplay.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

/** Help > Help topics in the real program: the desktop's handler gets the help file. */
class TestHelpWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpTopicsOpensTheHelpFile_data()
    {
        QTest::addColumn<bool>("withArchive");
        QTest::newRow("the page beside the program") << false;
        QTest::newRow("the archive of the install folder") << true;
    }

    void helpTopicsOpensTheHelpFile()
    {
        QFETCH(bool, withArchive);

        // Display, phones and scratch folder are declared before the program and so destroyed
        // after it. When a check fails and returns early, QProcess's destructor still ends the
        // program while they exist.
        CVirtualDisplay display;
        QVERIFY(display.isValid());
        CSimulatedPhones phones;
        QVERIFY(phones.isValid());
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());

        // A handler of our own, first on the path, that notes what it was given.
        const QString handlers = scratch.filePath(QStringLiteral("handlers"));
        const QString noted = scratch.filePath(QStringLiteral("opened.txt"));
        QVERIFY(QDir().mkpath(handlers));
        QFile handler(handlers + QStringLiteral("/xdg-open"));
        QVERIFY(handler.open(QIODevice::WriteOnly));
        // The script prints one argument per line and overwrites the file on each call. A repeated
        // click therefore leaves a single entry, while a second argument would add a line and fail
        // the comparison.
        handler.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + noted.toLocal8Bit() + "'\n");
        handler.close();
        // The search along PATH passes over a file without the execute bit. The file is closed by
        // now, as Linux refuses to run one that is still open for writing.
        QVERIFY(handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QString expected = QUrl::fromLocalFile(QStringLiteral(DIAGNOVA_HELP_PAGE)).toString();
        const QString config = scratch.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/Trovane")));
        if (withArchive) {
            const QString install = scratch.filePath(QStringLiteral("install"));
            QVERIFY(QDir().mkpath(install));
            // The destructors of archive and settings flush and close both files at the end of
            // this block, so they are complete before the program starts.
            QFile archive(install + QStringLiteral("/help_en.chm"));
            QVERIFY(archive.open(QIODevice::WriteOnly));
            archive.write("ITSF");
            QFile settings(config + QStringLiteral("/Trovane/Trovane Diagnova.conf"));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[General]\ninstallDir=" + install.toUtf8() + "\n");
            expected = QUrl::fromLocalFile(install + QStringLiteral("/help_en.chm")).toString();
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), scratch.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("PATH"), handlers + QLatin1Char(':') + env.value("PATH"));
        // Left in, these would carry the desktop session and library search path of whoever runs
        // the test into the program.
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "LD_LIBRARY_PATH"})
            env.remove(QLatin1String(name));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(DIAGNOVA_EXECUTABLE), {});
        QVERIFY(program.waitForStarted());

        // Runs one xdotool command on the virtual display and returns its output. A tool that
        // can't be started gives empty text, which the window search takes as no window yet and
        // tries again.
        auto xdotool = [&](const QStringList& arguments) {
            QProcess tool;
            QProcessEnvironment toolEnv = QProcessEnvironment::systemEnvironment();
            toolEnv.insert(QStringLiteral("DISPLAY"), display.name());
            tool.setProcessEnvironment(toolEnv);
            tool.start(QStringLiteral("xdotool"), arguments);
            tool.waitForFinished(10000);
            return QString::fromLocal8Bit(tool.readAllStandardOutput());
        };
        // The main window: the widest window of the program's title.
        QRect main;
        static const QRegularExpression shell(
            QStringLiteral("X=(\\d+)\nY=(\\d+)\nWIDTH=(\\d+)\nHEIGHT=(\\d+)"));
        // The lambda runs anew at each poll, for up to 20 seconds. main stays invalid until a
        // window with the right title is at least 600 pixels wide, which keeps smaller windows of
        // that title out.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList ids =
                    xdotool({"search", "--onlyvisible", "--name", "^Trovane Diagnova$"})
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (const QString& id : ids) {
                    const auto m = shell.match(xdotool({"getwindowgeometry", "--shell", id}));
                    const QRect r(m.captured(1).toInt(), m.captured(2).toInt(),
                                  m.captured(3).toInt(), m.captured(4).toInt());
                    if (m.hasMatch() && r.width() >= 600)
                        main = r;
                }
                return main.isValid();
            }(),
            20000);

        // Help, then its first entry; again while the first refresh still holds the window.
        const QPoint help = main.topLeft() + QPoint(267, 18);
        const QPoint topics = main.topLeft() + QPoint(289, 40);
        const auto opened = [&noted] {
            QFile file(noted);
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed()
                                                  : QString();
        };
        for (int attempt = 0; attempt < 10 && !QFile::exists(noted); ++attempt) {
            // Escape closes a menu left open by the attempt before; otherwise the next click on
            // Help could close it instead of opening it.
            xdotool({"key", "Escape"});
            xdotool(
                {"mousemove", QString::number(help.x()), QString::number(help.y()), "click", "1"});
            QTest::qWait(400);
            xdotool({"mousemove", QString::number(topics.x()), QString::number(topics.y()), "click",
                     "1"});
            QTest::qWait(1000);
        }
        // Polls rather than compares once, because the shell creates the file before printf has
        // filled it.
        QTRY_COMPARE_WITH_TIMEOUT(opened(), expected, 5000);
        program.kill();
        // Waits until the process is gone, so that it no longer uses the display and scratch
        // folder when they are destroyed.
        program.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
