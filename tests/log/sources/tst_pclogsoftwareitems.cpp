// The installed-software items of the PC log: uninstall entries on a scripted registry, and the
// suite's log files from a temporary folder of the test's own.

#include "log/clogitem.h"
#include "log/sources/pc/softwareitems.h"
#include "tests/log/sources/logtreehelpers.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/platform/fakeregistry.h"
#include "tests/support/platform/fakesystemqueries.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace Platform;

// Lets a RegistryValue travel in a QVariant, which addColumn and QFETCH need for the languageName
// rows. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Platform::RegistryValue)

namespace {

using Item = std::unique_ptr<CLogItem>;

const std::u16string uninstall = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The 25 dashes expected under the path in a file dump; the comparisons are exact, so the length
// matters.
const QString rule = QString(25, QLatin1Char('-'));

// Gives the full path of one uninstall entry: entry(u"{1}") is the Uninstall path followed by
// \{1}.
std::u16string entry(const std::u16string& keyName)
{
    return uninstall + u"\\" + keyName;
}

} // namespace

// The functions under test take neither a registry nor a folder as argument, so each test changes
// the surroundings they read: the installed fakes, TMPDIR and the current folder. Qt Test calls
// init() before and cleanup() after every test function and every data row, so nothing set up in
// one row reaches the next. A slot ending in _data only supplies rows to the test of the same
// name.
class TestPcLogSoftwareItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void displayVersionByExactName();
    void displayVersionSkipsUnreadableEntries();
    void displayVersionGivesUp();
    void languageName_data();
    void languageName();
    void suiteSections_data();
    void suiteSections();
    void suiteNotInstalled();
    void middlewareAndDriverVersions();

    void fileDumpTexts();
    void fileDumpUnopenable();
    void suiteFiles();
    void suiteFilesNone();
    void suiteFilesPermissionsLogInCurrentFolder_data();
    void suiteFilesPermissionsLogInCurrentFolder();
    void suiteFilesNewestPermissionsLog();
    void suiteFilesOfOthers();

private:
    std::unique_ptr<CFakeSystemQueries> m_system;
    // Two tests replace this halfway to start again from an empty registry. Such an assignment
    // builds the new fake before the old one is destroyed, so install() is called again
    // afterwards.
    std::unique_ptr<CFakeRegistry> m_registry;
    // The folder TMPDIR points to while a test runs. Destroying the object deletes the folder with
    // its content.
    std::unique_ptr<QTemporaryDir> m_temp;
    // The current folder for the permissions log that the temporary folder lacks.
    std::unique_ptr<QTemporaryDir> m_current;
    // The current folder belongs to the whole process, so it is noted here before init() changes
    // it and put back by cleanup().
    QString m_savedCurrent;
    std::unique_ptr<CScopedEnvironment> m_environment;
};

void TestPcLogSoftwareItems::init()
{
    m_system = std::make_unique<CFakeSystemQueries>();
    m_system->install();
    // These are the two languages the tests expect names for: 0x0409 is 1033 and 0x040B is 1035 in
    // the decimal form the registry values use.
    m_system->setLocaleInfo(0x0409, LocaleItem::LanguageName, u"English (United States)");
    m_system->setLocaleInfo(0x040B, LocaleItem::LanguageName, u"Finnish (Finland)");
    m_registry = std::make_unique<CFakeRegistry>();
    m_registry->install();

    m_savedCurrent = QDir::currentPath();
    m_current = std::make_unique<QTemporaryDir>();
    QVERIFY(m_current->isValid());
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_environment = std::make_unique<CScopedEnvironment>();
    m_environment->set("TMPDIR", QFile::encodeName(m_temp->path()));
    // Proves that Qt really takes its temporary folder from TMPDIR. Otherwise the suite file tests
    // would look at the real temporary folder of the machine, and their results would depend on
    // what lies there.
    QCOMPARE(QDir::temp().absolutePath(), QDir(m_temp->path()).absolutePath());
    // Every test starts in an empty current folder of its own.
    QVERIFY(QDir::setCurrent(m_current->path()));
}

