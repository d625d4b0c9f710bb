/*
 * Checks what the user meets first when the program starts: the application's style sheet, the
 * shaped splash screen and the window icon, and then the executable itself run as a child process.
 * The first slots call the start-up functions directly and look at the widgets and pixmaps they
 * yield, so they need the GUI application that QTEST_MAIN creates. The last slot sees the program
 * only from outside, through its process state. No slot leaves state for another, so their order
 * does not matter.
 */
#include "app/shell/startupframe.h"
#include "base/gui/appstylesheet.h"

#include <QApplication>
#include <QBitmap>
#include <QProcess>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTest>

class TestStartupFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void styleSheetText()
    {
        const QString sheet = applicationStyleSheet();
        // The exact length pins the whole text: an edit anywhere that adds or drops a character
        // fails here, even where the fragments below still match.
        QCOMPARE(sheet.size(), 1039);
        QVERIFY(!sheet.contains(QLatin1Char('\n')));
        QVERIFY(
            sheet.startsWith(QLatin1String("* { font-size: 12px; color: white }*#twinWinTitle")));
        QVERIFY(sheet.contains(QLatin1String("*#textDisplay { color: black; font-size: 14 px }")));
        QVERIFY(sheet.endsWith(QLatin1String("border: 2px solid white; padding: 10px; }")));
        QVERIFY(
            sheet.contains(QLatin1String("QToolTip { color: black; background: rgb(214,214,211)")));
    }

    void styleSheetParses()
    {
        // A sheet the framework cannot parse is dropped with a warning; fail on any warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QWidget w;
        w.setObjectName(QStringLiteral("logItemName"));
        w.setStyleSheet(applicationStyleSheet());
        // The widget is never shown, so it has to be polished by hand before the sheet reaches its
        // palette. The sheet opens with white for every widget, so black has to come from a more
        // specific rule.
        w.ensurePolished();
        QCOMPARE(w.palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    void splashShowsOnlyTheOpaqueShape()
    {
        const QPixmap picture(QStringLiteral(":/graphics/splash.png"));
        QCOMPARE(picture.size(), QSize(444, 240));
        QSplashScreen splash;
        shapeSplashScreen(splash, picture);

        const QRegion shape = splash.mask();
        QVERIFY(!shape.isEmpty());
        const QImage image = picture.toImage();
        // The corners are outside the shape, the centre inside; the mask follows the alpha.
        for (const QPoint& p : {QPoint(0, 0), QPoint(443, 239), QPoint(0, 239), QPoint(5, 5)}) {
            QCOMPARE(qAlpha(image.pixel(p)), 0);
            QVERIFY2(!shape.contains(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        }
        QVERIFY(shape.contains(QPoint(222, 150)));
        QVERIFY(qAlpha(image.pixel(222, 150)) == 255);
    }

    void missingSplashPictureIsHarmless()
    {
        QSplashScreen splash;
        // A missing resource gives a null pixmap. Showing the splash and running the event loop
        // then lets it paint without a picture.
        shapeSplashScreen(splash, QPixmap(QStringLiteral(":/graphics/no_such_picture.png")));
        QVERIFY(splash.mask().isEmpty());
        splash.show();
        QCoreApplication::processEvents();
    }

    void windowIconHasFourSizes()
    {
        const QIcon icon = applicationWindowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {256, 256}}));
    }

    void programWithoutMiddlewareWaitsOnItsMessage()
    {
        // Without the middleware the program waits on its message and never ends by itself.
        QTemporaryDir config;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DIAGNOVA_REGISTRY_FILE"),
                   config.filePath(QStringLiteral("none.ini")));
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(DIAGNOVA_EXECUTABLE), {});
        QVERIFY(program.waitForStarted());
        QVERIFY(!program.waitForFinished(3000));
        // waitForFinished() also returns false for a process that has already ended, so the state
        // decides.
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished();
    }
};

QTEST_MAIN(TestStartupFrame)
#include "tst_startupframe.moc"
