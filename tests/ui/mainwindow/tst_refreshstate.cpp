/*
 * Checks the main window's decisions by direct calls, with no window and no device: how a serial
 * becomes a report name, and how CRefreshState answers selections, prompts and refreshes. Each
 * table-driven test is a pair of slots, where the _data slot declares typed columns and rows and
 * the slot of the same name runs once per row. The refresh tests replay an earlier event on a
 * phone log and a state, set the log's validity, then make the call under test. The program starts
 * without a GUI application, so a case that created a widget would abort the run.
 */
#include "log/clogcontent.h"
#include "log/export/creportformat.h"
#include "log/export/reportformats.h"
#include "ui/mainwindow/crefreshstate.h"
#include "ui/mainwindow/exportfilename.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

/** The main window's rules that need no window: the export file name and what a selection,
 *  a cancelled prompt and an ended refresh do to the phone log. */
class TestRefreshState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileName_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        // A null serial gives the bare name, without a trailing underscore.
        QTest::newRow("no serial") << QString() << "diagnova_log_pc.txt";
        QTest::newRow("serial") << "356938035643809"
                                << "diagnova_log_pc_356938035643809.txt";
        // A serial that could choose another folder is left out, never rewritten.
        QTest::newRow("separator") << "../../etc/x"
                                   << "diagnova_log_pc.txt";
        // The literal holds three characters, a, backslash and b. A backslash is an ordinary file
        // name character on Linux, so the rule has to cover it on its own.
        QTest::newRow("backslash") << "a\\b"
                                   << "diagnova_log_pc.txt";
        // On Windows a name starting with C: would select a drive.
        QTest::newRow("colon") << "C:x"
                               << "diagnova_log_pc.txt";
        QTest::newRow("control") << QStringLiteral("12\n3") << "diagnova_log_pc.txt";
        // 300 digits are more than the 255 bytes that common file systems allow for one name, so
        // creating such a file would fail.
        QTest::newRow("too long") << QString(300, QLatin1Char('7')) << "diagnova_log_pc.txt";
    }
    void fileName()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QCOMPARE(ExportFileName::forSerial(serial), name);
    }

    void fileNameInAFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("inFormat");
        QTest::newRow("json") << "diagnova_log_pc_356938035643809.txt"
                              << "json"
                              << "diagnova_log_pc_356938035643809.json";
        QTest::newRow("json without serial") << "diagnova_log_pc.txt"
                                             << "json"
                                             << "diagnova_log_pc.json";
        QTest::newRow("text stays") << "diagnova_log_pc.txt"
                                    << "text"
                                    << "diagnova_log_pc.txt";
        // Just the final ending is exchanged. Cutting at the first dot would turn this name into
        // diagnova_log_pc_a.json and lose part of the serial.
        QTest::newRow("a serial with a dot keeps it") << "diagnova_log_pc_a.b.txt"
                                                      << "json"
                                                      << "diagnova_log_pc_a.b.json";
        // An empty name has to stay empty, otherwise ".json" would look like a usable file name.
        QTest::newRow("no name before the first selection") << ""
                                                            << "json"
                                                            << "";
    }
    void fileNameInAFormat()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, inFormat);
        const CReportFormat* chosen = ReportFormats::find(format);
        // QVERIFY leaves the slot on failure, so an unknown format id is never dereferenced below.
        QVERIFY(chosen);
        QCOMPARE(ExportFileName::inFormat(name, *chosen), inFormat);
    }

    void exportDirectoryIsTheDesktopOrHome()
    {
        QTemporaryDir home;
        // The fresh home has no Desktop yet, so the answer is home itself. This check must run
        // before mkdir, which changes the answer for the same home.
        QCOMPARE(ExportFileName::exportDirectory(QDir(home.path())).absolutePath(),
                 QDir(home.path()).absolutePath());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
        QCOMPARE(ExportFileName::exportDirectory(QDir(home.path())).absolutePath(),
                 QDir(home.path()).absoluteFilePath(QStringLiteral("Desktop")));
    }

    void nameIsEmptyBeforeTheFirstSelection()
    {
        CRefreshState state;
        QVERIFY(state.exportFileName().isEmpty());
    }

    // Each row: an earlier selection (or none), the phone log's validity, then the selection
    // under test and what must follow.
    void selection_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("logValid");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("notConnected");
        QTest::addColumn<bool>("refresh");

        // The force outweighs the missing device: a refresh is asked for although the phone log is
        // marked as not connected.
        QTest::newRow("first, no device, forced") << QString() << true << false << QString()
                                                  << "diagnova_log_pc.txt" << false << true << true;
        QTest::newRow("no device, not forced") << QString() << false << false << QString()
                                               << "diagnova_log_pc.txt" << false << true << false;
        // With a valid log, a missing device neither shows the not connected status nor starts a
        // refresh, so what was read stays on view.
        QTest::newRow("no device keeps a valid log")
            << QString() << false << true << QString() << "diagnova_log_pc.txt" << false << false
            << false;
        QTest::newRow("a device") << QString() << false << false << "111"
                                  << "diagnova_log_pc_111.txt" << false << false << true;
        // The log is already current for 111, yet selecting the device still asks for a refresh.
        QTest::newRow("the same device again")
            << "111" << false << true << "111"
            << "diagnova_log_pc_111.txt" << true << false << true;
        // The valid log belongs to 111, so it stops being current once 222 is selected, while the
        // export name follows the new serial at once.
        QTest::newRow("another device") << "111" << false << true << "222"
                                        << "diagnova_log_pc_222.txt" << false << false << true;
        // The serial of the phone that went stays in the name and keeps its log current.
        QTest::newRow("unplugged") << "111" << false << true << QString()
                                   << "diagnova_log_pc_111.txt" << true << false << false;
    }
    void selection()
    {
        QFETCH(QString, earlier);
        QFETCH(bool, forced);
        QFETCH(bool, logValid);
        QFETCH(QString, serial);
        CLogContent log(true, QStringLiteral("Mobile device log"));
        CRefreshState state;
        if (!earlier.isEmpty())
            state.deviceSelected(true, earlier, &log);
        // The force is set after the earlier selection because a selection uses it up, as the
        // isRefreshForced() check below shows.
        if (forced)
            state.forceRefresh();
        // Validity is set last, since the earlier selection was handed this log and may have
        // changed it.
        log.setValid(logValid);

        const CRefreshState::SelectionOutcome outcome =
            state.deviceSelected(!serial.isEmpty(), serial, &log);
        // QTEST compares with the named column of the current row, so the expected values need no
        // QFETCH.
        QTEST(state.exportFileName(), "name");
        QTEST(state.isMobileLogCurrent(), "current");
        QTEST(outcome.showNotConnected, "notConnected");
        QTEST(outcome.refresh, "refresh");
        // Installing depends on a device being there and on nothing else, so it holds in each row
        // whatever the refresh outcome.
        QCOMPARE(outcome.installEnabled, !serial.isEmpty());
        QCOMPARE(state.isRefreshForced(), false);
        if (outcome.showNotConnected)
            QCOMPARE(log.statusTitle(), QStringLiteral("Mobile device not connected"));
    }

    void cancelledPrompt_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("keepsLog");
        QTest::newRow("same device") << "111" << true;
        QTest::newRow("another device") << "222" << false;
    }
    void cancelledPrompt()
    {
        QFETCH(QString, second);
        QFETCH(bool, keepsLog);
        CLogContent log(true, QStringLiteral("Mobile device log"));
        CRefreshState state;
        state.deviceSelected(true, QStringLiteral("111"), &log);
        log.setValid(true);
        // From here the state is that of a finished refresh: the log is valid and belongs to 111.
        state.refreshEnded(&log);

        state.deviceSelected(true, second, &log);
        // Cancelling for 111 leaves its log valid. Cancelling for 222 must invalidate the log, or
        // the data of 111 would stand under the name of 222.
        state.promptCancelled(&log);
        QCOMPARE(log.isValid(), keepsLog);
        if (!keepsLog)
            QCOMPARE(log.statusTitle(), QStringLiteral("Log retrieval aborted"));
    }

    void forcedRefreshIsUsedOnce()
    {
        CRefreshState state;
        state.forceRefresh();
        // The first call returns true because of the force and clears it, so the second returns
        // false. The third returns true from its argument alone, without a force.
        QVERIFY(state.takeRefresh(false));
        QVERIFY(!state.takeRefresh(false));
        QVERIFY(state.takeRefresh(true));
    }
};

QTEST_GUILESS_MAIN(TestRefreshState)
#include "tst_refreshstate.moc"
