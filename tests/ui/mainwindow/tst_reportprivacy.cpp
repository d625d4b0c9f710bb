/*
 * Drives the complete main window to check that the personal details setting acts alike on the
 * preview, the text and JSON exports, the file name and the printout. A fixture builds the log
 * graph, window and printer on one connector, with a temporary home whose Desktop receives the
 * exports. Dialogs block the code that opens them, so a test queues its answers first, then
 * triggers the action and finally reads what was recorded or written. The preview's marks and the
 * printout are also tested without the window.
 */
#include "app/shell/clogobjectgraph.h"
#include "app/shell/mainwindowwiring.h"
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
#include "tests/support/log/creportfixture.h"
#include "tests/support/log/jsonreport.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/twin/programfonts.h"
#include "tests/support/ui/cdialoganswerer.h"
#include "ui/dialogs/creportpreviewdialog.h"
#include "ui/mainwindow/cdiagnovamainwin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>

namespace {

// Has to equal the serial of the demo phone plugged in by the fixture, because the tests look for
// it in names and reports.
const QString demoSerial = QStringLiteral("356938035643809");

/** The window on the substitute middleware with the real log graph and a printer, wired as
 *  the start wires it. */
class CPrivacyWindowFixture
{
public:
    // The order matters: the environment is set and the phone plugged in before the client opens,
    // and the connector must exist before the log graph and the window that are built on it.
    explicit CPrivacyWindowFixture(bool plugDemo)
    {
        // Points the home folder at a temporary directory, so exports land on a Desktop below it
        // and not on that of the user running the test.
        m_environment.set("HOME", m_home.path().toLocal8Bit());
        m_environment.set("DIAGNOVA_COMMON_APPDATA", m_appData.path().toLocal8Bit());
        if (plugDemo)
            m_phones.plugCopy(
                QStringLiteral("ada-t900"),
                QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900"));
        m_client.open();
        CSyncoraConnector* connector = m_client.connector();
        m_logs = std::make_unique<CLogObjectGraph>(connector);
        m_window =
            std::make_unique<CDiagnovaMainWin>(QStringLiteral("Trovane Diagnova"), connector);
        // The window, logs and printer are passed as the fixture's own objects, so they have to
        // live as long as the wiring between them is in use.
        wireMainWindow(*m_window, *m_logs, &m_printer, connector);
    }
    ~CPrivacyWindowFixture()
    {
        // A destructor's body runs before the members are destroyed. Without these two resets,
        // close() would run while the window and the logs still exist on the client's connector.
        m_window.reset();
        m_logs.reset();
        m_client.close();
    }

    CDiagnovaMainWin* window() const { return m_window.get(); }
    CLogProcessor* processor() const { return m_logs->processor(); }
    CLogPrinter& printer() { return m_printer; }
    CLogContent* mcContent() const { return m_logs->mcSource()->content(); }
    QString home() const { return m_home.path(); }

    void start()
    {
        m_window->resize(800, 600);
        m_window->show();
        // The force has to stand before the connector refreshes, so that the logs are read even
        // when no phone is found.
        m_window->forceRefreshLogsOnConnection();
        m_client.connector()->refresh();
    }

private:
    CSimulatedPhones m_phones;
    QTemporaryDir m_home;
    QTemporaryDir m_appData;
    // Declared after both temporary directories and therefore destroyed before them, so the
    // variables are let go while the paths they name still exist.
    CScopedEnvironment m_environment;
    CSyncoraClient m_client;
    std::unique_ptr<CLogObjectGraph> m_logs;
    CLogPrinter m_printer;
    std::unique_ptr<CDiagnovaMainWin> m_window;
};

/** What a preview dialog showed before it was answered. */
struct PreviewSeen
{
    QString text;
    QString note;
    // Stays -1 until a preview has been seen, which keeps "no dialog came up" apart from a dialog
    // without marks, where it is 0.
    int marked = -1;
    QStringList markedTexts;
};

/** Answers the next report preview with Export (\a exportIt) or Close, keeping what it showed. */
void answerPreview(PreviewSeen* seen, bool exportIt)
{
    // The timer fires in the event loop that the modal dialog runs, so this must be called before
    // the action that opens the preview. The lambda writes through seen later, hence the caller's
    // object has to outlive the answer.
    QTimer::singleShot(0, [seen, exportIt] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CReportPreviewDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            // Everything is copied out before the dialog is answered, because the code that opened
            // it goes on afterwards and may destroy it.
            seen->text = dialog->textBox()->toPlainText();
            seen->note = dialog->noteLabel()->text();
            seen->marked = dialog->markedCount();
            for (const QTextEdit::ExtraSelection& mark : dialog->textBox()->extraSelections())
                seen->markedTexts.append(mark.cursor.selectedText());
            if (exportIt)
                dialog->accept();
            else
                dialog->reject();
            // One preview is answered per call; leaving here also keeps the timer from being armed
            // again.
            return;
        }
        // No preview is visible yet, so it tries again on the next turn of the event loop. The
        // call only schedules a timer and returns, so the stack does not grow.
        answerPreview(seen, exportIt);
    });
}

