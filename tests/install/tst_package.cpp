/*
 * Runs CPack once on the build tree and lets the Debian tools judge what comes out. initTestCase()
 * makes the packages in a temporary folder and stores their paths, and the tests then read those
 * files through run(). A path that stays empty means that the optional phone library was not
 * built, and the tests that need it skip or leave it out. The checks search the printed output of
 * dpkg-deb and lintian for text, so they depend on how these tools lay out their lines.
 */
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    // Stays -1 unless the program ends by itself, which sets "did not start, crashed or took too
    // long" apart from a real exit code, 0 or above.
    int status = -1;
    QString output;
};

// Runs a program to its end and blocks meanwhile. The output is collected in failing cases too, so
// that the callers can print it as their failure message.
Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Error messages land in the same text as normal output, in the order they arrive.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // waitForFinished() takes milliseconds, so 300000 is five minutes. It also returns false when
    // the program cannot be started, which leaves status at -1.
    if (process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

} // namespace

/** The Debian package of this build, made by CPack and checked by Debian's own tools. */
class TestPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the tests. If it fails or skips, none of them runs, so they
    // can rely on m_package being set.
    void initTestCase()
    {
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("dpkg-deb or dpkg-shlibdeps is not installed (package dpkg-dev)");
        QVERIFY(m_folder.isValid());
        // -G picks the generator, --config names the configuration that CMake wrote into the build
        // folder, and -B sends the packages to the temporary folder instead of the build tree.
        const Run made =
            run(QStringLiteral(DIAGNOVA_CPACK),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                 QStringLiteral(DIAGNOVA_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                 m_folder.path()});
        QVERIFY2(made.status == 0, qPrintable(made.output));
        const QStringList packages =
            QDir(m_folder.path()).entryList({QStringLiteral("diagnova_*.deb")}, QDir::Files);
        // The underscore in the pattern matters: diagnova_1.deb matches, diagnova-phones_1.deb
        // does not, so exactly one file is expected whether or not the phone library was built.
        QCOMPARE(packages.size(), 1);
        m_package = m_folder.filePath(packages.first());
        const QStringList phones =
            QDir(m_folder.path()).entryList({QStringLiteral("diagnova-phones_*.deb")}, QDir::Files);
        if (!phones.isEmpty())
            m_phonesPackage = m_folder.filePath(phones.first());
    }

    void thePhoneLibraryHasAPackageOfItsOwn()
    {
        // Empty when initTestCase() found no such package, which is a valid way to build and not a
        // failure.
        if (m_phonesPackage.isEmpty())
            QSKIP("The phone library is not built here");
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), m_phonesPackage});
        QCOMPARE(info.status, 0);
        QVERIFY(info.output.contains(QLatin1String("Package: diagnova-phones\n")));
        // dpkg-deb -I indents the control fields by one space, so the line break and the space tie
        // the match to a field named exactly Depends; Pre-Depends does not match. Without a match
        // the captured text is empty and each name check below fails.
        static const QRegularExpression depends(QStringLiteral("\n Depends: ([^\n]*)\n"));
        const QString dependencies = depends.match(info.output).captured(1);
        for (const char* package : {"usbmuxd", "libimobiledevice6", "libplist3"})
            QVERIFY2(dependencies.contains(QLatin1String(package)), qPrintable(dependencies));
        const Run list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_phonesPackage});
        for (const char* path : {"./usr/lib/diagnova/phones/libdiagnova-phones.so.1",
                                 "./usr/share/diagnova-phones/registry.ini",
                                 "./usr/share/doc/diagnova-phones/copyright"})
            QVERIFY2(list.output.contains(QLatin1String(path)), path);
        // No udev rules of its own: Debian's packages bring them.
        QVERIFY(!list.output.contains(QLatin1String("udev")));
        // The program recommends it.
        const Run program = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), m_package});
        QVERIFY(program.output.contains(QLatin1String("Recommends: diagnova-phones")));
    }

    void controlFields()
    {
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), m_package});
        QCOMPARE(info.status, 0);
        QVERIFY(info.output.contains(QLatin1String("Package: diagnova\n")));
        // Computed from what the programs link, plus the window system's plugins.
        static const QRegularExpression depends(QStringLiteral("\n Depends: ([^\n]*)\n"));
        const QString dependencies = depends.match(info.output).captured(1);
        // The names are searched as parts of the text, so libqt6core6 is also found in
        // libqt6core6t64, as some Debian releases call it.
        for (const char* package :
             {"qt6-qpa-plugins", "libqt6widgets6", "libqt6core6", "libudev1", "libc6"})
            QVERIFY2(dependencies.contains(QLatin1String(package)), qPrintable(dependencies));
        // No maintainer scripts: nothing needs them.
        for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
            QVERIFY2(!info.output.contains(QLatin1String(script)), qPrintable(info.output));
    }

    void contents()
    {
        const Run list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_package});
        QCOMPARE(list.status, 0);
        for (const char* path :
             {"./usr/bin/diagnova", "./usr/lib/diagnova/substitute/libZezaDEZ.so",
              "./usr/lib/diagnova/substitute/diagnova-sim", "./usr/share/diagnova/registry.ini",
              "./usr/share/diagnova/demo/phones/ada-t900/phone.conf",
              "./usr/share/applications/com.trovane.Diagnova.desktop",
              "./usr/share/man/man1/diagnova.1.gz", "./usr/share/doc/diagnova/copyright"})
            QVERIFY2(list.output.contains(QLatin1String(path)), path);
        // Owned by root, as dpkg installs it.
        for (const QString& line : list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(line.contains(QLatin1String(" root/root ")), qPrintable(line));
        // The listed paths start with "./", so a file in ./etc/ would contain this text.
        QVERIFY(!list.output.contains(QLatin1String("/etc/")));
    }

    void lintianFindsNoError()
    {
        const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
        if (lintian.isEmpty())
            QSKIP("lintian is not installed");
        QStringList packages{m_package};
        if (!m_phonesPackage.isEmpty())
            packages << m_phonesPackage;
        // Both packages go into one call, so the lines checked below may concern either of them.
        const Run checked = run(lintian, packages);
        // A positive exit code is accepted here, since findings can cause one; the lines decide.
        // Only a run that did not end normally, with status -1, fails at this point.
        QVERIFY2(checked.status >= 0, qPrintable(checked.output));
        for (const QString& line : checked.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Lintian starts errors with "E:" and warnings with "W:". An error fails the test with
            // the whole output, a warning is just printed.
            QVERIFY2(!line.startsWith(QLatin1String("E:")), qPrintable(checked.output));
            if (line.startsWith(QLatin1String("W:")))
                qInfo("%s", qPrintable(line));
        }
    }

private:
    // Deletes the packages together with the test object, so the two paths below stay usable
    // through all tests.
    QTemporaryDir m_folder;
    QString m_package;
    QString m_phonesPackage;
};

// Creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