// Takes the surroundings down in dependency order: a folder is deleted only after the process has
// left it or TMPDIR has been let go.
void TestPcLogSoftwareItems::cleanup()
{
    QVERIFY(QDir::setCurrent(m_savedCurrent));
    m_current.reset();
    // Whatever the test did, including the failing opens and reads, each registry key that was
    // opened must have been closed again. The count has to be read before the fake is destroyed.
    QCOMPARE(m_registry->openKeyCount(), std::size_t(0));
    m_registry.reset();
    m_system.reset();
    m_environment.reset();
    m_temp.reset();
}

// Only {3} and {4} carry the exact name. {1} differs in letter case and {2} merely begins with it,
// so a looser comparison would return 1.0 or 2.0.
void TestPcLogSoftwareItems::displayVersionByExactName()
{
    m_registry->setString(entry(u"{1}"), u"DisplayName", u"tethra");
    m_registry->setString(entry(u"{1}"), u"DisplayVersion", u"1.0");
    m_registry->setString(entry(u"{2}"), u"DisplayName", u"Tethra Tools");
    m_registry->setString(entry(u"{2}"), u"DisplayVersion", u"2.0");
    m_registry->setString(entry(u"{3}"), u"DisplayName", u"Tethra");
    m_registry->setString(entry(u"{3}"), u"DisplayVersion", u"7.1.22.0");
    // A second exact match with another version: the result must come from {3}, the first one, and
    // not be 9.9.
    m_registry->setString(entry(u"{4}"), u"DisplayName", u"Tethra");
    m_registry->setString(entry(u"{4}"), u"DisplayVersion", u"9.9");
    m_registry->setString(entry(u"{5}"), u"DisplayName", u"Wirelet");

    QCOMPARE(uninstallDisplayVersion("Tethra"), QStringLiteral("7.1.22.0"));
    // Found without a version: the search ends there.
    QCOMPARE(uninstallDisplayVersion("Wirelet"), QString());
    // Letter case counts, so TETHRA matches nothing, and no entry is called Syncora. An empty
    // QString compares equal to a null one, so these checks accept either.
    QCOMPARE(uninstallDisplayVersion("TETHRA"), QString());
    QCOMPARE(uninstallDisplayVersion("Syncora"), QString());
}

// Entries {1} to {4} each fail in a different way before the readable {5}. Their version texts
// name the failure, so a wrong result shows which entry was not passed over.
void TestPcLogSoftwareItems::displayVersionSkipsUnreadableEntries()
{
    m_registry->setString(entry(u"{1}"), u"DisplayName", u"Tethra");
    m_registry->setString(entry(u"{1}"), u"DisplayVersion", u"unopenable");
    m_registry->failOpen(entry(u"{1}"));
    m_registry->setString(entry(u"{2}"), u"DisplayName", u"Tethra");
    m_registry->setString(entry(u"{2}"), u"DisplayVersion", u"unlisted");
    // Indexes count from 0, so 1 is the second sub-key, {2}: its name cannot even be listed.
    m_registry->failEnumerate(uninstall, 1);
    m_registry->setString(entry(u"{3}"), u"DisplayName", u"Tethra");
    // {3} opens but its name cannot be read. It has no DisplayVersion, so taking it for a match
    // would give an empty result instead of 7.1.
    m_registry->failQuery(entry(u"{3}"), u"DisplayName");
    // With its terminator this name takes 16384 units of 2 bytes, 32768 in all, which is 2 more
    // than the buffer of 32766 bytes. The entry must be skipped, not matched on a shortened name.
    m_registry->setString(entry(u"{4}"), u"DisplayName", std::u16string(16383, u'T'));
    m_registry->setString(entry(u"{4}"), u"DisplayVersion", u"too long a name");
    m_registry->setString(entry(u"{5}"), u"DisplayName", u"Tethra");
    m_registry->setString(entry(u"{5}"), u"DisplayVersion", u"7.1");
    // A key name of 255 characters. The look at the opened paths further down checks that it is
    // never opened.
    m_registry->addKey(entry(std::u16string(255, u'k')));

    QCOMPARE(uninstallDisplayVersion("Tethra"), QStringLiteral("7.1"));
    QCOMPARE(uninstallDisplayVersion(QString(16383, QLatin1Char('T'))), QString());
    // The longest name a buffer of 32766 bytes holds.
    m_registry->setString(entry(u"{4}"), u"DisplayName", std::u16string(16382, u'T'));
    // 16382 characters and the terminator make 16383 units, exactly 32766 bytes, so the same entry
    // is now found.
    QCOMPARE(uninstallDisplayVersion(QString(16382, QLatin1Char('T'))),
             QStringLiteral("too long a name"));

    // The record of opened paths belongs to this fake, so it is fetched before the registry is
    // replaced below.
    const std::vector<std::u16string> opened = m_registry->openedPaths();
    QVERIFY(std::find(opened.begin(), opened.end(), entry(std::u16string(255, u'k'))) ==
            opened.end());

    // A registry with no Uninstall key at all gives the same empty result as a search without a
    // match.
    m_registry = std::make_unique<CFakeRegistry>();
    m_registry->install();
    QCOMPARE(uninstallDisplayVersion("Tethra"), QString());
}

