/*
 * Runs InstalledDefaults against a made-up installation and judges it by what it leaves behind:
 * the values of environment variables and the files below the user's data folder. init gives each
 * test a new scratch folder, unsets the three variables and points XDG_DATA_HOME into the scratch
 * folder, so the copied demo phones land there and not in the tester's home. copyTree and
 * middlewareFrom are also called directly, for the cases they refuse. Some expectations depend on
 * the machine, because system-wide files under /etc and /var/lib change what apply sets.
 */
#include "app/shell/installeddefaults.h"
#include "tests/support/cscopedenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the missing parent folders first, which lets init lay out a deep tree by naming its
// files alone.
bool writeFile(const QString& path, const QByteArray& data)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

/** Every entry below \a folder with its content, in name order. */
QStringList tree(const QString& folder)
{
    QStringList entries;
    // Without QDir::Hidden the .unplugged folder would be passed over, and a copy that lost it
    // would still compare equal.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        // Names relative to the folder make trees in different places comparable. A file becomes
        // an entry such as "ada/phone.conf=serial = 1\n", while folders and links give their name
        // alone, so an empty folder counts as well.
        QString line = QDir(folder).relativeFilePath(entry.filePath());
        if (entry.isFile() && !entry.isSymLink()) {
            QFile file(entry.filePath());
            file.open(QIODevice::ReadOnly);
            line += QLatin1Char('=') + QString::fromUtf8(file.readAll());
        }
        entries.append(line);
    }
    // The iterator returns entries in no particular order, so two equal trees could otherwise
    // yield different lists.
    entries.sort();
    return entries;
}

// init clears these before each test, and nothingWithoutADataFolder expects them to be still empty
// after apply.
const char* const variables[] = {"DIAGNOVA_REGISTRY_FILE", "DIAGNOVA_SIM_PHONES",
                                 "DIAGNOVA_COMMON_APPDATA"};

} // namespace

/** What an installed program runs on when nothing names anything else: the registry stand-in,
 *  the user's copy of the demo phones and the demo's suite files of its data folder. */
class TestInstalledDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The folder has to exist before the first call of path(), which dereferences m_scratch.
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        m_environment = std::make_unique<CScopedEnvironment>();
        for (const char* name : variables)
            m_environment->unset(name);
        m_environment->set("XDG_DATA_HOME", path("userdata").toLocal8Bit());

        // No diagnova-phones folder stands beside this one, so apply finds no phone library here
        // and the tests on m_data see the demo defaults.
        m_data = path("prefix/share/diagnova");
        QVERIFY(writeFile(m_data + "/registry.ini", "[SOFTWARE\\Tethra\\API]\n"));
        QVERIFY(writeFile(m_data + "/demo/phones/ada/phone.conf", "serial = 1\n"));
        QVERIFY(writeFile(m_data + "/demo/phones/ada/fs/C/Data/log.xml", "<log/>"));
        QVERIFY(writeFile(m_data + "/demo/phones/.unplugged/ben/phone.conf", "serial = 2\n"));
        // An empty folder, to show that folders are copied for their own sake and not just as
        // parents of files.
        QVERIFY(QDir().mkpath(m_data + "/demo/phones/ada/fs/E"));
        QVERIFY(writeFile(m_data + "/demo/appdata/Syncora/ConfServer/a.xml", "<a/>"));
    }
    void cleanup()
    {
        m_environment.reset();
        m_scratch.reset();
    }

    void copiesTheWholeTree()
    {
        const QString source = m_data + "/demo/phones";
        QVERIFY(QFile::link(source + "/ada/phone.conf", source + "/ada/link.conf"));
        const QString target = path("copy/phones");
        QVERIFY(InstalledDefaults::copyTree(source, target));
        // Taken while the link is in the source. tree() lists a link without content, so its bare
        // name is enough to remove the entry.
        QStringList expected = tree(source);
        // Links are not followed nor copied.
        expected.removeAll(QStringLiteral("ada/link.conf"));
        QCOMPARE(tree(target), expected);
        QVERIFY(tree(target).contains(QStringLiteral(".unplugged/ben/phone.conf=serial = 2\n")));
        QVERIFY(tree(target).contains(QStringLiteral("ada/fs/E")));
        // Nothing but the copy is left beside it.
        QCOMPARE(
            QDir(path("copy")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"phones"});
    }

    void refusesWhatItCannotCopy_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<int>("extraFiles");

        // The last two rows use a source that copiesTheWholeTree copies successfully, so it is the
        // existing target or the 1030 added files that bring about the refusal.
        QTest::newRow("no source") << "missing" << false << 0;
        QTest::newRow("target exists") << "prefix/share/diagnova/demo/phones" << true << 0;
        QTest::newRow("too many entries") << "prefix/share/diagnova/demo/phones" << false << 1030;
    }

    void refusesWhatItCannotCopy()
    {
        QFETCH(QString, source);
        QFETCH(bool, targetExists);
        QFETCH(int, extraFiles);

        if (extraFiles > 0)
            QVERIFY(QDir().mkpath(path(source) + QStringLiteral("/many")));
        // Each temporary QFile creates an empty file and closes it at once, so the loop doesn't
        // hold 1030 files open.
        for (int i = 0; i < extraFiles; ++i)
            QVERIFY(
                QFile(path(source) + QStringLiteral("/many/%1").arg(i)).open(QIODevice::WriteOnly));
        const QString target = path("copy/phones");
        if (targetExists)
            QVERIFY(writeFile(target + "/mine", "mine"));
        // A refused copy must leave no trace: the file "mine" survives where the target existed,
        // and in the other rows the listing is empty before and after.
        const QStringList before = tree(path("copy"));
        QVERIFY(!InstalledDefaults::copyTree(path(source), target));
        QCOMPARE(tree(path("copy")), before);
    }

    void installedDefaultsWhenNothingElseIsNamed()
    {
        InstalledDefaults::apply(m_data);
        const QString phones = path("userdata/diagnova-sim/phones");
        QCOMPARE(tree(phones), tree(m_data + "/demo/phones"));
        // The copy is made without announcing it: the variable stays unset, although the phones
        // now lie in the user's folder.
        QCOMPARE(qEnvironmentVariable("DIAGNOVA_SIM_PHONES"), QString());
        // A registry file or data folders installed on the machine itself take precedence over the
        // defaults, so the expected value depends on where the test runs.
        if (QFileInfo::exists(QStringLiteral("/etc/diagnova/registry.ini")))
            QCOMPARE(qEnvironmentVariable("DIAGNOVA_REGISTRY_FILE"), QString());
        else
            QCOMPARE(qEnvironmentVariable("DIAGNOVA_REGISTRY_FILE"), m_data + "/registry.ini");
        if (QFileInfo::exists(QStringLiteral("/var/lib/Syncora")) ||
            QFileInfo::exists(QStringLiteral("/var/lib/Trovane")))
            QCOMPARE(qEnvironmentVariable("DIAGNOVA_COMMON_APPDATA"), QString());
        else
            QCOMPARE(qEnvironmentVariable("DIAGNOVA_COMMON_APPDATA"), m_data + "/demo/appdata");

        // A second start keeps the user's phones as they are now.
        QVERIFY(writeFile(phones + "/ada/fs/C/Data/Installs/Diagnova.sis", "installed"));
        InstalledDefaults::apply(m_data);
        QVERIFY(QFileInfo::exists(phones + "/ada/fs/C/Data/Installs/Diagnova.sis"));
    }

    void theEnvironmentChoosesFirst()
    {
        m_environment->set("DIAGNOVA_REGISTRY_FILE", "/elsewhere/registry.ini");
        m_environment->set("DIAGNOVA_SIM_PHONES", path("mine").toLocal8Bit());
        m_environment->set("DIAGNOVA_COMMON_APPDATA", "/elsewhere/appdata");
        InstalledDefaults::apply(m_data);
        QCOMPARE(qEnvironmentVariable("DIAGNOVA_REGISTRY_FILE"),
                 QStringLiteral("/elsewhere/registry.ini"));
        QCOMPARE(qEnvironmentVariable("DIAGNOVA_COMMON_APPDATA"),
                 QStringLiteral("/elsewhere/appdata"));
        // With DIAGNOVA_SIM_PHONES set nothing is copied, neither to the default place nor to the
        // folder it names.
        QVERIFY(!QFileInfo::exists(path("userdata")));
        QVERIFY(!QFileInfo::exists(path("mine")));
    }

    void thePhoneLibraryWhenInstalled_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("environment"); // DIAGNOVA_REGISTRY_FILE names another file
        QTest::addColumn<QString>("registry"); // "phones", "demo" or "other"
        // An explicit choice of phones or demo beats the environment variable, whereas Default
        // gives way to it.
        QTest::newRow("nothing named")
            << int(InstalledDefaults::Middleware::Default) << false << "phones";
        QTest::newRow("the environment names one")
            << int(InstalledDefaults::Middleware::Default) << true << "other";
        QTest::newRow("phones asked for")
            << int(InstalledDefaults::Middleware::Phones) << true << "phones";
        QTest::newRow("demo asked for")
            << int(InstalledDefaults::Middleware::Demo) << true << "demo";
    }

    void thePhoneLibraryWhenInstalled()
    {
        QFETCH(int, choice);
        QFETCH(bool, environment);
        QFETCH(QString, registry);
        if (!environment && QFileInfo::exists(QStringLiteral("/etc/diagnova/registry.ini")))
            QSKIP("/etc/diagnova/registry.ini exists and names the middleware instead");
        // The phone library's package puts its stand-in beside the program's data folder.
        const QString phones = path("share/diagnova-phones/registry.ini");
        QVERIFY(writeFile(phones, "[SOFTWARE\\Tethra\\API]\n"));
        const QString data = path("share/diagnova");
        // The data folder gets demo phones and a registry of its own, so both defaults are
        // available and the choice between them is really tested.
        QVERIFY(QDir().mkpath(data + "/demo/phones/ada"));
        QVERIFY(writeFile(data + "/registry.ini", "[SOFTWARE\\Tethra\\API]\n"));
        if (environment)
            m_environment->set("DIAGNOVA_REGISTRY_FILE", "/elsewhere/registry.ini");
        QCOMPARE(InstalledDefaults::phoneLibraryRegistry(data), phones);
        InstalledDefaults::apply(data, InstalledDefaults::Middleware(choice));
        const QString expected = registry == "phones" ? phones
                                 : registry == "demo" ? data + "/registry.ini"
                                                      : QStringLiteral("/elsewhere/registry.ini");
        QCOMPARE(qEnvironmentVariable("DIAGNOVA_REGISTRY_FILE"), expected);
        // The demo phones are copied for the substitute only.
        QCOMPARE(QFileInfo::exists(path("userdata/diagnova-sim/phones")), registry != "phones");
    }

    void middlewareNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("valid");
        QTest::newRow("phones") << "phones" << int(InstalledDefaults::Middleware::Phones) << true;
        QTest::newRow("demo") << "demo" << int(InstalledDefaults::Middleware::Demo) << true;
        // Empty text and unknown text both give Default, and only the ok flag tells them apart.
        // Names are matched with their letter case, so "Phones" is refused.
        QTest::newRow("nothing") << "" << int(InstalledDefaults::Middleware::Default) << true;
        QTest::newRow("other letter case")
            << "Phones" << int(InstalledDefaults::Middleware::Default) << false;
        QTest::newRow("a path") << "/usr/lib/x.so" << int(InstalledDefaults::Middleware::Default)
                                << false;
    }

    void middlewareNames()
    {
        QFETCH(QString, text);
        QFETCH(int, choice);
        QFETCH(bool, valid);
        // Starts as the opposite of the expected value, so the test fails if middlewareFrom never
        // writes the flag.
        bool ok = !valid;
        QCOMPARE(int(InstalledDefaults::middlewareFrom(text, &ok)), choice);
        QCOMPARE(ok, valid);
    }

    void nothingWithoutADataFolder()
    {
        InstalledDefaults::apply(QString());
        for (const char* name : variables)
            QVERIFY2(qEnvironmentVariableIsEmpty(name), name);
        QVERIFY(!QFileInfo::exists(path("userdata")));
    }

private:
    // Usable only between init and cleanup, while m_scratch holds a folder.
    QString path(const QString& name) const { return m_scratch->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<CScopedEnvironment> m_environment;
    QString m_data;
};

QTEST_GUILESS_MAIN(TestInstalledDefaults)
#include "tst_installeddefaults.moc"
