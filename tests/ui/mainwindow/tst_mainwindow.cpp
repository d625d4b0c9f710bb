#include "app/shell/clogobjectgraph.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/export/clogprinter.h"
#include "log/processor/clogprocessor.h"
#include "log/sources/mobile/cmclogsource.h"
#include "log/sources/pc/cwindowsenvlogsource.h"
#include "log/sources/updater/cupdexlogsource.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/ui/cdialoganswerer.h"
#include "twin/cconfirmationdialog.h"
#include "twin/cprogressdialog.h"
#include "twin/ctwintoolbox.h"
#include "ui/controls/cdragexportobject.h"
#include "ui/find/cfindbar.h"
#include "ui/mainwindow/cdiagnovamainwin.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemview.h"
#include "ui/views/clogitemviewresizer.h"
#include "ui/views/clogitemviewtable.h"
#include "ui/views/csizebugstackedwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString demoSerial = QStringLiteral("356938035643809");

QString demoPhone()
{
    return QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900");
}

/** The window on the real substitute middleware with the real log graph, wired as the start
 *  wires it. */
class CWindowFixture
{
public:
    explicit CWindowFixture(bool plugDemo)
    {
        m_environment.set("HOME", m_home.path().toLocal8Bit());
        m_environment.set("DIAGNOVA_COMMON_APPDATA", m_appData.path().toLocal8Bit());
        if (plugDemo)
            m_phones.plugCopy(QStringLiteral("ada-t900"), demoPhone());
        m_client.open();
        CSyncoraConnector* connector = m_client.connector();
        m_logs = std::make_unique<CLogObjectGraph>(connector);
        m_window =
            std::make_unique<CDiagnovaMainWin>(QStringLiteral("Trovane Diagnova"), connector);
        m_window->setMcLogContent(m_logs->mcSource()->content());
        m_window->setPcLogContent(m_logs->pcSource()->content());
        m_window->setUpdexLogContent(m_logs->updexSource()->content());
        m_window->setLogProcessor(m_logs->processor());
        QObject::connect(connector, &CSyncoraConnector::beforeDeviceSelection, m_window.get(),
                         &CDiagnovaMainWin::abortRetrievalRequested, Qt::QueuedConnection);
        QObject::connect(connector, &CSyncoraConnector::deviceSelected, m_window.get(),
                         &CDiagnovaMainWin::setSelectedDevice, Qt::QueuedConnection);
        QObject::connect(connector, &CSyncoraConnector::devicesUpdated, m_window.get(),
                         &CDiagnovaMainWin::updateDeviceMenu, Qt::QueuedConnection);
    }
    ~CWindowFixture()
    {
        m_window.reset();
        m_logs.reset();
        m_client.close();
    }

    CDiagnovaMainWin* window() const { return m_window.get(); }
    CLogObjectGraph* logs() const { return m_logs.get(); }
    CSyncoraConnector* connector() const { return m_client.connector(); }
    CLogContent* mcContent() const { return m_logs->mcSource()->content(); }
    QString home() const { return m_home.path(); }
    CSimulatedPhones& phones() { return m_phones; }

    void start()
    {
        m_window->resize(800, 600);
        m_window->show();
        m_window->forceRefreshLogsOnConnection();
        connector()->refresh();
    }

private:
    CSimulatedPhones m_phones;
    QTemporaryDir m_home;
    QTemporaryDir m_appData;
    CScopedEnvironment m_environment;
    CSyncoraClient m_client;
    std::unique_ptr<CLogObjectGraph> m_logs;
    std::unique_ptr<CDiagnovaMainWin> m_window;
};

} // namespace