// The two halves set bounds for the number of failures the search puts up with: 10 in a row must
// be tolerated, 1000 must not. The exact limit is left open between them.
void TestPcLogSoftwareItems::displayVersionGivesUp()
{
    // An Uninstall key whose sub-keys keep failing to read is not asked for ever.
    for (int i = 0; i < 1000; ++i)
        m_registry->addKey(entry(u"{" + QString::number(i).toStdU16String() + u"}"));
    // This entry follows {0} to {999}, so it has index 1000. It is readable and would match, which
    // means that an empty result can only come from giving up earlier.
    m_registry->setString(entry(u"{late}"), u"DisplayName", u"Tethra");
    m_registry->setString(entry(u"{late}"), u"DisplayVersion", u"7.1");
    for (std::uint32_t i = 0; i < 1000; ++i)
        m_registry->failEnumerate(uninstall, i);
    QCOMPARE(uninstallDisplayVersion("Tethra"), QString());

    // A few failures are passed over.
    m_registry = std::make_unique<CFakeRegistry>();
    m_registry->install();
    for (int i = 0; i < 10; ++i)
        m_registry->addKey(entry(u"{" + QString::number(i).toStdU16String() + u"}"));
    m_registry->setString(entry(u"{late}"), u"DisplayName", u"Tethra");
    m_registry->setString(entry(u"{late}"), u"DisplayVersion", u"7.1");
    for (std::uint32_t i = 0; i < 10; ++i)
        m_registry->failEnumerate(uninstall, i);
    // Indexes 0 to 9 fail and {late}, at index 10, is still reached.
    QCOMPARE(uninstallDisplayVersion("Tethra"), QStringLiteral("7.1"));
}

// An empty expected text means that no usable number was found; "Unknown" means that the number
// was read but the system has no name for it.
void TestPcLogSoftwareItems::languageName_data()
{
    QTest::addColumn<RegistryValue>("value"); // type RegistryNone: no value at all
    QTest::addColumn<QString>("expected");

    QTest::newRow("decimal text") << CRegistryTree::stringValue(u"1033")
                                  << "English (United States)";
    QTest::newRow("DWORD") << CRegistryTree::dwordValue(1035) << "Finnish (Finland)";
    // 1031 is a proper number but not one of the two languages init() sets up.
    QTest::newRow("unknown language") << CRegistryTree::dwordValue(1031) << "Unknown";
    QTest::newRow("not a number") << CRegistryTree::stringValue(u"English") << "";
    // 0x409 equals 1033, yet text counts only when written in decimal.
    QTest::newRow("hexadecimal") << CRegistryTree::stringValue(u"0x409") << "";
    QTest::newRow("empty") << CRegistryTree::stringValue(u"") << "";
    QTest::newRow("missing") << RegistryValue() << "";
}

