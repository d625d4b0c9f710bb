/*
 * Runs the built diagnova program as a child process against simulated phones and checks its exit
 * status, its two output streams and the report file it leaves. Before each test, init() makes a
 * fresh home folder, a scratch folder and a phone simulator, and cleanup() drops them again. A
 * typical test plugs in copies of demo phones, calls runProgram() and compares the returned Run
 * and the files under "out" with exact texts. Two tests go further: one drives the main window
 * inside the test process to get an export to compare with, and one gives the child a
 * pseudo-terminal to see its progress display.
 */
#include "app/shell/ccommandline.h"
#include "app/shell/startupsequence.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/log/jsonreport.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/ui/cdialoganswerer.h"
#include "twin/dialogs/cprogressdialog.h"
#include "ui/mainwindow/cdiagnovamainwin.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString adaSerial = QStringLiteral("356938035643809");
const QString benSerial = QStringLiteral("356938035643817");
// A text of the demo phone's own log.
const QString adaLogText = QStringLiteral("Software version: V 21.0.045, 14-03-2007");
// Stands in a report that holds no phone log. The tests look for it together with adaLogText:
// exactly one of the two is expected, depending on whether the phone was read.
const QString notConnected = QStringLiteral("* Error: Mobile device not connected");

/** The last line of a report written to \a file. */
QByteArray writtenTo(const QString& file)
{
    // Converted to the local 8-bit encoding because it is compared with the raw bytes the child
    // wrote to standard error, where the path appears in that encoding.
    return ("diagnova: the report was written to " + file + ".\n").toLocal8Bit();
}

// The name may include a subfolder, as in ".unplugged/ben-b20". The source folder is a string
// literal set by the build, so the tests do not depend on the current directory.
QString demoPhone(const QString& name)
{
    return QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/") + name;
}

/** One run of the real program. */
struct Run
{
    // Stays at -1, with both outputs empty, when the program did not start, crashed or ran too
    // long, so a comparison with an expected exit status then fails.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

/** The environment of a shell without any display. */
QProcessEnvironment withoutDisplay()
{
    // Read anew at each call, so a variable changed in this process before the call reaches the
    // child as well.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: if the tests themselves run on a platform chosen through it, the
    // child would otherwise inherit that choice and not face a missing display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

// Arguments go to the program as a list without a shell, so spaces and special characters in a
// path need no quoting. The optional inChild runs in the child process between the fork and the
// start of the program, and can change its limits or file descriptors without touching the test
// process.
Run runProgram(const QStringList& arguments, const std::function<void()>& inChild = {})
{
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    if (inChild)
        program.setChildProcessModifier(inChild);
    program.start(QStringLiteral(DIAGNOVA_EXECUTABLE), arguments);
    Run run;
    // A child that is still running after 60 seconds is killed when the QProcess goes out of scope
    // on this return.
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = program.exitCode();
    run.out = program.readAllStandardOutput();
    run.err = program.readAllStandardError();
    return run;
}

// A file that cannot be opened reads as an empty text. A check that something is absent would pass
// on that, so pair it with a check that something is present.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/** The report without the times in it: the export's and the PC clock's. */
QString withoutTime(QString report)
{
    // The captured label stays and the run of non-space characters after it goes: "UTC timestamp:
    // 12:30:05" becomes "UTC timestamp:". A time with a space in it would lose just its first
    // part. Both sides of a comparison must pass through here.
    static const QRegularExpression time(QStringLiteral("(exported|UTC timestamp:) \\S+"));
    return report.replace(time, QStringLiteral("\\1"));
}

// Hidden entries are listed too, so a temporary file left behind under a dotted name makes a
// comparison fail. Subfolders appear by name, without their contents, and the name order lets the
// tests compare with a fixed list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The text must match in full, including the ampersand that marks the shortcut key, as in "&Export
// information". Gives the first match, or null when there is none.
QAction* actionNamed(QWidget* window, const QString& text)
{
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

/** A pseudo-terminal whose other end becomes a child's standard error. */
class CPseudoTerminal
{
public:
    CPseudoTerminal()
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process.
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            if (const char* name = ptsname(m_master))
                m_slaveName = name;
        // Non-blocking, so that drain() comes back when the child has written nothing new instead
        // of waiting for it.
        if (m_master >= 0)
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~CPseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    // The name is set after the terminal was opened, granted and unlocked, so a non-empty name
    // means that each of these steps worked.
    bool isValid() const { return !m_slaveName.isEmpty(); }
    /** Runs in the child before the program starts: only async-signal-safe calls. */
    std::function<void()> asStandardError() const
    {
        // Copied here, in the parent, so that the function allocates nothing after the fork and
        // does not depend on this object still existing.
        const QByteArray name = m_slaveName;
        return [name] {
            const int slave = ::open(name.constData(), O_RDWR | O_NOCTTY);
            if (slave >= 0)
                ::dup2(slave, STDERR_FILENO);
        };
    }
    // Moves what the terminal holds at the moment into m_text. It must be called again and again
    // while the child runs: a terminal buffers little, and a child that fills it blocks in its
    // write.
    void drain()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            // Nothing to read for now and a terminal closed at the child's end both come out here
            // as zero or an error, and both simply end this round.
            if (n <= 0)
                return;
            m_text.append(buffer, n);
        }
    }
    QByteArray text() const { return m_text; }

private:
    int m_master = -1;
    QByteArray m_slaveName;
    QByteArray m_text;
};

} // namespace