/** The main window's flows on the offscreen platform, against the substitute middleware. */
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstShowEndsOnThePhoneViewWithBothHandlesPlaced()
    {
        CWindowFixture fixture(false);
        CDiagnovaMainWin* window = fixture.window();
        window->resize(900, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->viewStack()->currentIndex(), 0);
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("Mobile device"));
        for (CLogItemView* view : {window->mcView(), window->pcView()})
            QCOMPARE(view->resizer()->offset(), static_cast<int>(view->width() * 0.33));
        QVERIFY(window->mcView()->width() > 300);
    }

    void viewButtonsShowTheirPage()
    {
        CWindowFixture fixture(false);
        CDiagnovaMainWin* window = fixture.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateUpdexView();
        QCOMPARE(window->viewStack()->currentIndex(), 2);
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("Updex log"));
        window->activatePcView();
        QCOMPARE(window->viewStack()->currentIndex(), 1);
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("PC"));
    }

    void exportBeforeTheFirstSelectionFailsNamingTheDesktop()
    {
        CWindowFixture fixture(false);
        QVERIFY(QDir(fixture.home()).mkdir(QStringLiteral("Desktop")));
        CDialogAnswerer answerer;
        answerer.push(true);
        QVERIFY(fixture.window()->exportFileName().isEmpty());
        fixture.window()->exportLogs();
        QCOMPARE(answerer.texts().size(), 1);
        const QString text = answerer.texts().first();
        QVERIFY2(
            text.startsWith(QLatin1String("The log information could not be saved to the file")),
            qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(
            QDir(fixture.home()).absoluteFilePath(QStringLiteral("Desktop")))));
        QCOMPARE(QDir(fixture.home() + QStringLiteral("/Desktop")).entryList(QDir::Files).size(),
                 0);
    }

    void selectionWithoutDeviceNamesThePcReportAndExportsIntoAHomeWithoutDesktop()
    {
        CWindowFixture fixture(false);
        CDialogAnswerer answerer;
        fixture.start();
        QTRY_COMPARE_WITH_TIMEOUT(fixture.window()->exportFileName(),
                                  QStringLiteral("diagnova_log_pc.txt"), 10000);
        // The forced refresh ran without a prompt and ends with exporting enabled.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window()->dragExportObject()->isDragEnabled(), 10000);
        QCOMPARE(fixture.mcContent()->statusTitle(), QStringLiteral("Mobile device not connected"));
        QVERIFY(!fixture.window()->installAction()->isEnabled());

        answerer.push(true);
        fixture.window()->exportLogs();
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY2(answerer.texts().first().contains(
                     QLatin1String("<b>diagnova_log_pc.txt</b> which was placed on your desktop.")),
                 qPrintable(answerer.texts().first()));
        QVERIFY(QFile::exists(fixture.home() + QStringLiteral("/diagnova_log_pc.txt")));
        QVERIFY(answerer.allTextsFit());
    }

    void cancellingThePromptKeepsOnlyTheSamePhonesLog()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        answerer.push(true);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.mcContent()->isValid(), 10000);
        QCOMPARE(fixture.window()->exportFileName(),
                 QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt");
        QVERIFY(answerer.texts().first().startsWith(
            QLatin1String("To get the most recent status from your mobile device")));
        QVERIFY(fixture.window()->installAction()->isEnabled());

        // The same phone on its other connection: cancelled, its log stays.
        answerer.push(false);
        fixture.connector()->selectConnection(CSyncoraDeviceSelection(demoSerial, 4));
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        QVERIFY(fixture.mcContent()->isValid());

        // Another phone: cancelled, the log on screen is not its log.
        QVERIFY(fixture.phones().plug(
            QStringLiteral("ben"),
            CSimulatedPhones::description(QStringLiteral("222"), {QStringLiteral("usb, 2001")})));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.window()->deviceMenu()->actions().size(), 3, 10000);
        answerer.push(false);
        fixture.connector()->selectDevice(QStringLiteral("222"));
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        QTRY_VERIFY(!fixture.mcContent()->isValid());
        QCOMPARE(fixture.mcContent()->statusTitle(), QStringLiteral("Log retrieval aborted"));
        QCOMPARE(fixture.window()->mcView()->statusTitleLabel()->text(),
                 QStringLiteral("Log retrieval aborted"));
        QCOMPARE(fixture.window()->exportFileName(), QStringLiteral("diagnova_log_pc_222.txt"));
        QVERIFY(answerer.allTextsFit());
    }

    void unpluggingTheSelectedPhoneWithAnAbortedLog()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        answerer.push(false);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        QTRY_VERIFY(fixture.window()->installAction()->isEnabled());
        QCOMPARE(fixture.mcContent()->statusTitle(), QStringLiteral("Log retrieval aborted"));

        // The forced refresh was used up: no prompt, no refresh, just the state.
        QVERIFY(fixture.phones().unplug(QStringLiteral("ada-t900")));
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.window()->installAction()->isEnabled(), 10000);
        QCOMPARE(fixture.window()->mcView()->statusTitleLabel()->text(),
                 QStringLiteral("Mobile device not connected"));
        QCOMPARE(answerer.texts().size(), 1);
        // The phone that went still names the report.
        QCOMPARE(fixture.window()->exportFileName(),
                 QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt");
    }

    void ctrlFFindsInTheViewShownAndCtrlCCopiesWhatItFound()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        answerer.push(true);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.mcContent()->isValid(), 10000);
        CDiagnovaMainWin* window = fixture.window();
        QTRY_VERIFY_WITH_TIMEOUT(window->dragExportObject()->isDragEnabled(), 10000);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        CFindBar* bar = window->findBar();
        QVERIFY(bar->isHidden());
        // The bar stands in the strip below the views, left of its buttons.
        QCOMPARE(bar->parentWidget(), window->exportButton()->parentWidget());
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->field());
        QVERIFY(bar->geometry().right() < window->exportButton()->geometry().left());
        QCOMPARE(bar->target(), static_cast<CFindable*>(window->mcView()));

        // The phone's applications are on its third page, which opens.
        CLogItemView* view = window->mcView();
        QCOMPARE(view->toolBox()->currentIndex(), 0);
        QTest::keyClicks(bar->field(), QStringLiteral("maps"));
        QCOMPARE(view->toolBox()->currentIndex(), 2);
        QCOMPARE(view->markedPage(), 2);
        QCOMPARE(view->table()->rowName(view->markedRow()), QStringLiteral("Maps"));
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(bar->statusLabel()->text(), QStringLiteral("Continued from the start"));
        QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(bar->statusLabel()->text(), QStringLiteral("Continued from the end"));

        // Escape hands the keys back to the view: Ctrl+C copies the row found.
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        // The view hands its focus on to its rows.
        QCOMPARE(QApplication::focusWidget(), view->table());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Maps: 2.4"));

        // Another view is searched from its start; F3 opens the bar again.
        window->activateUpdexView();
        QCOMPARE(bar->target(), static_cast<CFindable*>(window->updexView()));
        QTest::keyClick(window, Qt::Key_F3);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->statusLabel()->text(), QStringLiteral("No match"));
        window->activatePcView();
        QCOMPARE(bar->target(), static_cast<CFindable*>(window->pcView()));
        QCOMPARE(bar->statusLabel()->text(), QString());
    }

    void cancellingTheProgressMarksTheLogsCutOff()
    {
        CWindowFixture fixture(false);
        CDialogAnswerer answerer;
        fixture.start();
        // The forced refresh without a phone: its progress is cancelled while the updater
        // pauses. The refresh runs in a nested loop, so the cancel comes from a timer.
        bool cancelled = false;
        QTimer canceller;
        QElapsedTimer shownFor;
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            auto* progress = fixture.window()->findChild<CProgressDialog*>();
            if (!progress || !progress->isVisible() || cancelled)
                return;
            if (!shownFor.isValid())
                shownFor.start();
            else if (shownFor.elapsed() > 300 && progress->cancelButton()) {
                progress->cancelButton()->click();
                cancelled = true;
            }
        });
        canceller.start(20);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.window()->findChild<CProgressDialog*>(), 10000);
        canceller.stop();
        QCOMPARE(fixture.window()->updexView()->statusTitleLabel()->text(),
                 QStringLiteral("Log retrieval aborted"));

        // Once the cut-off source has let go (the updater's pause ends), a refresh runs again.
        QTest::qWait(1500);
        fixture.window()->refreshLogs();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.window()->findChild<CProgressDialog*>(), 10000);
        QCOMPARE(fixture.window()->updexView()->statusTitleLabel()->text(),
                 QStringLiteral("Updex log not present"));
        QVERIFY(answerer.texts().isEmpty());
    }

    void printingShowsProgressAndCancels()
    {
        CWindowFixture fixture(false);
        CDialogAnswerer answerer;
        CDiagnovaMainWin* window = fixture.window();
        // A large phone log, whose printing takes a while.
        CLogContent* mc = fixture.mcContent();
        mc->clear();
        for (int i = 0; i < 20000; ++i)
            mc->addItem({QStringLiteral("Block %1").arg(i / 500)},
                        new CLogItem(QStringLiteral("Item %1").arg(i), QStringLiteral("value")));
        mc->setValid(true);
        CLogPrinter printer;
        printer.addSource(fixture.logs()->mcSource());
        printer.addSource(fixture.logs()->pcSource());
        printer.addSource(fixture.logs()->updexSource());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logs.pdf"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("older printout") > 0);
        old.close();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        window->setLogPrinter(&printer);
        window->resize(800, 600);
        window->show();

        // The print dialog is accepted as it is; once the bar has moved, a refresh is asked for
        // (as a phone plugged in meanwhile would), then Cancel is clicked.
        QList<int> values;
        bool refreshAsked = false;
        bool cancelled = false;
        bool logKeptWhilePrinting = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                dialog->accept();
                return;
            }
            auto* progress = window->findChild<CProgressDialog*>();
            if (!progress || !progress->isVisible() || cancelled)
                return;
            values << progress->progressBar()->value();
            if (progress->progressBar()->value() > 0 && !refreshAsked) {
                refreshAsked = true;
                window->refreshLogs();
                // Had the refresh run now, the phone log being printed would be gone.
                logKeptWhilePrinting = fixture.mcContent()->isValid() &&
                                       fixture.mcContent()->rootItem()->childCount() == 40;
            } else if (refreshAsked && progress->cancelButton()) {
                progress->cancelButton()->click();
                cancelled = true;
            }
        });
        driver.start(10);
        window->printLogs();
        driver.stop();

        QVERIFY(cancelled);
        QVERIFY(logKeptWhilePrinting);
        QVERIFY(!values.isEmpty());
        QVERIFY(values.last() < 100);
        // The older printout stands as it was, and nothing else was left beside it.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older printout"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("logs.pdf")});
        QVERIFY(answerer.texts().isEmpty());
        // The refresh asked for during the job runs after it: the phone log is read again.
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<CProgressDialog*>(), 10000);
        QCOMPARE(fixture.mcContent()->statusTitle(), QStringLiteral("Mobile device not connected"));
        QVERIFY(!fixture.mcContent()->isValid());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