// Returns what the tool wrote to standard output. A tool that does not finish within 30 seconds or
// exits with an error gives an empty string, so callers must treat empty text as a failure.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

/** File > Hide personal details in reports and File > Preview report... on the offscreen
 *  platform, against the substitute middleware. */
class TestReportPrivacy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useProgramFonts(); }
    void init()
    {
        // The settings outlive a fixture, so a choice stored by one test would otherwise be the
        // starting state of the next.
        QSettings().remove(QStringLiteral("hidePersonalDetails"));
        QSettings().remove(QStringLiteral("askBeforeRefresh"));
    }

    void theFileMenuHoldsBothEntriesAndRemembersTheChoice()
    {
        {
            // The inner scope destroys this window before the second one is built, so the later
            // window can know the choice only from the stored setting.
            CPrivacyWindowFixture fixture(false);
            CDiagnovaMainWin* window = fixture.window();
            QAction* preview = window->previewAction();
            QAction* hide = window->hidePersonalDetailsAction();
            QCOMPARE(preview->text(), QStringLiteral("Pre&view report..."));
            QCOMPARE(hide->text(), QStringLiteral("&Hide personal details in reports"));
            QVERIFY(hide->isCheckable());
            QVERIFY(!hide->isChecked());
            QVERIFY(!fixture.processor()->hidesPersonalDetails());
            QVERIFY(!fixture.printer().hidesPersonalDetails());

            // Both stand after the print entry, before the refresh question and Exit.
            QMenu* file = window->findChild<QMenuBar*>()->actions().first()->menu();
            QStringList texts;
            for (QAction* action : file->actions())
                texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            // Compares from the print entry to the end of the menu, so an entry added, lost or
            // moved anywhere in that range fails the test.
            QCOMPARE(texts.mid(texts.indexOf(QStringLiteral("&Print information"))),
                     QStringList({QStringLiteral("&Print information"),
                                  QStringLiteral("Pre&view report..."),
                                  QStringLiteral("&Hide personal details in reports"),
                                  QStringLiteral("As&k before each refresh"), QStringLiteral("-"),
                                  QStringLiteral("E&xit")}));

            // Triggering a checkable action toggles it. One trigger has to reach the processor,
            // the printer and the stored setting, or exports and printouts would disagree.
            hide->trigger();
            QVERIFY(hide->isChecked());
            QVERIFY(fixture.processor()->hidesPersonalDetails());
            QVERIFY(fixture.printer().hidesPersonalDetails());
            QCOMPARE(QSettings().value(QStringLiteral("hidePersonalDetails")).toBool(), true);
        }
        CPrivacyWindowFixture later(false);
        QVERIFY(later.window()->hidePersonalDetailsAction()->isChecked());
        QVERIFY(later.processor()->hidesPersonalDetails());
        QVERIFY(later.printer().hidesPersonalDetails());
        later.window()->hidePersonalDetailsAction()->trigger();
        QVERIFY(!later.processor()->hidesPersonalDetails());
        QCOMPARE(QSettings().value(QStringLiteral("hidePersonalDetails")).toBool(), false);
    }

    void thePreviewIsTheExportedFile_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("personal details hidden") << true;
        QTest::newRow("personal details shown") << false;
    }
    void thePreviewIsTheExportedFile()
    {
        QFETCH(bool, hide);
        CPrivacyWindowFixture fixture(true);
        CDiagnovaMainWin* window = fixture.window();
        // The export goes to Desktop only if that folder exists; without it the file would land in
        // home and the path opened below would be missing.
        QVERIFY(QDir(fixture.home()).mkdir(QStringLiteral("Desktop")));
        CDialogAnswerer answerer;
        // Queued ahead of start(), so that a dialog opened during the refresh finds its answer
        // waiting.
        answerer.push(true);
        fixture.start();
        // The phone log and the Export entry become ready while the event loop runs, so each is
        // waited for, up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.mcContent()->isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window->exportAction()->isEnabled(), 10000);
        window->hidePersonalDetailsAction()->setChecked(hide);
        // Hiding has to cover the file name too: diagnova_log_pc.txt when hidden,
        // diagnova_log_pc_356938035643809.txt when shown. The window and the processor must give
        // the same name.
        const QString name = hide ? QStringLiteral("diagnova_log_pc.txt")
                                  : QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt";
        QCOMPARE(window->reportFileName(), name);
        QCOMPARE(fixture.processor()->exportFileName(), name);

        PreviewSeen seen;
        // Two answers are prepared before the trigger: this one accepts the preview, and the one
        // pushed next is for the message that names the exported file.
        answerPreview(&seen, true);
        answerer.push(true);
        window->previewAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        QVERIFY2(answerer.texts().last().contains(QLatin1String("<b>") + name),
                 qPrintable(answerer.texts().last()));

        QFile file(fixture.home() + QStringLiteral("/Desktop/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The report carries its export time. Both sides get the same fixed stamp, so the
        // comparison does not depend on when each text was made.
        const QByteArray exported = withFixedTimeStamp(file.readAll());
        QVERIFY(!exported.isEmpty());
        QCOMPARE(withFixedTimeStamp(seen.text.toUtf8()), exported);

        // The serial and its placeholder exclude each other: exactly one of them appears,
        // depending on the setting.
        QCOMPARE(seen.text.contains(demoSerial), !hide);
        QCOMPARE(seen.text.contains(QLatin1String("[serial 1]")), hide);
        if (hide) {
            QVERIFY(seen.marked > 0);
            QVERIFY(seen.note.contains(QLatin1String("hidden")));
            // Checks both directions: each marked text must be a placeholder of the last report,
            // and the serial's placeholder must be among the marked ones.
            const QStringList placeholders = fixture.processor()->lastReportPlaceholders();
            for (const QString& marked : std::as_const(seen.markedTexts))
                QVERIFY2(placeholders.contains(marked), qPrintable(marked));
            QVERIFY(seen.markedTexts.contains(QStringLiteral("[serial 1]")));
        } else {
            // A value of 0 also proves that a preview was read, since the field starts at -1.
            QCOMPARE(seen.marked, 0);
            QVERIFY(seen.note.contains(QLatin1String("Hide personal details in reports")));
        }

        // Showing them again names the report after the phone again.
        window->hidePersonalDetailsAction()->setChecked(false);
        QCOMPARE(fixture.processor()->exportFileName(),
                 QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt");
    }

    void exportAsJsonWritesWhatExportWrites_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("personal details hidden") << true;
        QTest::newRow("personal details shown") << false;
    }
    void exportAsJsonWritesWhatExportWrites()
    {
        QFETCH(bool, hide);
        CPrivacyWindowFixture fixture(true);
        CDiagnovaMainWin* window = fixture.window();
        QVERIFY(QDir(fixture.home()).mkdir(QStringLiteral("Desktop")));
        CDialogAnswerer answerer;
        answerer.push(true);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.mcContent()->isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window->exportAction()->isEnabled(), 10000);
        window->hidePersonalDetailsAction()->setChecked(hide);

        // The entry stands right below Export and is there whenever Export is.
        QMenu* file = window->findChild<QMenuBar*>()->actions().first()->menu();
        const QList<QAction*> entries = file->actions();
        const qsizetype exportAt = entries.indexOf(window->exportAction());
        // Guards the at() call below, which must not be given an index past the last entry.
        QVERIFY(exportAt >= 0 && exportAt + 1 < entries.size());
        QAction* json = entries.at(exportAt + 1);
        QCOMPARE(json->text(), QStringLiteral("Export as &JSON..."));
        QVERIFY(json->isEnabled());
        // Switches Export off and on by hand to show that the JSON entry follows it and is not
        // merely enabled by the same refresh.
        window->exportAction()->setEnabled(false);
        QVERIFY(!json->isEnabled());
        window->exportAction()->setEnabled(true);
        QVERIFY(json->isEnabled());

        // Each export ends in a message that needs one answer, so one is pushed before each
        // trigger. The wait for done() then covers both.
        answerer.push(true);
        window->exportAction()->trigger();
        answerer.push(true);
        json->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        const QString base = hide ? QStringLiteral("diagnova_log_pc")
                                  : QStringLiteral("diagnova_log_pc_") + demoSerial;
        QVERIFY2(answerer.texts().last().contains(QStringLiteral("<b>") + base +
                                                  QStringLiteral(".json</b> which was placed on "
                                                                 "your desktop.")),
                 qPrintable(answerer.texts().last()));
        QVERIFY(answerer.allTextsFit());

        const QDir desktop(fixture.home() + QStringLiteral("/Desktop"));
        // Sorted by name, .json comes before .txt. Hidden files are listed as well, so a temporary
        // file left behind by an export would fail the comparison.
        QCOMPARE(desktop.entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({base + QStringLiteral(".json"), base + QStringLiteral(".txt")}));
        QFile textFile(desktop.filePath(base + QStringLiteral(".txt")));
        QFile jsonFile(desktop.filePath(base + QStringLiteral(".json")));
        QVERIFY(textFile.open(QIODevice::ReadOnly) && jsonFile.open(QIODevice::ReadOnly));
        const QByteArray jsonReport = jsonFile.readAll();
        const JsonReport::SchemaCheck check = JsonReport::checkAgainstSchema(jsonReport);
        // A missing checker is reported apart from schema errors, so that it is not taken for a
        // fault in the report.
        QVERIFY2(check.available, "python3 with its jsonschema module (Debian: "
                                  "python3-jsonschema) is missing");
        QVERIFY2(check.errors.isEmpty(), qPrintable(check.errors));
        QString error;
        // Rebuilds the text report from the JSON and compares it with the exported text, which
        // proves that both files carry the same content. Only the text file is passed through
        // withFixedTimeStamp, so the rebuilt text has to come with the fixed stamp already.
        const QByteArray asText = JsonReport::asTextReport(jsonReport, &error);
        QVERIFY2(!asText.isEmpty(), qPrintable(error));
        QCOMPARE(asText, withFixedTimeStamp(textFile.readAll()));
        // Searches the raw JSON, so a serial in a field that the rebuilt text does not use would
        // be found too.
        QCOMPARE(jsonReport.contains(demoSerial.toUtf8()), !hide);
        QCOMPARE(jsonReport.contains("[serial 1]"), hide);
    }

    void closingThePreviewExportsNothing()
    {
        CPrivacyWindowFixture fixture(false);
        // With a Desktop in place an export would go there. Without it the file would land in
        // home, and the emptiness check below would prove nothing.
        QVERIFY(QDir(fixture.home()).mkdir(QStringLiteral("Desktop")));
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window()->exportAction()->isEnabled(), 10000);
        PreviewSeen seen;
        answerPreview(&seen, false);
        // Returns only after the preview has been answered, so seen can be read right away.
        fixture.window()->previewReport();
        QVERIFY(seen.text.contains(QLatin1String("PC log")));
        QVERIFY(QDir(fixture.home() + QStringLiteral("/Desktop")).isEmpty());
    }

    void thePreviewMarksThePlaceholders()
    {
        const QString report = QStringLiteral("Serial number: [serial 1]\n"
                                              "Note: [not a placeholder]\n"
                                              "Path: [home]/x and [serial 1] again\n");
        CReportPreviewDialog dialog(
            report, {QStringLiteral("[serial 1]"), QStringLiteral("[home]")}, true, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Two times [serial 1] and once [home] make three. The bracketed text on the second line
        // is not in the list handed over, so brackets alone do not earn a mark.
        QCOMPARE(dialog.markedCount(), 3);
        QCOMPARE(dialog.textBox()->toPlainText(), report);
        QCOMPARE(dialog.okButton()->toolTip(), QStringLiteral("Export"));
        QCOMPARE(dialog.cancelButton()->toolTip(), QStringLiteral("Close"));

        // The marks are painted: the mark colour shows on the first line, not on the second.
        const QImage image = dialog.textBox()->viewport()->grab().toImage();
        // Counts the pixels of the mark colour over the full width of one line. Line numbers start
        // at 0, and cursorRect() is in viewport coordinates, which match the grabbed image.
        auto marksOnLine = [&](int line) {
            const QTextCursor start(dialog.textBox()->document()->findBlockByNumber(line));
            const QRect rect = dialog.textBox()->cursorRect(start);
            int count = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == CReportPreviewDialog::markColour();
            return count;
        };
        // Asks for more than 20 pixels, so that a few stray ones do not pass for a painted mark.
        QVERIFY(marksOnLine(0) > 20);
        QCOMPARE(marksOnLine(1), 0);
        QVERIFY(marksOnLine(2) > 20);
    }

    void thePrintoutHidesTheDetailsToo()
    {
        CReportFixture fixture;
        // Puts the serial into the PC log, so the printout has a detail to hide without any phone.
        fixture.pcLog.content()->addItem({QStringLiteral("Phone")},
                                         new CLogItem(QStringLiteral("Serial number"), demoSerial));
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
        CLogPrinter printer;
        printer.addSource(&fixture.mobileLog);
        printer.addSource(&fixture.pcLog);
        printer.addSource(&fixture.updexLog);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setHidePersonalDetails(true);
        QVERIFY(printer.print());
        // The "-" makes pdftotext write to standard output, which runTool returns.
        const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // Comes before the check that the serial is absent: if the tool failed, the text would be
        // empty and that check would pass without having seen a printout.
        QVERIFY2(text.contains(QLatin1String("[serial 1]")), qPrintable(text));
        QVERIFY(!text.contains(demoSerial));
        // Ordinary content must survive, so hiding replaces the personal details and not whole
        // sections.
        QVERIFY(text.contains(QLatin1String("Service Pack 2")));
    }
};

QTEST_MAIN(TestReportPrivacy)
#include "tst_reportprivacy.moc"