/** diagnova --report on the substitute middleware, without a display: what it writes, its
 *  messages and exit statuses, and that it writes what the window's export writes. */
class TestReportCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each of its data rows, so no
    // row sees the phones or files of another. A check that fails here keeps the test function
    // from running.
    void init()
    {
        m_phones = std::make_unique<CSimulatedPhones>();
        QVERIFY(m_phones->isValid());
        m_scratch = std::make_unique<QTemporaryDir>();
        m_homeFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid() && m_homeFolder->isValid());
        // Made after the two folders, since the values it sets are their paths.
        m_environment = std::make_unique<CScopedEnvironment>();
        m_environment->set("HOME", m_homeFolder->path().toLocal8Bit());
        m_environment->set("DIAGNOVA_COMMON_APPDATA", m_scratch->filePath("appdata").toLocal8Bit());
        // The window's export is looked for on the desktop of this home folder, so the folder has
        // to be there beforehand.
        QVERIFY(QDir(m_homeFolder->path()).mkdir(QStringLiteral("Desktop")));
        QVERIFY(QDir(m_scratch->path()).mkdir(QStringLiteral("appdata")));
        QVERIFY(QDir(m_scratch->path()).mkdir(QStringLiteral("out")));
    }
    void cleanup()
    {
        // The environment goes first, while the folders that its variables name still exist.
        m_environment.reset();
        m_phones.reset();
        m_homeFolder.reset();
        m_scratch.reset();
    }

    // Exports once through the window and once through the program with the same phone plugged in,
    // then compares the two texts apart from their times.
    void writesWhatTheWindowsExportWrites()
    {
        QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"), demoPhone("ada-t900")));

        QString exported;
        {
            // The window as the program builds it, its refresh and its File > Export.
            CDialogAnswerer answerer;
            // Both answers are queued before the startup begins, in the order in which the dialogs
            // appear. The answerer is also declared before the startup sequence, so it is
            // destroyed after it and is still there while the sequence is torn down.
            answerer.push(true); // the prompt before the first refresh
            answerer.push(true); // where the report went
            QSplashScreen splash;
            CStartupSequence sequence;
            // A writable array, because argv takes pointers to non-const characters. The list ends
            // with a null pointer, as it does for main().
            char program[] = "diagnova";
            char* argv[] = {program, nullptr};
            QVERIFY(!sequence.run(1, argv, splash).has_value());
            CDiagnovaMainWin* window = sequence.mainWindow();
            QAction* exportAction = actionNamed(window, QStringLiteral("&Export information"));
            QVERIFY(exportAction);
            // The prompt was answered and the refresh after it has ended.
            QTRY_VERIFY_WITH_TIMEOUT(
                answerer.texts().size() == 1 && !window->findChild<CProgressDialog*>(), 20000);
            // The next lines check the result without waiting for events, so the export and its
            // closing message must be finished when trigger() returns.
            exportAction->trigger();
            QVERIFY(answerer.done());
            QVERIFY(answerer.texts().last().contains(QLatin1String("was saved")));
            exported = readText(home("Desktop/diagnova_log_pc_" + adaSerial + ".txt"));
        }
        // Rules out an agreement between two reports that both lack the phone's log, and an export
        // that could not be read.
        QVERIFY(exported.contains(adaLogText));

        const QString file = folder("out/report.txt");
        const Run run = runProgram({QStringLiteral("--report"), file});
        QCOMPARE(run.status, ExitStatus::Ok);
        QCOMPARE(run.err, writtenTo(file));
        QCOMPARE(run.out, QByteArray());
        const QString written = readText(file);
        // Makes sure that the report carries an export time at all, since the comparison below
        // ignores its value.
        QVERIFY(written.contains(QLatin1String("exported ")));
        QCOMPARE(withoutTime(written), withoutTime(exported));
        // The report is the one entry left in the folder: no temporary file stays beside it.
        QCOMPARE(entries(folder("out")), QStringList{"report.txt"});
    }

    // With two phones plugged in, the serial number decides. The same pair without --device is the
    // "several, none named" row of phoneNotChosen().
    void namedPhoneAmongSeveral()
    {
        QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"), demoPhone("ada-t900")));
        QVERIFY(m_phones->plugCopy(QStringLiteral("ben-b20"), demoPhone(".unplugged/ben-b20")));
        const QString file = folder("out/ada.txt");
        const Run run = runProgram({"--report", file, "--device", adaSerial});
        QCOMPARE(run.status, ExitStatus::Ok);
        QCOMPARE(run.err, writtenTo(file));
        const QString report = readText(file);
        QVERIFY(report.contains(adaLogText));
        QVERIFY(!report.contains(notConnected));
    }

    void hidesPersonalDetailsOnRequest()
    {
        QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"), demoPhone("ada-t900")));
        const QString file = folder("out/hidden.txt");
        const Run run = runProgram({"--report", file, "--hide-personal"});
        QCOMPARE(run.status, ExitStatus::Ok);
        QCOMPARE(run.err, writtenTo(file));
        const QString report = readText(file);
        QVERIFY(report.contains(adaLogText));
        // The serial number is replaced by a numbered placeholder rather than dropped, so the item
        // itself stays in the report. The home folder's path must be gone as well.
        QVERIFY(report.contains(QLatin1String("Serial number: [serial 1]")));
        QVERIFY(!report.contains(adaSerial));
        QVERIFY(!report.contains(m_homeFolder->path()));
        // Without the option the report holds the real values.
        const Run shown = runProgram({"--report", folder("out/shown.txt")});
        QCOMPARE(shown.status, ExitStatus::Ok);
        QVERIFY(readText(folder("out/shown.txt")).contains(adaSerial));
    }

    void jsonReportHoldsWhatTheTextReportHolds_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("personal details shown") << QStringList();
        QTest::newRow("personal details hidden") << QStringList{"--hide-personal"};
    }

    void jsonReportHoldsWhatTheTextReportHolds()
    {
        QFETCH(QStringList, options);
        // Works because --hide-personal is the one option that the rows use. A row with a
        // different option would need its own column for this.
        const bool hidden = !options.isEmpty();
        QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"), demoPhone("ada-t900")));
        const QString textFile = folder("out/report.txt");
        const QString jsonFile = folder("out/report.json");
        const Run text = runProgram(QStringList{"--report", textFile} + options);
        QCOMPARE(text.status, ExitStatus::Ok);
        // Here --format comes before --report, whereas the "unknown format" row of
        // helpVersionAndMistakes() gives it afterwards.
        const Run json =
            runProgram(QStringList{"--format", "json", "--report", jsonFile} + options);
        QCOMPARE(json.status, ExitStatus::Ok);
        QCOMPARE(json.err, writtenTo(jsonFile));
        QCOMPARE(entries(folder("out")), (QStringList{"report.json", "report.txt"}));

        QFile file(jsonFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray report = file.readAll();
        const JsonReport::SchemaCheck check = JsonReport::checkAgainstSchema(report);
        // A missing Python module fails the test instead of skipping it, so the schema check
        // cannot drop out unnoticed.
        QVERIFY2(check.available, "python3 with its jsonschema module (Debian: "
                                  "python3-jsonschema) is missing");
        QVERIFY2(check.errors.isEmpty(), qPrintable(check.errors));

        // The same logs, items and values, hidden alike; only the times differ.
        QString error;
        // Turns the JSON back into the layout of the text report, so that one comparison covers
        // the whole content. An empty result counts as a failed conversion, explained in error.
        const QByteArray asText = JsonReport::asTextReport(report, &error);
        QVERIFY2(!asText.isEmpty(), qPrintable(error));
        const QString written = readText(textFile);
        QVERIFY(written.contains(adaLogText));
        QCOMPARE(withoutTime(QString::fromUtf8(asText)), withoutTime(written));
        // Exactly one of the two forms may occur: with hidden false the real serial number is
        // there and "[serial 1]" is not, with hidden true it is the other way round.
        QCOMPARE(report.contains(adaSerial.toUtf8()), !hidden);
        QCOMPARE(report.contains("[serial 1]"), hidden);
    }

    // An empty serial stands for a run without --device. The phones are given as paths below the
    // demo folder.
    void phoneNotChosen_data()
    {
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown serial") << QStringList{"ada-t900"} << "999"
                                        << "no phone with the serial number 999 is connected";
        QTest::newRow("unknown serial, no phone")
            << QStringList() << "999"
            << "no phone with the serial number 999 is connected";
        QTest::newRow("several, none named")
            << QStringList{"ada-t900", ".unplugged/ben-b20"} << QString()
            << "2 phones are connected and none was named with --device";
    }

    void phoneNotChosen()
    {
        QFETCH(QStringList, phones);
        QFETCH(QString, serial);
        QFETCH(QString, message);

        // The phone is plugged in under the last part of its path: ".unplugged/ben-b20" is copied
        // from that folder but appears as "ben-b20".
        for (const QString& phone : phones)
            QVERIFY(m_phones->plugCopy(QFileInfo(phone).fileName(), demoPhone(phone)));
        const QString file = folder("out/report.txt");
        QStringList arguments{"--report", file};
        if (!serial.isEmpty())
            arguments << "--device" << serial;
        const Run run = runProgram(arguments);
        // The status reports a failure although a file is written: a script learns that the
        // phone's log is missing and still gets the other logs.
        QCOMPARE(run.status, ExitStatus::PhoneNotConnected);
        const QString expected = QStringLiteral("diagnova: ") + message +
                                 QStringLiteral("; the report ") + file +
                                 QStringLiteral(" was written without the phone's log.\n");
        QCOMPARE(QString::fromLocal8Bit(run.err), expected);
        // Another phone's log never stands in for the one asked for.
        const QString report = readText(file);
        QVERIFY(report.contains(notConnected));
        QVERIFY(!report.contains(adaLogText));
        QVERIFY(report.contains(QLatin1String("*  PC log")));
        QCOMPARE(entries(folder("out")), QStringList{"report.txt"});
    }

    // Unlike the "unknown serial, no phone" row above, no phone was asked for here, so its absence
    // is not an error and the status is Ok.
    void noPhoneConnected()
    {
        const QString file = folder("out/report.txt");
        const Run run = runProgram({"--report", file});
        QCOMPARE(run.status, ExitStatus::Ok);
        QCOMPARE(QString::fromLocal8Bit(run.err), "diagnova: no phone is connected; the report " +
                                                      file + " holds the PC and updater logs.\n");
        QVERIFY(readText(file).contains(notConnected));
    }

    void middlewareMissing()
    {
        // A phone is plugged in, so what keeps its log out of the report is the library path set
        // next, which leads nowhere.
        QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"), demoPhone("ada-t900")));
        QVERIFY(m_phones->setLibrary(QStringLiteral("/nonexistent/libZezaDEZ.so")));
        const QString file = folder("out/report.txt");
        const Run run = runProgram({"--report", file});
        QCOMPARE(run.status, ExitStatus::MiddlewareMissing);
        // One line, without the binding's debug output.
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 "diagnova: Trovane Syncora is missing; the report " + file +
                     " was written without the phone's log.\n");
        const QString report = readText(file);
        QVERIFY(report.contains(notConnected));
        QVERIFY(report.contains(QLatin1String("*  PC log")));
        QVERIFY(report.contains(QLatin1String("*  Updex log")));
    }

    // The %1 stands for the scratch folder. Qt Test calls this function before init(), when that
    // folder does not exist yet, so the test function has to fill it in.
    void fileNotWritable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");

        QTest::newRow("no such folder") << "missing/report.txt"
                                        << "the folder %1/missing does not exist";
        QTest::newRow("a folder") << "out"
                                  << "it is a folder";
        QTest::newRow("a folder with a slash") << "out/"
                                               << "it is a folder";
        QTest::newRow("a name Windows refuses")
            << "out/report:1.txt"
            << "a report's file name has at most 128 characters, none of \\ / : * ? \" < > | or "
               "control characters, and no \"..\"";
    }

    void fileNotWritable()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);

        QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"), demoPhone("ada-t900")));
        // The name is appended as it stands, so "out/" keeps its slash, and the message is
        // expected to repeat the path in just that form.
        const QString file = folder() + QLatin1Char('/') + name;
        // Taken before the run to show afterwards that nothing was added or removed at this level.
        // The listing does not descend, so "out" is checked separately at the end.
        const QStringList before = entries(folder());
        const Run run = runProgram({"--report", file});
        QCOMPARE(run.status, ExitStatus::FileNotWritten);
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 "diagnova: cannot write the report to " + file + ": " +
                     (why.contains(QLatin1String("%1")) ? why.arg(folder()) : why) + ".\n");
        QCOMPARE(entries(folder()), before);
        QCOMPARE(entries(folder("out")), QStringList());
    }

    void failedWriteKeepsTheOldReport()
    {
        QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"), demoPhone("ada-t900")));
        const QString file = folder("out/report.txt");
        {
            // The block closes the file at its end, which puts the old text on disk before the
            // program starts.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old report\n");
        }
        // A disk that fills up after a kilobyte: the report is larger.
        const Run run = runProgram({"--report", file}, [] {
            // By default this signal kills a process that exceeds its file size limit. Ignored, it
            // lets the write fail with an error that the program can report. Both the ignored
            // signal and the limit carry over into the program started afterwards.
            std::signal(SIGXFSZ, SIG_IGN);
            // In bytes, as the soft and the hard limit. It applies to each file that the child
            // writes, not to the pipe that carries its messages.
            const rlimit limit{1024, 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QCOMPARE(run.status, ExitStatus::FileNotWritten);
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 "diagnova: cannot write the report to " + file +
                     ": writing it failed, and nothing changed under its name.\n");
        // The old text must survive in full, not cut short or replaced by the first kilobyte of
        // the new report. The listing after it shows that no partial file remains either.
        QCOMPARE(readText(file), QStringLiteral("the old report\n"));
        QCOMPARE(entries(folder("out")), QStringList{"report.txt"});
    }

    // Starts the program by hand instead of through runProgram(), because the terminal has to be
    // emptied while the child is running.
    void progressOnlyOnATerminal()
    {
        QVERIFY(m_phones->plugCopy(QStringLiteral("ada-t900"), demoPhone("ada-t900")));
        CPseudoTerminal terminal;
        QVERIFY(terminal.isValid());
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
        program.setChildProcessModifier(terminal.asStandardError());
        program.start(QStringLiteral(DIAGNOVA_EXECUTABLE), {"--report", folder("out/tty.txt")});
        QVERIFY(program.waitForStarted());
        // Each round waits up to 50 milliseconds for the end and then empties the terminal, so the
        // child does not get stuck on a full buffer.
        while (!program.waitForFinished(50))
            terminal.drain();
        // Collects what the child wrote between the last round and its exit, which includes its
        // closing message.
        terminal.drain();
        QCOMPARE(program.exitCode(), ExitStatus::Ok);
        const QByteArray shown = terminal.text();
        for (const char* title :
             {"Retrieving Mobile device log...", "Retrieving PC log...", "Retrieving Updex log..."})
            QVERIFY2(shown.contains(title), shown.constData());
        QVERIFY(shown.contains("] 100%"));
        QVERIFY(shown.contains('\r'));
        // The line is wiped at the end, and the one line that stays says where the report went.
        // (The terminal ends its lines with a carriage return and a line feed.)
        QByteArray last = writtenTo(folder("out/tty.txt"));
        // For a report at /tmp/a.txt, "...written to /tmp/a.txt.\n" has to be looked for as
        // "...written to /tmp/a.txt.\r\n".
        last.replace('\n', "\r\n");
        QVERIFY2(shown.endsWith(QByteArray("\r").append(last)), shown.constData());
        // The single line feed is that of the closing message, so the progress steps overwrite one
        // line and do not scroll.
        QCOMPARE(shown.count('\n'), 1);

        // Into a pipe: nothing but messages.
        const Run piped = runProgram({"--report", folder("out/pipe.txt")});
        QCOMPARE(piped.status, ExitStatus::Ok);
        QCOMPARE(piped.err, writtenTo(folder("out/pipe.txt")));
    }

    void helpVersionAndMistakes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        // The expected text comes from the same function library as the program's own, so this row
        // and the next check that it reaches standard output in full, with nothing on standard
        // error, and not how it is worded.
        QTest::newRow("help") << QStringList{"--help"} << ExitStatus::Ok
                              << CCommandLine::helpText(QStringLiteral("diagnova")) << QString();
        QTest::newRow("version") << QStringList{"--version"} << ExitStatus::Ok
                                 << CCommandLine::versionText() << QString();
        // The message names the option without its dashes, and standard output stays empty, as in
        // the other rows with a mistake.
        QTest::newRow("unknown option")
            << QStringList{"--reprot", "x.txt"} << ExitStatus::Usage << QString()
            << "diagnova: Unknown option 'reprot'.\nTry 'diagnova --help'.\n";
        QTest::newRow("device alone")
            << QStringList{"--device", "1"} << ExitStatus::Usage << QString()
            << "diagnova: --device needs --report.\nTry 'diagnova --help'.\n";
        QTest::newRow("unknown format")
            << QStringList{"--report", "x.xml", "--format", "xml"} << ExitStatus::Usage << QString()
            << "diagnova: --format takes \"text\" or \"json\", not 'xml'.\nTry 'diagnova "
               "--help'.\n";
    }

    // Compares both streams in full, so a stray warning from a library would fail a row too.
    void helpVersionAndMistakes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        // No display, and none needed.
        const Run run = runProgram(arguments);
        QCOMPARE(run.status, status);
        QCOMPARE(QString::fromLocal8Bit(run.out), out);
        QCOMPARE(QString::fromLocal8Bit(run.err), err);
    }

private:
    // Without a name this is the scratch folder itself, which holds "appdata" and "out". Valid
    // between init() and cleanup(), as m_scratch is null outside them.
    QString folder(const QString& name = QString()) const
    {
        return name.isEmpty() ? m_scratch->path() : m_scratch->filePath(name);
    }
    QString home(const QString& name) const { return m_homeFolder->filePath(name); }

    // Held by pointers so that init() can build each object anew for a test and cleanup() can
    // choose the order in which they go.
    std::unique_ptr<CSimulatedPhones> m_phones;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<QTemporaryDir> m_homeFolder;
    std::unique_ptr<CScopedEnvironment> m_environment;
};

// Gives the test process its own application object, which the window test needs; the children run
// without a display regardless. The include after it brings in the meta-object code for the test
// class, which is needed here because the class is declared in a source file and not in a header.
QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