void TestPcLogSoftwareItems::languageName()
{
    QFETCH(RegistryValue, value);
    QFETCH(QString, expected);
    // The key is made even for the "missing" row, so that row tests a key without the value rather
    // than an absent key.
    m_registry->addKey(entry(u"Trovane Syncora"));
    if (value.type != RegistryNone)
        m_registry->setValue(entry(u"Trovane Syncora"), u"Language", value);
    QCOMPARE(uninstallLanguageName("Trovane Syncora"), expected);
    // The language is looked up by the name of the key itself, as this key has no DisplayName. The
    // whole name must agree: the shorter edition's key does not answer for the longer name.
    QCOMPARE(uninstallLanguageName("Trovane Syncora Enterprise Edition"), QString());
}

// Each row leaves at least one of version and language in place, since the section appears when
// either is found. The one that is lacking shows as "Not available".
void TestPcLogSoftwareItems::suiteSections_data()
{
    QTest::addColumn<bool>("enterprise");
    QTest::addColumn<QString>("version");  // empty: no DisplayName entry
    QTest::addColumn<QString>("language"); // empty: no Language value
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<QString>("shownLanguage");

    QTest::newRow("installed") << false << "7.1.18.0"
                               << "1033"
                               << "7.1.18.0"
                               << "English (United States)";
    QTest::newRow("without Language") << false << "7.1.18.0"
                                      << ""
                                      << "7.1.18.0"
                                      << "Not available";
    QTest::newRow("only Language") << false << ""
                                   << "1033"
                                   << "Not available"
                                   << "English (United States)";
    QTest::newRow("enterprise") << true << "7.0.3.1"
                                << "1035"
                                << "7.0.3.1"
                                << "Finnish (Finland)";
}

void TestPcLogSoftwareItems::suiteSections()
{
    QFETCH(bool, enterprise);
    QFETCH(QString, version);
    QFETCH(QString, language);
    QFETCH(QString, shownVersion);
    QFETCH(QString, shownLanguage);

    const QString name = enterprise ? QStringLiteral("Trovane Syncora Enterprise Edition")
                                    : QStringLiteral("Trovane Syncora");
    // One key serves both lookups: its own name leads to the language, and its DisplayName value,
    // set below, leads to the version.
    const std::u16string key = entry(name.toStdU16String());
    m_registry->addKey(key);
    if (!version.isEmpty()) {
        m_registry->setString(key, u"DisplayName", name.toStdU16String());
        m_registry->setString(key, u"DisplayVersion", version.toStdU16String());
    }
    if (!language.isEmpty())
        m_registry->setString(key, u"Language", language.toStdU16String());

    // The function hands over a raw pointer that the caller must delete, hence the Item around it.
    // It is null when the edition is not installed.
    const Item item(enterprise ? syncoraEnterpriseItem() : syncoraItem());
    QVERIFY(item);
    QCOMPARE(item->name(), name);
    QVERIFY(!item->hasValue());
    QCOMPARE(childNames(item.get()), QStringList({"Version", "Language"}));
    QCOMPARE(childValue(item.get(), "Version"), shownVersion);
    QCOMPARE(childValue(item.get(), "Language"), shownLanguage);

    // The other edition is not installed.
    const Item other(enterprise ? syncoraItem() : syncoraEnterpriseItem());
    // One edition's name is the beginning of the other's, so this also checks that the two are not
    // mixed up.
    QVERIFY(!other);
}

