// The item-handler log sources: running handlers in order into sections, and the PC log's
// registration table on scripted platform answers.

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/sources/pc/citemhandlerlogsource.h"
#include "log/sources/pc/cwindowsenvlogsource.h"
#include "tests/log/sources/logtreehelpers.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/platform/fakedevicesetup.h"
#include "tests/support/platform/fakeregistry.h"
#include "tests/support/platform/fakesystemqueries.h"
#include "tests/support/progresssteps.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Handlers are plain functions with no state of their own, so they count their calls here. init()
// sets the counter back, or a test would see calls made by an earlier one.
int g_calls = 0;

CLogItem* firstItem()
{
    ++g_calls;
    return new CLogItem("first", "1");
}

// Stands for a handler that has nothing to show. It counts its call all the same, so a test can
// tell "ran without a result" from "did not run".
CLogItem* nothing()
{
    ++g_calls;
    return nullptr;
}

CLogItem* secondItem()
{
    ++g_calls;
    return new CLogItem("second", "2");
}

// Gives an item that has a child of its own, to show that a whole subtree survives being hung
// below a section.
CLogItem* sectionItem()
{
    ++g_calls;
    auto* section = new CLogItem("section");
    section->appendChild(new CLogItem("inner", "3"));
    return section;
}

// The using declaration makes registerHandler() public, so each test can build its own small table
// from the functions above.
class CTestSource : public CItemHandlerLogSource
{
public:
    CTestSource()
        : CItemHandlerLogSource("Test log")
    {
    }

    using CItemHandlerLogSource::registerHandler;
};

// Both ends are included: range(13, 17) gives the five numbers 13 to 17. With from above to, the
// list is empty.
QList<int> range(int from, int to)
{
    QList<int> numbers;
    for (int i = from; i <= to; ++i)
        numbers.append(i);
    return numbers;
}

// The order counts, since these lists are compared with the child names as they stand in the tree.
const QStringList operatingSystemItems = {"Windows version",           "Windows Service Pack",
                                          "Operating system language", "Primary user group",
                                          "Windows shell folders",     "Windows locale information",
                                          "Environment variables",     "Time zone information"};
const QStringList hardwareItems = {"USB manufacturer", "Infrared manufacturer",
                                   "Bluetooth manufacturer", "Bluetooth information"};

} // namespace

class TestPcLogSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void noHandlers();
    void handlersInOrder();
    void retrieveTwice();
    void fillsTheContentItIsGiven();

    void registrationTable();
    void suiteSectionsWhenInstalled();
};

void TestPcLogSource::init()
{
    g_calls = 0;
}

void TestPcLogSource::noHandlers()
{
    CTestSource source;
    QCOMPARE(source.stepCount(), 0);
    QSignalSpy progress(&source, &CProgressReporter::progressChanged);
    // The content gets a status before the run, so being valid afterwards has to come from
    // retrieve() itself, even with no handler to call.
    source.content()->setStatus(2);
    source.retrieve();
    QVERIFY(source.content()->isValid());
    QVERIFY(source.content()->isEmpty());
    QVERIFY(!source.content()->rootItem());
    QVERIFY(progress.isEmpty());
}

