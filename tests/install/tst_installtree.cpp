/*
 * Installs this build with CMake into temporary folders and examines the result from outside:
 * files, registry, icons, desktop metadata, manual page and the running program. initTestCase
 * fills one tree below m_usr that the later tests only read, while
 * installedProgramRunsOnItsDemoSet installs again at a prefix of its own, because there the
 * program is really started. External programs go through run(), which returns exit status and
 * output together. Tests that need an optional tool, or a machine without a system-wide registry
 * file, skip themselves.
 */
#include "app/shell/ccommandline.h"
#include "base/core/installlayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The desktop entry, the metainfo file and the icons are all named after this id, and the entry's
// Icon line has to repeat it.
constexpr char appId[] = "com.trovane.Diagnova";

struct Run
{
    // Stays -1 when a program can't be started, crashes or runs too long. Exit codes on Unix lie
    // between 0 and 255, so this can't be mistaken for a real one.
    int status = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Error output joins standard output, so failure messages show it, and a test that compares
    // the whole output also notices stray warnings.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // Allows two minutes. After a timeout the status stays -1, the output so far is still
    // returned, and QProcess's destructor ends the program.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

/** `cmake --install` of this build below \a prefix, into \a destdir when given. */
Run install(const QString& prefix, const QString& destdir = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A DESTDIR inherited from the caller, as in a package build, would send the files somewhere
    // other than the prefix.
    if (destdir.isEmpty())
        env.remove(QStringLiteral("DESTDIR"));
    else
        env.insert(QStringLiteral("DESTDIR"), destdir);
    // DESTDIR is put in front of the prefix for the files' location only: with /tmp/x and /usr
    // they land in /tmp/x/usr, while paths written into them still begin with /usr.
    return run(QStringLiteral(DIAGNOVA_CMAKE),
               {QStringLiteral("--install"), QStringLiteral(DIAGNOVA_BUILD_DIR),
                QStringLiteral("--prefix"), prefix},
               env);
}

// A file that can't be read gives empty text. Checks that some text is present then fail, but
// checks that it is absent pass.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

/** The installed tree: `cmake --install` into a temporary DESTDIR, its layout, the desktop
 *  entry and metainfo as the desktop's validators see them, and the installed program running
 *  on its own substitute and demo set without any environment variable. */
class TestInstallTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dest.isValid());
        const Run result = install(QStringLiteral("/usr"), m_dest.path());
        // When this fails, Qt Test runs none of the test functions, so they can rely on a complete
        // installation.
        QVERIFY2(result.status == 0, qPrintable(result.output));
        m_usr = m_dest.filePath(QStringLiteral("usr"));
    }

    void layout()
    {
        // This is the least that must be there. Further files are allowed as long as they pass the
        // checks on place, links and names further down.
        const QStringList expected{
            "bin/diagnova",
            "lib/diagnova/substitute/libZezaDEZ.so",
            "lib/diagnova/substitute/diagnova-sim",
            "share/diagnova/registry.ini",
            "share/diagnova/help/help_en.html",
            "share/diagnova/help/diagnova.png",
            "share/diagnova/demo/phones/ada-t900/phone.conf",
            "share/diagnova/demo/phones/ada-t900/fs/C/Data/Diagnova/"
            "diagnova_log_356938035643809.xml",
            "share/diagnova/demo/phones/.unplugged/ben-b20/phone.conf",
            "share/diagnova/demo/phones/.unplugged/cleo-c30/phone.conf",
            "share/diagnova/demo/appdata/Syncora/ConfServer/Conf_CO356938035643809.xml",
            QStringLiteral("share/applications/%1.desktop").arg(QLatin1String(appId)),
            QStringLiteral("share/metainfo/%1.metainfo.xml").arg(QLatin1String(appId)),
            "share/man/man1/diagnova.1.gz",
            "share/doc/diagnova/copyright",
            "share/doc/diagnova/changelog.gz",
        };
        for (const QString& path : expected)
            QVERIFY2(QFileInfo(m_usr + QLatin1Char('/') + path).isFile(), qPrintable(path));
        for (const QString& program : {QStringLiteral("bin/diagnova"),
                                       QStringLiteral("lib/diagnova/substitute/diagnova-sim")})
            QVERIFY(QFileInfo(m_usr + QLatin1Char('/') + program).isExecutable());

        // Nothing outside the prefix, no link but the phone library's soname beside its file,
        // no build-tree test program.
        QDirIterator it(m_dest.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry = it.nextFileInfo();
            const QString relative = QDir(m_dest.path()).relativeFilePath(entry.filePath());
            QVERIFY2(relative == QLatin1String("usr") || relative.startsWith(QLatin1String("usr/")),
                     qPrintable(relative));
            // A link is accepted only if its name begins with that of the phone library and its
            // target lies in the same folder. A link to an absolute path in the build tree would
            // break once that tree is gone.
            const bool sonameLink =
                entry.fileName().startsWith(QLatin1String("libdiagnova-phones.so")) &&
                QFileInfo(entry.symLinkTarget()).absolutePath() == entry.absolutePath();
            QVERIFY2(!entry.isSymLink() || sonameLink, qPrintable(relative));
            QVERIFY2(!entry.fileName().startsWith(QLatin1String("tst_")), qPrintable(relative));
        }

        // The stand-in names the library where it was installed.
        const QString registry = readText(m_usr + QStringLiteral("/share/diagnova/registry.ini"));
        // The expected path has no DESTDIR in it, as in
        // FSAPI=/usr/lib/diagnova/substitute/libZezaDEZ.so. The newline at the end rules out a
        // longer file name.
        for (const char* module : {"FSAPI", "DMAPI", "MCAPI"})
            QVERIFY2(
                registry.contains(QLatin1String(module) +
                                  QStringLiteral("=/usr/lib/diagnova/substitute/libZezaDEZ.so\n")),
                qPrintable(registry));
        QVERIFY(registry.contains(QLatin1String(
            "[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Trovane Syncora]")));
        // "$<" opens a CMake generator expression, so finding it would mean that the registry
        // template was installed without being expanded.
        QVERIFY(!registry.contains(QLatin1String("$<")));
    }

    void iconsAtTheirSizes()
    {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // The size fills both places of %2: 48 gives
            // share/icons/hicolor/48x48/apps/com.trovane.Diagnova.png.
            const QString path = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png")
                                     .arg(m_usr)
                                     .arg(size)
                                     .arg(QLatin1String(appId));
            const QImage icon(path);
            // A missing file and one that can't be decoded both give a null image.
            QVERIFY2(!icon.isNull(), qPrintable(path));
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
        }
    }

    void desktopEntryValidates()
    {
        const QString tool =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (tool.isEmpty())
            QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        const QString entry =
            QStringLiteral("%1/share/applications/%2.desktop").arg(m_usr, QLatin1String(appId));
        const Run result = run(tool, {entry});
        QVERIFY2(result.status == 0, qPrintable(result.output));
        // Looks at the text as well as the exit status, so a reported error counts even when the
        // tool ends with 0.
        QVERIFY2(!result.output.contains(QLatin1String("error")), qPrintable(result.output));
        // The menu starts the installed program by the name the shell finds it under.
        const QString text = readText(entry);
        // The newlines on both sides make this a match of the whole line: an Exec with a folder or
        // an added argument would fail.
        QVERIFY(text.contains(QLatin1String("\nExec=diagnova\n")));
        QVERIFY(text.contains(QStringLiteral("\nIcon=%1\n").arg(QLatin1String(appId))));
        // The class of the program's windows, by which docks find the entry of a window.
        QVERIFY(text.contains(QLatin1String("\nStartupWMClass=Trovane Diagnova\n")));
    }

    void metainfoValidates()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        if (tool.isEmpty())
            QSKIP("appstreamcli is not installed (package appstream)");
        // With --no-net the validator doesn't look up the addresses in the file, so the result
        // doesn't depend on a network connection.
        const Run result = run(
            tool,
            {QStringLiteral("validate"), QStringLiteral("--no-net"),
             QStringLiteral("%1/share/metainfo/%2.metainfo.xml").arg(m_usr, QLatin1String(appId))});
        QVERIFY2(result.status == 0, qPrintable(result.output));
    }

    void manualPageListsTheExitStatuses()
    {
        const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
        if (gzip.isEmpty())
            QSKIP("gzip is not installed");
        // With -c gzip writes the page to standard output and leaves the installed file as it is.
        const Run page = run(
            gzip, {QStringLiteral("-dc"), m_usr + QStringLiteral("/share/man/man1/diagnova.1.gz")});
        QCOMPARE(page.status, 0);
        QVERIFY(page.output.startsWith(QLatin1String(".TH DIAGNOVA 1 ")));
        const qsizetype section = page.output.indexOf(QLatin1String(".SH EXIT STATUS"));
        QVERIFY(section > 0);
        // Cuts out the section up to the next heading. The search starts one character further on,
        // or it would find this heading again: with headings at 500 and 800, the 300 characters
        // from 500 are taken.
        const QString statuses = page.output.mid(
            section, page.output.indexOf(QLatin1String(".SH "), section + 1) - section);
        // The match takes in the newline on either side, so two status lines need text between
        // them for both to be found.
        static const QRegularExpression statusLine(QStringLiteral("\n\\.B (\\d+)\n"));
        QList<int> listed;
        for (auto it = statusLine.globalMatch(statuses); it.hasNext();)
            listed.append(it.next().captured(1).toInt());
        // Order matters as well as content, so a new exit status has to be added to the manual
        // page and to this list in the same place.
        QCOMPARE(listed, (QList<int>{ExitStatus::Ok, ExitStatus::MiddlewareMissing,
                                     ExitStatus::WizardNotCompleted, ExitStatus::PhoneNotConnected,
                                     ExitStatus::FileNotWritten, ExitStatus::Usage}));
    }

    void installedProgramRunsOnItsDemoSet()
    {
        if (QFileInfo::exists(QStringLiteral("/etc/diagnova/registry.ini")))
            QSKIP("/etc/diagnova/registry.ini exists and names the middleware instead");
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // Installed at a prefix of its own: the program finds its files from its own folder.
        const QString prefix = scratch.filePath(QStringLiteral("prefix"));
        const Run installed = install(prefix);
        QVERIFY2(installed.status == 0, qPrintable(installed.output));
        // Checks the path calculation inside the test first: from the bin folder it must lead to
        // the data folder of the same prefix.
        QCOMPARE(
            InstallLayout::helpPage(InstallLayout::dataFolder(prefix + QStringLiteral("/bin"))),
            prefix + QStringLiteral("/share/diagnova/help/help_en.html"));

        const QString home = scratch.filePath(QStringLiteral("home"));
        const QString runtime = scratch.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
        // The XDG base directory specification asks that the runtime folder be accessible to its
        // owner alone.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A user's shell: no display, nothing of Diagnova's own.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), prefix + QStringLiteral("/bin:/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        const QString report = scratch.filePath(QStringLiteral("out.txt"));
        // Installed with the phone library, the program talks to real phones unless told
        // otherwise: here there is no usbmuxd, so no phone.
        env.insert(QStringLiteral("USBMUXD_SOCKET_ADDRESS"),
                   QStringLiteral("UNIX:") + scratch.filePath(QStringLiteral("no-usbmuxd")));
        // Nor an adb server: none on the port asked, and none started (it would outlive the
        // test on the user's port).
        env.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), QStringLiteral("9"));
        env.insert(QStringLiteral("DIAGNOVA_ADB"), QString());
        const Run real = run(prefix + QStringLiteral("/bin/diagnova"),
                             {QStringLiteral("--report"), report}, env);
        QVERIFY2(real.status == ExitStatus::Ok || real.status == ExitStatus::PhoneNotConnected,
                 qPrintable(real.output));
        // This is the version reported for the demo phone. Since it is absent here, the demo run
        // below, which writes to the same path, must be what puts it there.
        QVERIFY(!readText(report).contains(QLatin1String("V 21.0.045")));
        const Run result = run(prefix + QStringLiteral("/bin/diagnova"),
                               {QStringLiteral("--middleware"), QStringLiteral("demo"),
                                QStringLiteral("--report"), report},
                               env);
        QVERIFY2(result.status == ExitStatus::Ok, qPrintable(result.output));
        // Only the line that says where the report went.
        QCOMPARE(result.output, "diagnova: the report was written to " + report + ".\n");
        const QString text = readText(report);
        QVERIFY(text.contains(QLatin1String("Software version: V 21.0.045, 14-03-2007")));
        // The user's own copy of the demo phones, which plugging and installing change.
        const QString phones = home + QStringLiteral("/.local/share/diagnova-sim/phones");
        QVERIFY(QFileInfo(phones + QStringLiteral("/ada-t900/phone.conf")).isFile());
        QVERIFY(QFileInfo(phones + QStringLiteral("/.unplugged/ben-b20/phone.conf")).isFile());

        // The environment still chooses: no middleware where it points.
        env.insert(QStringLiteral("DIAGNOVA_REGISTRY_FILE"),
                   scratch.filePath(QStringLiteral("none.ini")));
        const Run missing = run(prefix + QStringLiteral("/bin/diagnova"),
                                {QStringLiteral("--report"), report}, env);
        QCOMPARE(missing.status, ExitStatus::MiddlewareMissing);
        // The setting chooses when the command line does not.
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.config/Trovane")));
        QFile settings(home + QStringLiteral("/.config/Trovane/Trovane Diagnova.conf"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nmiddleware=demo\n");
        // Closing writes out the buffered text, which the program started below has to find in the
        // file.
        settings.close();
        // The variable still points to a file that doesn't exist. It is removed so that the
        // setting alone makes the choice.
        env.remove(QStringLiteral("DIAGNOVA_REGISTRY_FILE"));
        const Run set = run(prefix + QStringLiteral("/bin/diagnova"),
                            {QStringLiteral("--report"), report}, env);
        QCOMPARE(set.status, ExitStatus::Ok);
        QVERIFY(readText(report).contains(QLatin1String("Software version: V 21.0.045")));
    }

private:
    QTemporaryDir m_dest;
    // The installed prefix below m_dest, set once by initTestCase. Paths built on it are those on
    // disk, not the /usr paths written into the installed files.
    QString m_usr;
};

QTEST_GUILESS_MAIN(TestInstallTree)
#include "tst_installtree.moc"