void TestPcLogSoftwareItems::suiteNotInstalled()
{
    QVERIFY(!Item(syncoraItem()));
    // A name that matches only without regard to letter case is not the suite.
    m_registry->setString(entry(u"{9}"), u"DisplayName", u"trovane syncora");
    m_registry->setString(entry(u"{9}"), u"DisplayVersion", u"7.1");
    QVERIFY(!Item(syncoraItem()));
    // A language whose number is no number counts as none.
    m_registry->setString(entry(u"Trovane Syncora"), u"Language", u"English");
    // The entry {9} is still there, but neither it nor the unusable language counts, so both parts
    // are empty and no section is made.
    QVERIFY(!Item(syncoraItem()));
}

void TestPcLogSoftwareItems::middlewareAndDriverVersions()
{
    // Unlike the suite sections, these items exist even when nothing is installed, and then say
    // "Not available".
    Item tethra(tethraVersionItem());
    Item wirelet(wireletVersionItem());
    QCOMPARE(tethra->name(), QStringLiteral("Tethra version"));
    QCOMPARE(tethra->value(), QStringLiteral("Not available"));
    QCOMPARE(wirelet->name(), QStringLiteral("Wirelet version"));
    QCOMPARE(wirelet->value(), QStringLiteral("Not available"));

    m_registry->setString(entry(u"{A}"), u"DisplayName", u"Wirelet");
    m_registry->setString(entry(u"{A}"), u"DisplayVersion", u"7.0.5.0");
    m_registry->setString(entry(u"{B}"), u"DisplayName", u"Tethra");
    m_registry->setString(entry(u"{B}"), u"DisplayVersion", u"7.1.22.0");
    // The items are built afresh because the first pair was made while the registry was still
    // empty.
    tethra.reset(tethraVersionItem());
    wirelet.reset(wireletVersionItem());
    QCOMPARE(tethra->value(), QStringLiteral("7.1.22.0"));
    QCOMPARE(wirelet->value(), QStringLiteral("7.0.5.0"));
}

void TestPcLogSoftwareItems::fileDumpTexts()
{
    const QString plain = m_temp->filePath("plain.log");
    QVERIFY(writeFile(plain, "first line\r\nsecond line\n"));
    // A dump is the native path, the dashes, a blank line and then the text. The \r\n of the first
    // line must come out as a plain \n.
    QCOMPARE(fileDump(plain),
             QDir::toNativeSeparators(plain) + "\n" + rule + "\n\n" + "first line\nsecond line\n");

    const QString marked = m_temp->filePath("marked.log");
    // The bytes FF FE mark little-endian UTF-16. Three characters of 2 bytes make the 6 bytes
    // after them, copied in the byte order of the host, which must therefore be little-endian. The
    // lengths are given because the data contains zero bytes.
    QVERIFY(writeFile(marked, QByteArray("\xFF\xFE", 2) +
                                  QByteArray(reinterpret_cast<const char*>(u"S\u00fcd"), 6)));
    QCOMPARE(fileDump(marked),
             QDir::toNativeSeparators(marked) + "\n" + rule + "\n\n" + QString::fromUtf8("Süd"));

    const QString empty = m_temp->filePath("empty.log");
    QVERIFY(writeFile(empty, ""));
    // An empty file gives the heading alone, without a message, and so differs from a missing one.
    QCOMPARE(fileDump(empty), QDir::toNativeSeparators(empty) + "\n" + rule + "\n\n");

    const QString missing = m_temp->filePath("missing.log");
    QCOMPARE(fileDump(missing),
             QDir::toNativeSeparators(missing) + "\n" + rule + "\n\nFile not found.\n");
}

void TestPcLogSoftwareItems::fileDumpUnopenable()
{
    // A folder exists but does not open as a file; so does a file without read permission
    // (unless the tests run with the rights to read it anyway).
    const QString folder = m_temp->filePath("folder.log");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(fileDump(folder),
             QDir::toNativeSeparators(folder) + "\n" + rule + "\n\nFile could not be opened.\n");

    const QString locked = m_temp->filePath("locked.log");
    QVERIFY(writeFile(locked, "secret"));
    // Only writing is left to the owner, so opening for reading fails. Root may read the file
    // regardless, which is why the check below is left out for it.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    if (::geteuid() != 0)
        QCOMPARE(fileDump(locked), QDir::toNativeSeparators(locked) + "\n" + rule +
                                       "\n\nFile could not be opened.\n");
}