void TestPcLogSource::handlersInOrder()
{
    CTestSource source;
    // The first argument is the path of sections an item goes below. "S" comes up again after "T",
    // so the later handler has to find the existing section instead of opening a second one.
    source.registerHandler({"S"}, firstItem);
    source.registerHandler({"S"}, nothing);
    source.registerHandler({"T"}, nothing);
    source.registerHandler({"S"}, secondItem);
    source.registerHandler({"U", "V"}, sectionItem);
    // Steps count registrations, not sections or items: the two handlers that return null are
    // among the five.
    QCOMPARE(source.stepCount(), 5);
    QCOMPARE(source.title(), QStringLiteral("Test log"));
    QVERIFY(source.isStructured());

    // With an offset of 12, the five handlers report 12 + 1 to 12 + 5, that is 13 to 17. The
    // handlers without an item must report too, or the sequence would have gaps.
    source.setStepOffset(12);
    QSignalSpy progress(&source, &CProgressReporter::progressChanged);
    source.retrieve();
    QCOMPARE(g_calls, 5);
    QCOMPARE(progressSteps(progress), range(13, 17));

    CLogContent* content = source.content();
    QVERIFY(content->isValid());
    QVERIFY(!content->isEmpty());
    const CLogItem* root = content->rootItem();
    // A section whose handlers all gave nothing does not appear.
    QCOMPARE(childNames(root), QStringList({"S", "U"}));
    QCOMPARE(childNames(childNamed(root, "S")), QStringList({"first", "second"}));
    // A path of two names gives two nested sections, and the handler's item hangs below the inner
    // one: U, V, section, inner.
    const CLogItem* v = childNamed(childNamed(root, "U"), "V");
    QCOMPARE(childNames(v), QStringList({"section"}));
    QCOMPARE(childValue(childNamed(v, "section"), "inner"), QStringLiteral("3"));
}

// A second run has to replace the tree of the first. If it added to it, "S" would list first,
// second, first, second, or the root would show "S" twice.
void TestPcLogSource::retrieveTwice()
{
    CTestSource source;
    source.registerHandler({"S"}, firstItem);
    source.registerHandler({"S"}, secondItem);
    source.retrieve();
    source.retrieve();
    const CLogItem* root = source.content()->rootItem();
    QCOMPARE(childNames(root), QStringList({"S"}));
    QCOMPARE(childNames(childNamed(root, "S")), QStringList({"first", "second"}));
}

void TestPcLogSource::fillsTheContentItIsGiven()
{
    CTestSource source;
    source.registerHandler({"S"}, firstItem);
    // The flag has to suit the source: true goes with a source that fills a tree of items, as
    // here.
    CLogContent standIn(true, source.title());
    source.setThreadContent(&standIn);
    source.retrieve();
    // Null ends the redirection. standIn is declared after source and so destroyed before it;
    // without this call the source would outlive the content it points to.
    source.setThreadContent(nullptr);

    QVERIFY(standIn.isValid());
    QCOMPARE(childNames(standIn.rootItem()), QStringList({"S"}));
    QVERIFY(!source.content()->isValid());
    QVERIFY(source.content()->isEmpty());
}

void TestPcLogSource::registrationTable()
{
    // Every platform query fails, no key is in the registry, no device is known and the
    // middleware is not bound: each handler shows its fallback.
    CFakeSystemQueries system;
    // The fakes are installed before the source is built, so its constructor meets them as well as
    // retrieve(). Being declared earlier, they also outlive it.
    system.install();
    CFakeRegistry registry;
    registry.install();
    CFakeDeviceSetup setup;
    setup.install();
    QTemporaryDir temp;
    CScopedEnvironment environment;
    // The folder is empty, so no log file lying in the computer's real temporary folder can add an
    // item to "Installed software".
    environment.set("TMPDIR", QFile::encodeName(temp.path()));

    CWindowsEnvLogSource source;
    QCOMPARE(source.title(), QStringLiteral("PC log"));
    QCOMPARE(source.content()->name(), QStringLiteral("PC log"));
    QVERIFY(!source.content()->isDocument());
    // The two tests of this source account for the 17 steps together: 8 operating system items, 4
    // hardware items and the 5 software items seen when the suite is installed.
    QCOMPARE(source.stepCount(), 17);

    source.setStepOffset(12);
    QSignalSpy progress(&source, &CProgressReporter::progressChanged);
    source.retrieve();
    // The offset of 12 plus 17 steps ends at 29, although some handlers give no item here.
    QCOMPARE(progressSteps(progress), range(13, 29));

    const CLogItem* root = source.content()->rootItem();
    QVERIFY(source.content()->isValid());
    QCOMPARE(childNames(root), QStringList({"Operating system", "Hardware", "Installed software"}));
    const CLogItem* os = childNamed(root, "Operating system");
    QCOMPARE(childNames(os), operatingSystemItems);
    QCOMPARE(childValue(os, "Windows version"), QStringLiteral("Not available"));
    QCOMPARE(childValue(os, "Windows Service Pack"), QStringLiteral("Not available"));
    QCOMPARE(childValue(os, "Operating system language"), QStringLiteral("Unknown"));
    QCOMPARE(childValue(os, "Primary user group"), QStringLiteral("Not available"));
    QCOMPARE(childValue(os, "Time zone information"), QStringLiteral("Not available"));
    const CLogItem* hardware = childNamed(root, "Hardware");
    QCOMPARE(childNames(hardware), hardwareItems);
    QCOMPARE(childValue(hardware, "USB manufacturer"), QStringLiteral("Not available"));
    QCOMPARE(childValue(childNamed(hardware, "Bluetooth information"), "Bluetooth state"),
             QStringLiteral("Off"));
    const CLogItem* software = childNamed(root, "Installed software");
    // The suite's own entries are left out when it is not installed, while the two version items
    // stay and say "Not available".
    QCOMPARE(childNames(software), QStringList({"Tethra version", "Wirelet version"}));
    QCOMPARE(childValue(software, "Tethra version"), QStringLiteral("Not available"));
    // Keys and device lists must be closed by the end of retrieve(): the source is still alive
    // here, so its destructor cannot be what closed them.
    QCOMPARE(registry.openKeyCount(), std::size_t(0));
    QCOMPARE(setup.openListCount(), std::size_t(0));
}

