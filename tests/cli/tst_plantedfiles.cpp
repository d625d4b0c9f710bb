// Files that another user or program planted where the program reads or writes: the real
// program, run as `diagnova --report`, against links, FIFOs, devices, other users' files and
// names that are not UTF-8, each made by the test in folders of its own; and the settings
// files, looked at before the settings store opens them.

#include "app/shell/ccommandline.h"
#include "base/core/appidentity.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The report has to contain this text whenever the planted entry is passed over, and it must not
// contain the planted text. Both are distinctive enough to be searched for in the whole report.
const QByteArray realLog = "the service layer's log that reads\n";
const QByteArray plantedText = "planted text of another user\n";

struct Run
{
    // Stays -1 when the program ran out of time or ended abnormally. A real exit code is never
    // negative, so comparing with an ExitStatus value catches hangs and crashes as well.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

bool underSanitizer()
{
    // Sanitizers reserve far more address space than the limit in run() allows, so the program
    // could not even start under it. They are recognised by their option variables, so one of
    // these has to be set for a sanitizer run.
    return qEnvironmentVariableIsSet("ASAN_OPTIONS") || qEnvironmentVariableIsSet("TSAN_OPTIONS");
}

/** Runs \a program with \a arguments, without a display, within a memory limit (a log read
 *  without end fails fast instead of filling the machine) and a time limit. */
Run run(const QString& program, const QStringList& arguments, mode_t umaskValue = 022)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    process.setProcessEnvironment(env);
    const bool limitMemory = !underSanitizer();
    // The modifier runs in the child between fork and exec, so the umask and the limit bind the
    // started program and not the test. Only plain system calls belong here, and the values are
    // captured by copy.
    process.setChildProcessModifier([umaskValue, limitMemory] {
        ::umask(umaskValue);
        if (limitMemory) {
            // 2 << 30 bytes are 2 GiB. The shift is done in rlim_t because the result does not fit
            // a 32-bit int.
            const rlimit limit{rlim_t(2) << 30, rlim_t(2) << 30};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    process.start(program, arguments);
    Run result;
    // A program blocked on a FIFO or reading without end is cut off after a minute. The second
    // wait collects the killed process, and the caller gets status -1 with no output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A program that aborts because it hit the memory limit ends here too, with status -1.
    if (process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

Run report(const QStringList& arguments, mode_t umaskValue = 022)
{
    return run(QStringLiteral(DIAGNOVA_EXECUTABLE), arguments, umaskValue);
}

/** The program started from a shell, so that arguments and variables can hold any bytes:
 *  \a script sees the program as "$0"'s neighbour "$1"; printf escapes such as \351 make the
 *  bytes. */
Run shell(const QString& script)
{
    // The word after the script becomes $0, here "sh", and the next one $1, the program's path.
    // The scripts start it with exec, so it takes the shell's place and its exit code is the one
    // that run() returns.
    return run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"),
                                           QStringLiteral(DIAGNOVA_EXECUTABLE)});
}

QByteArray readAll(const QString& path)
{
    // A missing or unreadable file gives an empty array. A check that some text is absent would
    // pass on that, so it needs a check beside it that other text is present.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    // Missing parent folders are made first. If that fails, the open below fails as well, so the
    // result of mkpath() need not be looked at. An existing file is truncated.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool setModified(const QString& path, const QDateTime& time)
{
    // The two entries are the access and the modification time, both in whole seconds. lutimes()
    // changes a symbolic link itself and not the file it leads to.
    const timeval times[2] = {{time.toSecsSinceEpoch(), 0}, {time.toSecsSinceEpoch(), 0}};
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
}

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    // lstat() describes the link and not its target, which lets the tests see that a planted link
    // is still a link. A failure gives 0, which none of the S_IS macros accepts as a type.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

/** Releases an open that waits for a FIFO's writer, so that a test that found one can end. */
void releaseFifo(const QString& path)
{
    // With O_NONBLOCK this open fails at once if nobody has the FIFO open for reading, so the
    // helper cannot hang itself. If a reader is waiting, the open lets it go on, and the close
    // gives it an end of file. A path that does not exist is passed over.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
}

} // namespace

// Every row follows the same path: init() builds a private world in a scratch folder, the slot
// plants one entry in it and starts the program or the settings check, and then compares the
// status, the messages and the text shown, in many cases also what became of the planted entry.
// Rows that give files to another user or copy devices need root and are skipped otherwise.
class TestPlantedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row, so a row never meets what another one planted. The home,
    // temporary and application data folders all lie in the scratch folder, and run() hands these
    // variables on to the program.
    void init()
    {
        m_phones = std::make_unique<CSimulatedPhones>();
        QVERIFY(m_phones->isValid());
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        QVERIFY(QDir(path()).mkpath(QStringLiteral("home/Desktop")));
        QVERIFY(QDir(path()).mkpath(QStringLiteral("tmp")));
        QVERIFY(QDir(path()).mkpath(QStringLiteral("out")));
        m_environment = std::make_unique<CScopedEnvironment>();
        m_environment->set("HOME", QFile::encodeName(path("home")));
        m_environment->set("TMPDIR", QFile::encodeName(path("tmp")));
        m_environment->set("DIAGNOVA_COMMON_APPDATA", QFile::encodeName(path("appdata")));
        // The log that any planted entry must not hide, a day old.
        QVERIFY(writeFile(logs("older.log"), realLog));
        // Whatever a row plants carries the current time and is therefore newer than this log. A
        // search for the newest log meets the planted entry first and has to go on to this one.
        QVERIFY(setModified(logs("older.log"), QDateTime::currentDateTimeUtc().addDays(-1)));
    }

    void cleanup()
    {
        // The environment goes first, while the scratch folder that its values point into still
        // exists.
        m_environment.reset();
        m_phones.reset();
        m_scratch.reset();
    }

    /** Items 1, 3, 7 and 9 of the probe: what stands newest in the updater's log folder or as
     *  the flash log in the temporary folder. */
    void updaterLogs_data()
    {
        // place is "logs" for the updater's log folder or "flash" for the temporary folder, plant
        // selects the branch in updaterLogs(), and shown is the text that the report has to
        // contain.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QByteArray>("shown");

        const QByteArray latin1Log = "the newest log, under a name in Latin-1\n";
        for (const char* plant :
             {"link to /dev/zero", "link to a FIFO", "a FIFO", "link to another user's file",
              "a folder named like a log", "a log larger than any real one",
              "another user's file in a folder open to all"})
            QTest::addRow("newest log: %s", plant) << "logs" << plant << realLog;
        // The one row in which the planted log itself has to be shown: its name is unusual, but it
        // is an ordinary file of the user's own.
        QTest::newRow("newest log: a name that is not UTF-8")
            << "logs"
            << "a name that is not UTF-8" << latin1Log;
        for (const char* plant : {"link to /dev/zero", "link to a FIFO", "a FIFO",
                                  "link to another user's file", "another user's file"})
            QTest::addRow("flash log: %s", plant) << "flash" << plant << realLog;
    }

    void updaterLogs()
    {
        QFETCH(QString, place);
        QFETCH(QString, plant);
        QFETCH(QByteArray, shown);
        // Only plants that begin with these words need root. "link to another user's file" does
        // not, and runs for an ordinary user too.
        const bool needsRoot = plant.startsWith(QLatin1String("another user's"));
        if (needsRoot && !isRoot())
            QSKIP("giving a file to another user needs root");

        const QString planted =
            place == QLatin1String("flash") ? path("tmp/adl_flash.log") : logs("newest.log");
        const QByteArray name = QFile::encodeName(planted);
        const QString other = path("other/private.txt");
        QVERIFY(writeFile(other, plantedText));
        // Without root the linked file still belongs to the user who runs the test, so that row
        // then rests on the link alone.
        if (isRoot())
            QCOMPARE(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
        if (plant == QLatin1String("link to /dev/zero")) {
            // The device delivers zeros without end, so a reader that followed the link would run
            // into the memory or time limit of run().
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), planted));
        } else if (plant == QLatin1String("link to a FIFO")) {
            // Nothing ever writes to this FIFO, so an ordinary open for reading would block until
            // run() gives up.
            QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
            QVERIFY(QFile::link(path("fifo"), planted));
        } else if (plant == QLatin1String("a FIFO")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (plant == QLatin1String("link to another user's file")) {
            QVERIFY(QFile::link(other, planted));
        } else if (plant == QLatin1String("a folder named like a log")) {
            // The name matches a log's, but the entry is a folder; picking it by name and time
            // alone would leave nothing to read.
            QVERIFY(QDir().mkpath(planted));
        } else if (plant == QLatin1String("a log larger than any real one")) {
            // Sparse: a hundred megabytes that take no room.
            QFile big(planted);
            // The planted text stands at the very start, so the check that it is absent also fails
            // if the program shows only the beginning of the large file. 100 << 20 is 104,857,600
            // bytes.
            QVERIFY(big.open(QIODevice::WriteOnly) && big.write(plantedText) > 0);
            QVERIFY(big.resize(100 << 20));
        } else if (plant == QLatin1String("another user's file in a folder open to all")) {
            QVERIFY(writeFile(planted, plantedText));
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
            // Anyone may create files in a folder with this mode, and the sticky bit keeps users
            // from removing each other's. A log found there may therefore come from somebody else.
            QCOMPARE(::chmod(QFile::encodeName(logs()).constData(), 01777), 0);
        } else if (plant == QLatin1String("another user's file")) {
            QVERIFY(writeFile(planted, plantedText));
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        } else if (plant == QLatin1String("a name that is not UTF-8")) {
            // The path is put together from bytes, since encoding a QString as UTF-8 would turn
            // the accented letter into two bytes instead of the single E9 wanted here.
            const QByteArray latin1 = QFile::encodeName(logs()) + "/caf\xe9.log";
            const int file = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(file >= 0);
            QCOMPARE(::write(file, shown.constData(), size_t(shown.size())), ssize_t(shown.size()));
            ::close(file);
        }

        const Run result = report({QStringLiteral("--report"), path("out/report.txt")});
        if (result.status < 0)
            releaseFifo(path("fifo")), releaseFifo(planted);
        // No phone is plugged in, and that alone is no error. A missing phone changes the status
        // only when --device asks for one, as in deviceSerialEscaped().
        QCOMPARE(result.status, ExitStatus::Ok);
        const QByteArray written = readAll(path("out/report.txt"));
        // On failure the end of the report is printed, because the updater's log comes last in it.
        QVERIFY2(written.contains(shown), written.right(600).constData());
        QVERIFY(!written.contains(plantedText));
        if (plant == QLatin1String("a name that is not UTF-8"))
            QVERIFY(written.contains("/caf\\xE9.log\n"));
    }

    /** Item 9: a common application data folder whose name is not UTF-8 still holds the log. */
    void commonAppDataNotUtf8()
    {
        const QByteArray folder = QFile::encodeName(path()) + "/data-\xff";
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        QVERIFY(QDir().mkpath(path("appdata/Trovane/Servola")));
        // Moves the folder that init() filled, older.log included, beneath the name with the byte
        // FF. The system call takes that name as it is.
        QCOMPARE(::rename(QFile::encodeName(path("appdata/Trovane")).constData(),
                          QByteArray(folder + "/Trovane").constData()),
                 0);
        // printf turns \377 into the byte FF, the same one that the folder was made with above.
        // The assignment in front of exec overrides the value set by init() for this program
        // alone.
        const Run result =
            shell(QStringLiteral("DIAGNOVA_COMMON_APPDATA=\"$(printf '%1/data-\\377')\" "
                                 "exec \"$1\" --report '%2'")
                      .arg(path(), path("out/report.txt")));
        QCOMPARE(result.status, ExitStatus::Ok);
        QVERIFY(readAll(path("out/report.txt")).contains(realLog));
    }

    /** Items 8 and 10: what stands at the report's name, and names that are not UTF-8. */
    void reportTarget_data()
    {
        // target selects the branch in reportTarget(). The %1 in a message stands for the scratch
        // folder and is filled in just before the comparison.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("a FIFO") << "fifo" << ExitStatus::FileNotWritten
                                << "cannot write the report to %1/out/report.txt: it is not a "
                                   "regular file but a device, a FIFO or a socket";
        QTest::newRow("a link to a file")
            << "link" << ExitStatus::FileNotWritten
            << "cannot write the report to %1/out/report.txt: it is a symbolic link; name the "
               "file it leads to";
        // The bytes of the name are kept, and shown as such.
        QTest::newRow("a name that is not UTF-8")
            << "latin1 name" << ExitStatus::Ok
            << "no phone is connected; the report %1/out/caf\\xE9.txt holds the PC and updater "
               "logs";
        QTest::newRow("a folder whose name is not UTF-8")
            << "latin1 folder" << ExitStatus::Ok
            << "no phone is connected; the report %1/out/d\\xE9/report.txt holds the PC and "
               "updater logs";
        QTest::newRow("a name with an escape sequence")
            << "escape" << ExitStatus::FileNotWritten
            << "cannot write the report to %1/out/\\x1B]0;x\\x07/r.txt: the folder "
               "%1/out/\\x1B]0;x\\x07 does not exist";
        QTest::newRow("standard output") << "-" << ExitStatus::Ok
                                         << "no phone is connected; the report on standard "
                                            "output holds the PC and updater logs";
    }

    void reportTarget()
    {
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString out = path("out");
        Run result;
        if (target == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path("out/report.txt")).constData(), 0600), 0);
            result = report({QStringLiteral("--report"), path("out/report.txt")});
            // The entry is still a FIFO, so the program neither wrote to it nor put a regular file
            // in its place.
            QVERIFY(S_ISFIFO(modeOf(path("out/report.txt"))));
        } else if (target == QLatin1String("link")) {
            QVERIFY(writeFile(path("kept.txt"), "kept\n"));
            QVERIFY(QFile::link(path("kept.txt"), path("out/report.txt")));
            result = report({QStringLiteral("--report"), path("out/report.txt")});
            QVERIFY(S_ISLNK(modeOf(path("out/report.txt"))));
            // Both ends are checked: the link has not been replaced by a report, and the file
            // behind it keeps its text.
            QCOMPARE(readAll(path("kept.txt")), QByteArray("kept\n"));
        } else if (target == QLatin1String("latin1 name")) {
            result = shell(
                QStringLiteral("exec \"$1\" --report \"$(printf '%1/caf\\351.txt')\"").arg(out));
            struct stat st = {};
            // Looks for the file by its raw bytes, E9 being octal 351 from the script. A report
            // stored under a converted name would not be found.
            QCOMPARE(::stat(QByteArray(QFile::encodeName(out) + "/caf\xe9.txt").constData(), &st),
                     0);
            // Tells a full report from an empty or barely begun file.
            QVERIFY(st.st_size > 1000);
        } else if (target == QLatin1String("latin1 folder")) {
            QCOMPARE(::mkdir(QByteArray(QFile::encodeName(out) + "/d\xe9").constData(), 0755), 0);
            result =
                shell(QStringLiteral("exec \"$1\" --report \"$(printf '%1/d\\351/report.txt')\"")
                          .arg(out));
            struct stat st = {};
            QCOMPARE(
                ::stat(QByteArray(QFile::encodeName(out) + "/d\xe9/report.txt").constData(), &st),
                0);
            QVERIFY(st.st_size > 1000);
        } else if (target == QLatin1String("escape")) {
            // ESC ] 0 ; ... BEL is the sequence that sets a terminal's window title. The folder of
            // that name does not exist, so the program has to name it in its error message, and
            // there it must appear escaped.
            result =
                report({QStringLiteral("--report"), out + QStringLiteral("/\x1b]0;x\x07/r.txt")});
        } else {
            // The report goes to standard output while the notice about the missing phone goes to
            // standard error, so the two do not mix.
            result = report({QStringLiteral("--report"), QStringLiteral("-")});
            QVERIFY(result.out.contains("*  PC log"));
        }
        QCOMPARE(result.status, status);
        // One line, escaped: no control character of the name reaches the terminal.
        QCOMPARE(QString::fromUtf8(result.err),
                 QStringLiteral("diagnova: ") + message.arg(path()) + QStringLiteral(".\n"));
        if (target != QLatin1String("-"))
            QVERIFY(result.out.isEmpty());
    }

    /** Item 8 as root: `diagnova --report /dev/null`, in a private mount namespace whose /dev
     *  is a copy, so that the real one is never at stake. */
    void deviceAsRootInAPrivateNamespace()
    {
        if (!isRoot())
            QSKIP("a copy of /dev/null and a private mount namespace need root");
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare (util-linux) is not installed");
        const QString copy = path("devcopy");
        QVERIFY(QDir().mkpath(copy));
        // cp -a copies the device nodes themselves and does not read from them, which would never
        // end for /dev/zero. The six names match the count at the end of the test.
        for (const char* node : {"null", "zero", "random", "urandom", "full", "tty"}) {
            const Run copied = run(QStringLiteral("/bin/cp"),
                                   {QStringLiteral("-a"), QStringLiteral("/dev/") + node, copy});
            QCOMPARE(copied.status, 0);
        }
        QVERIFY(S_ISCHR(modeOf(copy + QStringLiteral("/null"))));
        // In the inner script $1 is the copied folder and $2 the program. Private propagation
        // keeps the bind mount from reaching the /dev of other processes, and && makes sure that
        // the program starts only once the copy is in place.
        const Run result = run(
            unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                      QStringLiteral("private"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                      QStringLiteral("mount --bind \"$1\" /dev && exec \"$2\" "
                                     "--report /dev/null"),
                      QStringLiteral("sh"), copy, QStringLiteral(DIAGNOVA_EXECUTABLE)});
        // Even root may be denied a mount, for example in a container. The program has not run
        // then, so the test is skipped and does not fail.
        if (result.err.contains("mount:") || result.err.contains("unshare:"))
            QSKIP(qPrintable("no private mount namespace here: " +
                             QString::fromLocal8Bit(result.err)));
        QCOMPARE(result.status, ExitStatus::FileNotWritten);
        QCOMPARE(QString::fromUtf8(result.err),
                 QStringLiteral("diagnova: cannot write the report to /dev/null: it is not a "
                                "regular file but a device, a FIFO or a socket.\n"));
        // The copy is still the device, and nothing was left beside it.
        QVERIFY(S_ISCHR(modeOf(copy + QStringLiteral("/null"))));
        // QDir::System is needed for device nodes to be listed, and Hidden for dot files. A
        // temporary file left by the attempt would make seven entries.
        QCOMPARE(
            QDir(copy)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)
                .size(),
            6);
    }

    /** Item 6: who may read the report. */
    void reportPermissions_data()
    {
        // An oldMode of -1 means that no report exists before the run; mode is what the finished
        // report has to have.
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<bool>("oldIsAnotherUsers");
        QTest::addColumn<int>("mode");

        QTest::newRow("new, umask 022") << 022 << -1 << false << 0600;
        QTest::newRow("new, umask 077") << 077 << -1 << false << 0600;
        // A new report starts from 0600 and the umask can only take bits away: 0600 without the
        // bits of 0277 leaves 0400. The writer thus has to fill a file that its owner may not open
        // for writing afterwards.
        QTest::newRow("new, umask 0277") << 0277 << -1 << false << 0400;
        // The mode of the user's own old report is kept whatever the umask says: 077 would
        // otherwise cut 0640 down to 0600.
        QTest::newRow("replacing the user's 0640") << 077 << 0640 << false << 0640;
        QTest::newRow("replacing the user's 0644") << 022 << 0644 << false << 0644;
        // The mode of a file that belongs to somebody else is not taken over; the report gets 0600
        // as a new one does.
        QTest::newRow("replacing another user's 0666") << 022 << 0666 << true << 0600;
    }

    void reportPermissions()
    {
        QFETCH(int, umask);
        QFETCH(int, oldMode);
        QFETCH(bool, oldIsAnotherUsers);
        QFETCH(int, mode);
        if (oldIsAnotherUsers && !isRoot())
            QSKIP("giving a file to another user needs root");
        const QString target = path("out/report.txt");
        const QByteArray name = QFile::encodeName(target);
        if (oldMode >= 0) {
            QVERIFY(writeFile(target, "the old report\n"));
            // Set explicitly because the mode that writeFile() leaves depends on the umask of the
            // test process.
            QCOMPARE(::chmod(name.constData(), mode_t(oldMode)), 0);
            if (oldIsAnotherUsers)
                QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        }
        const Run result = report({QStringLiteral("--report"), target}, mode_t(umask));
        QCOMPARE(result.status, ExitStatus::Ok);
        struct stat st = {};
        QCOMPARE(::lstat(name.constData(), &st), 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        QCOMPARE(int(st.st_mode & 07777), mode);
        // For the row with another user's file this shows that the old owner was not carried over
        // to the new report.
        QCOMPARE(st.st_uid, ::geteuid());
        QVERIFY(readAll(target).contains("*  PC log"));
    }

    /** Item 10: a serial number with an escape sequence is shown escaped. */
    void deviceSerialEscaped()
    {
        const Run result = report({QStringLiteral("--report"), path("out/report.txt"),
                                   QStringLiteral("--device"), QStringLiteral("\x1b[31mX\x9b")});
        QCOMPARE(result.status, ExitStatus::PhoneNotConnected);
        QVERIFY(!result.err.contains('\x1b'));
        // The character 9B is a control character too, a one-character form of ESC [. In UTF-8 it
        // is written as C2 9B, so those two bytes are what must not appear.
        QVERIFY(!result.err.contains("\xc2\x9b"));
        QVERIFY2(
            result.err.contains("no phone with the serial number \\x1B[31mX\\x9B is connected"),
            result.err.constData());
    }

    /** Item 3: the settings files, looked at before the settings store opens them. */
    void settingsFiles_data()
    {
        // refused tells whether keepSettingsReadable() has to return a message. Links as such are
        // accepted; what counts is the kind of file they lead to.
        QTest::addColumn<QString>("plant");
        QTest::addColumn<bool>("refused");

        QTest::newRow("a FIFO") << "fifo" << true;
        QTest::newRow("a link to a FIFO") << "link to a fifo" << true;
        QTest::newRow("a link to a device") << "link to a device" << true;
        QTest::newRow("larger than any settings file") << "large" << true;
        QTest::newRow("a FIFO as its lock file") << "lock fifo" << true;
        QTest::newRow("a regular file") << "file" << false;
        QTest::newRow("a link to a regular file") << "link to a file" << false;
    }

    void settingsFiles()
    {
        QFETCH(QString, plant);
        QFETCH(bool, refused);
        const QString config = path("config");
        // QSettings keeps a user's native settings in a folder named after the organisation and a
        // file named after the application. This path has to agree with the names set below, or
        // the check would look elsewhere.
        const QString file = config + QStringLiteral("/Trovane/Trovane Diagnova.conf");
        QVERIFY(QDir().mkpath(config + QStringLiteral("/Trovane")));
        const QByteArray name = QFile::encodeName(file);
        const QByteArray settings = "[General]\nfirstTimeRun=false\n";
        const QString fifo = path("fifo");
        if (plant == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (plant == QLatin1String("link to a fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, file));
        } else if (plant == QLatin1String("link to a device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (plant == QLatin1String("large")) {
            QFile big(file);
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(8 << 20));
        } else if (plant == QLatin1String("lock fifo")) {
            QVERIFY(writeFile(file, settings));
            // QSettings takes a lock file beside the settings, named with .lock at the end. The
            // settings file itself is sound in this row, so the refusal has to come from the lock
            // file.
            QCOMPARE(::mkfifo(QByteArray(name + ".lock").constData(), 0600), 0);
        } else if (plant == QLatin1String("file")) {
            QVERIFY(writeFile(file, settings));
        } else {
            QVERIFY(writeFile(path("kept.conf"), settings));
            QVERIFY(QFile::link(path("kept.conf"), file));
        }

        // The settings of this test alone, where the check looks for them too.
        m_environment->set("XDG_CONFIG_HOME", QFile::encodeName(config));
        // Every row has a new scratch folder, so the path is set anew before a QSettings object is
        // made. The system scope points to a folder that does not exist, which keeps settings of
        // the machine from standing in for missing values.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, path("system"));
        QCoreApplication::setOrganizationName(AppIdentity::organisationName());
        QCoreApplication::setApplicationName(APPLICATION_NAME);
        // Has to run before the first QSettings object opens the file, and after the names and
        // paths above are set.
        const QString message = AppIdentity::keepSettingsReadable();
        QCOMPARE(!message.isEmpty(), refused);
        if (refused)
            QVERIFY2(message.contains(QLatin1String("Trovane Diagnova.conf")), qPrintable(message));

        // Reading and writing the settings now ends, whatever was planted.
        std::atomic<bool> done{false};
        // Written by the reader thread and looked at only after join(), so it needs no lock of its
        // own.
        QVariant value;
        // Opening a planted FIFO could block for good. In a thread of its own that does not stop
        // the test, which watches the deadline meanwhile.
        std::thread reader([&] {
            QSettings store;
            value = store.value(QStringLiteral("firstTimeRun"));
            store.setValue(QStringLiteral("deviceIconDir"), QStringLiteral("/x"));
            // setValue() only notes the change. sync() writes it out, which brings the lock file
            // and the write path into play.
            store.sync();
            done = true;
        });
        QDeadlineTimer deadline(10000);
        while (!done && !deadline.hasExpired())
            QThread::msleep(10);
        // Taken before any FIFO is released: the release may let the reader finish late, and done
        // would then hide that it had been stuck.
        const bool finished = done;
        if (!finished)
            for (const QString& waiting : QStringList{file, fifo, file + QStringLiteral(".lock")})
                releaseFifo(waiting);
        // Has to come before the checks below. A failing check returns from the slot, and
        // destroying a thread that is still joinable ends the whole process.
        reader.join();
        QVERIFY2(finished, "reading the settings waited on the planted file");
        if (!refused)
            QCOMPARE(value.toString(), QStringLiteral("false"));
        // What was planted is still there, as it was.
        if (plant.startsWith(QLatin1String("link")))
            QVERIFY(S_ISLNK(modeOf(file)));
        if (plant == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(modeOf(file)));
    }

private:
    QString path(const QString& name = QString()) const
    {
        // Only puts a path together and creates nothing. It needs the scratch folder, so it works
        // between init() and cleanup().
        return name.isEmpty() ? m_scratch->path() : m_scratch->filePath(name);
    }
    QString logs(const QString& name = QString()) const
    {
        // The folder lies beneath the value that init() gives DIAGNOVA_COMMON_APPDATA, so that the
        // program finds the logs planted here.
        const QString folder = path(QStringLiteral("appdata/Trovane/Servola/Logs"));
        return name.isEmpty() ? folder : folder + u'/' + name;
    }

    std::unique_ptr<CSimulatedPhones> m_phones;
    // Owns the files of the current row; dropping it in cleanup() removes them together with
    // whatever was planted.
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<CScopedEnvironment> m_environment;
};

// Creates a QCoreApplication only, so neither the test nor the program it starts depends on a
// display.
QTEST_GUILESS_MAIN(TestPlantedFiles)
#include "tst_plantedfiles.moc"