void TestPcLogSoftwareItems::suiteFiles()
{
    QVERIFY(writeFile(m_temp->filePath("Tethra.log"), "middleware\n"));
    QVERIFY(writeFile(m_temp->filePath("Wirelet.log"), "driver\n"));
    // A folder in place of a log: it must still be listed under its name, with the message that it
    // could not be opened.
    QVERIFY(QDir().mkpath(m_temp->filePath("TrovaneSyncora.log")));
    QVERIFY(writeFile(m_temp->filePath("HuxRegPermissions_1.log"), "permissions\n"));
    // A file with a name the suite does not use must not turn up among the children.
    QVERIFY(writeFile(m_temp->filePath("Other.log"), "other\n"));

    const Item item(syncoraFilesItem());
    QVERIFY(item);
    QCOMPARE(item->name(), QStringLiteral("Trovane Syncora files"));
    QVERIFY(!item->hasValue());
    // The order is fixed by the item and differs from the order in which the files were written.
    // The permissions log is listed without the _1 of its file name.
    QCOMPARE(childNames(item.get()), QStringList({"Wirelet.log", "TrovaneSyncora.log", "Tethra.log",
                                                  "HuxRegPermissions.log"}));
    QCOMPARE(childValue(item.get(), "Wirelet.log"), fileDump(m_temp->filePath("Wirelet.log")));
    QVERIFY(childValue(item.get(), "Wirelet.log").endsWith("\n\ndriver\n"));
    QVERIFY(childValue(item.get(), "TrovaneSyncora.log").endsWith("File could not be opened.\n"));
    QCOMPARE(childValue(item.get(), "HuxRegPermissions.log"),
             fileDump(m_temp->filePath("HuxRegPermissions_1.log")));
}

void TestPcLogSoftwareItems::suiteFilesNone()
{
    QVERIFY(writeFile(m_temp->filePath("Other.log"), "other\n"));
    QVERIFY(!Item(syncoraFilesItem()));

    // Nor does a dangling link where the permissions log would be.
    QVERIFY(QFile::link(m_temp->filePath("gone.log"), "HuxRegPermissions.log"));
    // The link's relative name puts it in the current folder, which init() has made an empty one
    // of the test's own. Its target was never written, so the link counts as no file.
    QVERIFY(!Item(syncoraFilesItem()));
}

// The kind says what is placed in the current folder, inTemp adds a permissions log to the
// temporary folder, and expectedEnd is what must follow the dashes.
void TestPcLogSoftwareItems::suiteFilesPermissionsLogInCurrentFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("inTemp");
    QTest::addColumn<QString>("expectedEnd");

    QTest::newRow("own file") << "own" << false << "\n\nthe suite's\n";
    QTest::newRow("the temporary folder's wins") << "own" << true << "\n\nnewer\n";
    QTest::newRow("link") << "link" << false << "\n\nFile could not be opened.\n";
    QTest::newRow("another user's") << "foreign" << false << "\n\nFile could not be opened.\n";
}

