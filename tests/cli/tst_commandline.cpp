/*
 * Feeds argument lists to CCommandLine and checks the action, values and error text it derives
 * from them, then checks the help text, exit statuses, version text and terminal progress line.
 * Most checks are table driven: a slot ending in _data fills the rows, and the slot of the same
 * name runs once per row with those values. The parser gets a plain QStringList whose first entry
 * is the program name, and no report is written. Each row builds a fresh CCommandLine, so rows do
 * not influence one another.
 */
#include "app/shell/ccommandline.h"
#include "app/shell/cterminalprogress.h"
#include "log/export/creportformat.h"

#include <QTest>

Q_DECLARE_METATYPE(CCommandLine::Action)

/** The command line as the program reads it, before any application object exists. */
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty file or serial in a row means that the value is not compared, not that it has to be
    // empty. Some Fail rows do name a value, which shows that what was read before the mistake
    // stays available.
    void actions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CCommandLine::Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("switchGiven");

        using A = CCommandLine::Action;
        const QString none;
        QTest::newRow("nothing") << QStringList() << A::RunWindow << none << none << false;
        QTest::newRow("switch first")
            << QStringList{"-firsttimerun"} << A::RunWindow << none << none << true;
        // The switch counts only as the first argument: here it stands third and switchGiven is
        // false, while "report after the switch" has it first and gets true.
        QTest::newRow("switch later is ignored")
            << QStringList{"-platform", "offscreen", "-firsttimerun"} << A::RunWindow << none
            << none << false;
        QTest::newRow("switch in other letters is ignored")
            << QStringList{"-FirstTimeRun"} << A::RunWindow << none << none << false;
        QTest::newRow("window system options")
            << QStringList{"-platform", "xcb", "-style", "fusion", "-reverse"} << A::RunWindow
            << none << none << false;
        QTest::newRow("report") << QStringList{"--report", "out.txt"} << A::WriteReport << "out.txt"
                                << none << false;
        QTest::newRow("report with equals") << QStringList{"--report=dir/out.txt"} << A::WriteReport
                                            << "dir/out.txt" << none << false;
        // The file name holds a space but is a single argument, so it has to come back whole. The
        // serial stands before --report here, which shows that the order of the options is free.
        QTest::newRow("report of a phone")
            << QStringList{"--device", "356938035643809", "--report", "a b.txt"} << A::WriteReport
            << "a b.txt"
            << "356938035643809" << false;
        QTest::newRow("report after the switch") << QStringList{"-firsttimerun", "--report", "x"}
                                                 << A::WriteReport << "x" << none << true;
        QTest::newRow("help") << QStringList{"--help"} << A::ShowHelp << none << none << false;
        QTest::newRow("short help") << QStringList{"-h"} << A::ShowHelp << none << none << false;
        QTest::newRow("help beats mistakes")
            << QStringList{"--bogus", "--help"} << A::ShowHelp << none << none << false;
        QTest::newRow("version") << QStringList{"--version"} << A::ShowVersion << none << none
                                 << false;
        QTest::newRow("short version")
            << QStringList{"-v"} << A::ShowVersion << none << none << false;
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << A::Fail << none << none << false;
        QTest::newRow("unknown single-dash word")
            << QStringList{"-repotr", "x"} << A::Fail << none << none << false;
        QTest::newRow("positional")
            << QStringList{"report.txt"} << A::Fail << none << none << false;
        QTest::newRow("report without file")
            << QStringList{"--report"} << A::Fail << none << none << false;
        QTest::newRow("report with empty file")
            << QStringList{"--report="} << A::Fail << none << none << false;
        // The second --report makes the command line fail, yet the file read is "b": the later
        // value replaces the earlier one.
        QTest::newRow("two files")
            << QStringList{"--report", "a", "--report", "b"} << A::Fail << "b" << none << false;
        QTest::newRow("device without report")
            << QStringList{"--device", "123"} << A::Fail << none << "123" << false;
        QTest::newRow("device without serial")
            << QStringList{"--report", "a", "--device"} << A::Fail << "a" << none << false;
        QTest::newRow("extra argument to the report")
            << QStringList{"--report", "a", "b"} << A::Fail << "a" << none << false;
    }

    void actions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CCommandLine::Action, action);
        QFETCH(QString, file);
        QFETCH(QString, serial);
        QFETCH(bool, switchGiven);

        // The rows leave out the program name, which stands first in a real argument list. Without
        // it the parser would take the first option of a row for the name.
        arguments.prepend(QStringLiteral("diagnova"));
        const CCommandLine commandLine(arguments);
        QCOMPARE(commandLine.action(), action);
        // RunWindow is the one action that needs a window; help, version, report and failure all
        // have to be settled without it.
        QCOMPARE(commandLine.runsWithoutWindow(), action != CCommandLine::Action::RunWindow);
        QCOMPARE(commandLine.hasFirstTimeRunSwitch(), switchGiven);
        if (action == CCommandLine::Action::Fail) {
            QVERIFY(!commandLine.errorText().isEmpty());
            // The message has to stay on one line, since it is shown as a single line on the
            // terminal.
            QVERIFY(!commandLine.errorText().contains(QLatin1Char('\n')));
        } else if (action != CCommandLine::Action::ShowHelp) {
            // ShowHelp is left out because "--bogus --help" asks for help after a mistake, and the
            // test does not lay down whether the error text is kept then.
            QCOMPARE(commandLine.errorText(), QString());
        }
        if (!file.isEmpty())
            QCOMPARE(commandLine.reportFile(), file);
        if (!serial.isEmpty())
            QCOMPARE(commandLine.deviceSerial(), serial);
    }

    void hidePersonal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CCommandLine::Action>("action");
        QTest::addColumn<bool>("hide");

        using A = CCommandLine::Action;
        QTest::newRow("report, hidden")
            << QStringList{"--report", "x", "--hide-personal"} << A::WriteReport << true;
        QTest::newRow("hidden before the report")
            << QStringList{"--hide-personal", "--device", "1", "--report", "x"} << A::WriteReport
            << true;
        QTest::newRow("report, shown") << QStringList{"--report", "x"} << A::WriteReport << false;
        // The hide column matters only in rows that expect WriteReport. For a Fail row the test
        // checks just that there is an error text.
        QTest::newRow("hidden without report") << QStringList{"--hide-personal"} << A::Fail << true;
        QTest::newRow("hidden with a value")
            << QStringList{"--report", "x", "--hide-personal=yes"} << A::Fail << false;
    }

    void hidePersonal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CCommandLine::Action, action);
        QFETCH(bool, hide);

        arguments.prepend(QStringLiteral("diagnova"));
        const CCommandLine commandLine(arguments);
        QCOMPARE(commandLine.action(), action);
        if (action == CCommandLine::Action::WriteReport)
            QCOMPARE(commandLine.hidesPersonalDetails(), hide);
        else
            QVERIFY(!commandLine.errorText().isEmpty());
    }

    void reportFormat_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("error");

        // A default-constructed string is empty, and as the expected error it stands for success:
        // reportFormat() chooses its further checks by it.
        const QString ok;
        QTest::newRow("text by default") << QStringList{"--report", "x"} << "text" << ok;
        QTest::newRow("text") << QStringList{"--report", "x", "--format", "text"} << "text" << ok;
        QTest::newRow("json") << QStringList{"--format", "json", "--report", "x.json"} << "json"
                              << ok;
        QTest::newRow("json with equals")
            << QStringList{"--report", "x", "--format=json"} << "json" << ok;
        QTest::newRow("any letter case")
            << QStringList{"--report", "x", "--format", "JSON"} << "json" << ok;
        // The message quotes the value as it was given, and the test compares the whole text, so a
        // change of wording in the parser has to be made here too. The format column is not
        // compared in rows with an error.
        QTest::newRow("unknown format")
            << QStringList{"--report", "x", "--format", "xml"} << QString()
            << "--format takes \"text\" or \"json\", not 'xml'.";
        QTest::newRow("empty format") << QStringList{"--report", "x", "--format="} << QString()
                                      << "--format takes \"text\" or \"json\", not ''.";
        QTest::newRow("without value") << QStringList{"--report", "x", "--format"} << QString()
                                       << "Missing value after '--format'.";
        // Both values are json, so the repetition itself is the mistake, not a conflict between
        // the two.
        QTest::newRow("twice") << QStringList{"--report", "x",        "--format",
                                              "json",     "--format", "json"}
                               << QString() << "--format is given more than once.";
        QTest::newRow("without report")
            << QStringList{"--format", "json"} << QString() << "--format needs --report.";
    }

    void reportFormat()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, format);
        QFETCH(QString, error);

        arguments.prepend(QStringLiteral("diagnova"));
        const CCommandLine commandLine(arguments);
        // Compared first so that a row that fails unexpectedly shows the parser's own message in
        // the test output instead of just a wrong action.
        QCOMPARE(commandLine.errorText(), error);
        if (error.isEmpty()) {
            QCOMPARE(commandLine.action(), CCommandLine::Action::WriteReport);
            QCOMPARE(commandLine.reportFormat().name(), format);
        } else {
            QCOMPARE(commandLine.action(), CCommandLine::Action::Fail);
        }
    }

    void helpNamesEveryOptionAndExitStatus()
    {
        const QString help = CCommandLine::helpText(QStringLiteral("diagnova"));
        for (const char* option :
             {"--report FILE", "--device SERIAL", "--hide-personal", "--format FORMAT",
              "-h, --help", "-v, --version", "-firsttimerun"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        // The window system's options are accepted but not offered.
        QVERIFY(!help.contains(QLatin1String("platform")));
        // Each status has to start a help line, indented by two spaces and followed by one. For
        // status 1 the text sought is a line break, two spaces, "1" and a space, so the digit
        // inside a longer number or a sentence does not count.
        for (int status :
             {ExitStatus::Ok, ExitStatus::MiddlewareMissing, ExitStatus::WizardNotCompleted,
              ExitStatus::PhoneNotConnected, ExitStatus::FileNotWritten, ExitStatus::Usage})
            QVERIFY2(help.contains(QStringLiteral("\n  %1 ").arg(status)),
                     qPrintable(QString::number(status)));
        // With 79 characters at most, no line wraps on a terminal of eighty columns.
        for (const QString& line : help.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    void exitStatusesAreDistinct()
    {
        const QList<int> statuses{ExitStatus::Ok,
                                  ExitStatus::MiddlewareMissing,
                                  ExitStatus::WizardNotCompleted,
                                  ExitStatus::PhoneNotConnected,
                                  ExitStatus::FileNotWritten,
                                  ExitStatus::Usage};
        // The set drops duplicates, so two statuses with the same number would leave five entries
        // against the list's six.
        QCOMPARE(QSet<int>(statuses.cbegin(), statuses.cend()).size(), statuses.size());
        // The window's own codes.
        QCOMPARE(ExitStatus::MiddlewareMissing, 1);
        QCOMPARE(ExitStatus::WizardNotCompleted, 2);
    }

    void versionNamesTheProgram()
    {
        QVERIFY(CCommandLine::versionText().startsWith(QLatin1String("Trovane Diagnova ")));
        QVERIFY(CCommandLine::versionText().endsWith(QLatin1Char('\n')));
    }

    void progressLine_data()
    {
        // The bar has 32 cells. Step 8 of 16 fills 32 * 8 / 16 = 16 of them and shows 50%. Steps
        // outside the range are clamped, so 40 of 31 gives a full bar and -3 an empty one, and a
        // maximum of 0 has to give 0% without a division by zero. The number is padded to three
        // places, which keeps the line's end from moving.
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("filled");
        QTest::addColumn<QString>("percent");

        QTest::newRow("start") << 0 << 31 << 0 << "  0%";
        QTest::newRow("half") << 8 << 16 << 16 << " 50%";
        QTest::newRow("done") << 31 << 31 << 32 << "100%";
        QTest::newRow("beyond") << 40 << 31 << 32 << "100%";
        QTest::newRow("below") << -3 << 31 << 0 << "  0%";
        QTest::newRow("no steps") << 0 << 0 << 0 << "  0%";
    }

    void progressLine()
    {
        QFETCH(int, step);
        QFETCH(int, maximum);
        QFETCH(int, filled);
        QFETCH(QString, percent);

        // The title has 59 characters; with 32 cells and four for the percentage that makes 95,
        // well over 79, so line() has to shorten it. Its first twenty characters must survive.
        const QString title =
            QStringLiteral("Retrieving a title far longer than the line has room for...");
        const QString line = CTerminalProgress::line(title, step, maximum);
        QVERIFY(line.size() <= 79);
        QVERIFY(line.startsWith(title.left(20)));
        // Counting over the whole line works because neither the title nor the percentage contains
        // '#' or '-'. A title with a hyphen would upset the sum of 32 below.
        QCOMPARE(line.count(QLatin1Char('#')), filled);
        QCOMPARE(line.count(QLatin1Char('#')) + line.count(QLatin1Char('-')), 32);
        QVERIFY2(line.endsWith(percent), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