void TestPcLogSource::suiteSectionsWhenInstalled()
{
    CFakeSystemQueries system;
    system.install();
    // The entries differ on purpose: the first has a Language value, the Enterprise Edition has
    // none, and there is no entry for Tethra at all.
    CFakeRegistry registry(
        "[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Trovane Syncora]\n"
        "DisplayName=Trovane Syncora\nDisplayVersion=7.1.18.0\nLanguage=1033\n"
        "[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Trovane Syncora Enterprise "
        "Edition]\n"
        "DisplayName=Trovane Syncora Enterprise Edition\nDisplayVersion=7.0.1.0\n"
        "[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{B61F0A7D}]\n"
        "DisplayName=Wirelet\nDisplayVersion=7.0.5.0\n");
    registry.install();
    CFakeDeviceSetup setup;
    setup.install();
    QTemporaryDir temp;
    QFile log(temp.filePath("TrovaneSyncora.log"));
    // write() returns the number of bytes written, 6 for "suite\n", so a short write fails here
    // and not in a confusing way further down.
    QVERIFY(log.open(QIODevice::WriteOnly) && log.write("suite\n") == 6);
    log.close();
    CScopedEnvironment environment;
    environment.set("TMPDIR", QFile::encodeName(temp.path()));

    CWindowsEnvLogSource source;
    source.retrieve();

    const CLogItem* software = childNamed(source.content()->rootItem(), "Installed software");
    // The suite's items stand on both sides of the version items, so this also checks the order of
    // registration. "Tethra version" is listed even without a registry entry.
    QCOMPARE(childNames(software),
             QStringList({"Trovane Syncora", "Trovane Syncora Enterprise Edition", "Tethra version",
                          "Wirelet version", "Trovane Syncora files"}));
    QCOMPARE(childValue(childNamed(software, "Trovane Syncora"), "Version"),
             QStringLiteral("7.1.18.0"));
    // No name is known for the language here.
    QCOMPARE(childValue(childNamed(software, "Trovane Syncora"), "Language"),
             QStringLiteral("Unknown"));
    // A missing value reads "Not available", unlike a value that is present but has no known name,
    // which reads "Unknown".
    QCOMPARE(childValue(childNamed(software, "Trovane Syncora Enterprise Edition"), "Language"),
             QStringLiteral("Not available"));
    QCOMPARE(childValue(software, "Wirelet version"), QStringLiteral("7.0.5.0"));
    QCOMPARE(childNames(childNamed(software, "Trovane Syncora files")),
             QStringList({"TrovaneSyncora.log"}));
}

// Supplies a main() with a QCoreApplication and no GUI. The moc file has to be included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPcLogSource)
#include "tst_pclogsource.moc"