void TestPcLogSoftwareItems::suiteFilesPermissionsLogInCurrentFolder()
{
    QFETCH(QString, kind);
    QFETCH(bool, inTemp);
    QFETCH(QString, expectedEnd);

    const QString name = QStringLiteral("HuxRegPermissions.log");
    const QString placed = m_current->filePath(name);
    // The link's target lies in a third folder, outside both places that are searched.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    if (kind == "link") {
        QVERIFY(writeFile(elsewhere.filePath("private.txt"), "private\n"));
        QVERIFY(QFile::link(elsewhere.filePath("private.txt"), placed));
    } else {
        QVERIFY(writeFile(placed, "the suite's\n"));
    }
    if (kind == "foreign") {
        // Only a privileged test run can give a file to someone else.
        if (::geteuid() != 0)
            QSKIP("not running as root: cannot make another user's file");
        // The new owner and group are not root's, so the file no longer belongs to the user
        // running the test.
        QCOMPARE(::chown(QFile::encodeName(placed).constData(), 65534, 65534), 0);
    }
    if (inTemp)
        QVERIFY(writeFile(m_temp->filePath("HuxRegPermissions_2.log"), "newer\n"));

    const Item item(syncoraFilesItem());
    QVERIFY(item);
    QCOMPARE(childNames(item.get()), QStringList({name}));
    const QString value = childValue(item.get(), name);
    // A log from the current folder is shown by its bare name, one from the temporary folder by
    // its full path.
    const QString shownPath =
        inTemp ? QDir::toNativeSeparators(m_temp->filePath("HuxRegPermissions_2.log")) : name;
    // The whole value is compared, so for a link no part of the target's text may appear.
    QCOMPARE(value, shownPath + "\n" + rule + expectedEnd);
}

void TestPcLogSoftwareItems::suiteFilesNewestPermissionsLog()
{
    // The times are set explicitly, a minute apart, because files written one after another could
    // end up with equal times.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QDateTime later = earlier.addSecs(60);
    const QStringList names = {"HuxRegPermissions_a.log", "HuxRegPermissions_B.log",
                               "HuxRegPermissions_0.log", "HuxRegPermissions_z.log"};
    // Each file contains its own name, so the end of the dump tells which one was chosen.
    for (const QString& name : names)
        QVERIFY(writeFile(m_temp->filePath(name), name.toUtf8()));
    QVERIFY(setModified(m_temp->filePath("HuxRegPermissions_a.log"), later));
    QVERIFY(setModified(m_temp->filePath("HuxRegPermissions_B.log"), later));
    QVERIFY(setModified(m_temp->filePath("HuxRegPermissions_0.log"), earlier));
    // z comes last by name but is older, so it wins only if the time is not compared first.
    // Between a and B, a comparison by character code would choose a (0x61 against 0x42).
    QVERIFY(setModified(m_temp->filePath("HuxRegPermissions_z.log"), earlier));

    // Equally new: the later name without regard to letter case ("a" < "B").
    const Item item(syncoraFilesItem());
    QVERIFY(item);
    QCOMPARE(childNames(item.get()), QStringList({"HuxRegPermissions.log"}));
    QVERIFY(childValue(item.get(), "HuxRegPermissions.log").endsWith("HuxRegPermissions_B.log"));
}

void TestPcLogSoftwareItems::suiteFilesOfOthers()
{
    // The temporary folder is shared: a link planted there is not followed.
    QTemporaryDir elsewhere;
    QVERIFY(writeFile(elsewhere.filePath("private.txt"), "private"));
    QVERIFY(QFile::link(elsewhere.filePath("private.txt"), m_temp->filePath("Tethra.log")));
    Item item(syncoraFilesItem());
    QVERIFY(item);
    // The link is still listed by its name; only its content is withheld.
    QCOMPARE(childNames(item.get()), QStringList({"Tethra.log"}));
    QCOMPARE(childValue(item.get(), "Tethra.log"),
             QDir::toNativeSeparators(m_temp->filePath("Tethra.log")) + "\n" + rule +
                 "\n\nFile could not be opened.\n");

    // Nor is a file of another user's (only a privileged test run can make one).
    if (::geteuid() == 0) {
        const QString foreign = m_temp->filePath("Wirelet.log");
        QVERIFY(writeFile(foreign, "someone else's"));
        QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        // The item is built again to take in the new file. The link from above is still there, so
        // only the child for this file is looked at.
        item.reset(syncoraFilesItem());
        QVERIFY(childValue(item.get(), "Wirelet.log").endsWith("File could not be opened.\n"));
    }
}

// The tests need no windows, so a QCoreApplication is enough. The class is declared in this source
// file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestPcLogSoftwareItems)
#include "tst_pclogsoftwareitems.moc"
