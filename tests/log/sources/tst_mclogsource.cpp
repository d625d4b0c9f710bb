/*
 * Checks how the mobile log source fetches a log from a phone, parses it and reports status and
 * progress, using simulated phones and a middleware session. Tests either plug a phone, wait for
 * the connector to select it and call retrieve(), or hand bytes straight to the XML handler; both
 * end by comparing the item tree, the status or both. Setup builds phones, session, connector and
 * source in that order because each layer needs the one before it, and teardown goes backwards.
 * The connector's selection is handed out with its lock held, so every caller here must unlock it
 * before the connector can update again.
 */
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/logstatus.h"
#include "log/sources/mobile/cmclogsource.h"
#include "tests/support/device/cmiddlewaresession.h"
#include "tests/support/device/connectorchecks.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// The demo phone bears this serial number too, and it is part of its log's file name, so both
// kinds of setup ask for the same path on the phone.
const QString Serial = QStringLiteral("356938035643809");

/** The item tree as "Section/Item=value" lines in tree order. */
void dump(const CLogItem* node, const QString& prefix, QStringList& lines)
{
    const QList<CLogItem*> children = node->children();
    for (const CLogItem* child : children) {
        // Sections show up only as part of their items' paths; a section without items leaves no
        // line at all. An item with an empty value still counts as having one and gives "Secret=".
        if (child->hasValue())
            lines << prefix + child->name() + QLatin1Char('=') + child->value();
        dump(child, prefix + child->name() + QLatin1Char('/'), lines);
    }
}

QStringList tree(const CLogContent* content)
{
    QStringList lines;
    // Content that was never filled may have no root item; it then compares equal to an empty
    // list.
    if (content->rootItem())
        dump(content->rootItem(), QString(), lines);
    return lines;
}

/** The code of the status the content shows; 0 when it shows none. */
int statusOf(const CLogContent* content)
{
    for (const LogStatusRow* row = logStatusTable; row->code; ++row) {
        if (content->statusTitle() == QLatin1String(row->title))
            return row->code;
    }
    return 0;
}

QByteArray fixture(const QString& name)
{
    QFile file(CTestDataDir::sourcePath(QStringLiteral("mclog/") + name));
    // A file that cannot be opened gives text that is not XML, so a case that expects items fails
    // instead of seeing what looks like an empty log.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable fixture");
}

/** A log inside an accepted origin: \a inner between the origin's tags. */
QByteArray inOrigin(const QByteArray& inner)
{
    return "<diagnovalog><origin id=\"Diagnova\">" + inner + "</origin></diagnovalog>";
}

// Repeats the opening text depth times, then the middle, then as many closing texts. With depth 2,
// "<a>", "</a>" and "x" the origin holds <a><a>x</a></a>. The root and the origin add two more
// levels around this.
QByteArray nested(int depth, const QByteArray& open, const QByteArray& close,
                  const QByteArray& middle)
{
    return inOrigin(open.repeated(depth) + middle + close.repeated(depth));
}

/** The items of the tree and the last of them as "path=value", without recursion. */
QPair<int, QString> itemCountAndLast(const CLogContent* content)
{
    int count = 0;
    QString last;
    QList<QPair<const CLogItem*, QString>> pending;
    if (content->rootItem())
        pending.append({content->rootItem(), QString()});
    while (!pending.isEmpty()) {
        const auto [node, prefix] = pending.takeLast();
        const QList<CLogItem*> children = node->children();
        // The stack gives back what was put on it last, so children go on in reverse: for A and B,
        // B is pushed first and A taken first. That keeps the walk in document order, which "last"
        // depends on.
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            pending.append({children.at(i), prefix + children.at(i)->name() + QLatin1Char('/')});
        if (node->hasValue()) {
            // The prefix ends in a slash that belongs to no name, so one character is cut off. The
            // value is cut to 20 characters because some values here are 20 MiB long.
            last = prefix.chopped(1) + QLatin1Char('=') + node->value().left(20);
            ++count;
        }
    }
    return {count, last};
}

/** Whether a thread that holds nothing could take the connector's write lock now. */
bool lockIsFree(QReadWriteLock* lock)
{
    bool free = false;
    std::unique_ptr<QThread> probe(QThread::create([&] {
        free = lock->tryLockForWrite();
        if (free)
            lock->unlock();
    }));
    probe->start();
    // The probe writes to a local variable by reference, so it must have ended before that
    // variable is read or goes out of scope.
    probe->wait();
    return free;
}

} // namespace

// Qt Test runs init() and cleanup() around each test and around each row of its data, so no row
// sees a phone, a selection or progress steps left by another.
class TestMcLogSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fixedValues();
    void stepsFromPercent_data();
    void stepsFromPercent();

    void demoPhoneLog();
    void documents_data();
    void documents();
    void encodings_data();
    void encodings();
    void noSelectionKeepsOldTree();
    void busyConnector();
    void phoneWithoutLog();
    void serialNumberCannotChooseFolder();
    void usableSerialNumbers_data();
    void usableSerialNumbers();
    void standInContent();
    void largeLog();
    void hostileLogs_data();
    void hostileLogs();
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();

private:
    /** Plugs one phone with serial \a serial and, when \a withLog, the log \a log, and selects
     *  it. */
    void startWithPhone(const QString& serial, const QByteArray& log, bool withLog = true);
    void startWithFolder(const QString& source);
    void selectSolePhone();
    QReadWriteLock* connectorLock();

    // Declared from the lowest layer up. Members are destroyed in reverse, so even without
    // cleanup() the source goes before the connector it points to, and the connector before its
    // session.
    std::unique_ptr<CSimulatedPhones> m_phones;
    std::unique_ptr<CMiddlewareSession> m_session;
    std::unique_ptr<CSyncoraConnector> m_connector;
    std::unique_ptr<CMcLogSource> m_source;
    // Steps in the order they were reported since init() or the last clear(). Queued reports enter
    // only once events are processed.
    QList<int> m_steps;
};

void TestMcLogSource::init()
{
    m_phones = std::make_unique<CSimulatedPhones>();
    QVERIFY(m_phones->isValid());
    m_session = std::make_unique<CMiddlewareSession>();
    QVERIFY(m_session->isOpen());
    m_connector = std::make_unique<CSyncoraConnector>(m_session->deviceManager());
    // The source gets a plain pointer and the test keeps ownership, so the connector has to
    // outlive the source.
    m_source = std::make_unique<CMcLogSource>(m_connector.get());
    m_steps.clear();
    connect(m_source.get(), &CProgressReporter::progressChanged, this,
            [this](int step) { m_steps << step; });
}

void TestMcLogSource::cleanup()
{
    // Every path of a retrieval gives the connector's lock back.
    if (m_connector)
        QVERIFY(lockIsFree(connectorLock()));
    m_source.reset();
    m_connector.reset();
    m_session.reset();
    m_phones.reset();
}

// The lock can only be reached by asking for the selection, which also takes it. It is given back
// at once, as otherwise the check in cleanup() would find it held by this very call.
QReadWriteLock* TestMcLogSource::connectorLock()
{
    QReadWriteLock* lock = nullptr;
    m_connector->currentSelection(&lock);
    lock->unlock();
    return lock;
}

void TestMcLogSource::selectSolePhone()
{
    // The session learns of a new phone some time after it is plugged in. A refresh before that
    // would find no device, so the count is awaited first.
    QTRY_COMPARE(m_session->deviceCount(), 1);
    m_connector->refresh();
    // Delivers what is posted to the connector now rather than at the next turn of the event loop,
    // so the selection is up to date for the check below and for the retrieval that follows.
    QCoreApplication::sendPostedEvents(m_connector.get(), 0);
    QReadWriteLock* lock = nullptr;
    QVERIFY(m_connector->currentSelection(&lock).isValid());
    lock->unlock();
}

void TestMcLogSource::startWithPhone(const QString& serial, const QByteArray& log, bool withLog)
{
    // The name "phone" is the handle by which later calls write files to this phone or unplug it.
    QVERIFY(m_phones->plug("phone", CSimulatedPhones::description(serial, {"usb, 1001"})));
    if (withLog)
        QVERIFY(m_phones->writeFile("phone", CMcLogSource::deviceLogPath(serial), log));
    selectSolePhone();
}

void TestMcLogSource::startWithFolder(const QString& source)
{
    QVERIFY(m_phones->plugCopy("phone", source));
    selectSolePhone();
}

void TestMcLogSource::fixedValues()
{
    QCOMPARE(m_source->stepCount(), 12);
    QCOMPARE(m_source->title(), QString("Mobile device log"));
    QVERIFY(m_source->isStructured());
    QVERIFY(!m_source->content()->isDocument());
    // The serial number goes into the file name as it is, which is why its characters are checked
    // before a path is used; see usableSerialNumbers().
    QCOMPARE(CMcLogSource::deviceLogPath("123"),
             QString("C:\\Data\\Diagnova\\diagnova_log_123.xml"));
}

// A percentage p becomes step p / 10 + 1 in whole numbers: 55 gives 6, and 9 still gives 1. The
// copy thus ends at step 11 and leaves step 12 for the end of the retrieval. A negative percentage
// reports no step.
void TestMcLogSource::stepsFromPercent_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("0") << 0 << QList<int>{1};
    QTest::newRow("9") << 9 << QList<int>{1};
    QTest::newRow("10") << 10 << QList<int>{2};
    QTest::newRow("55") << 55 << QList<int>{6};
    QTest::newRow("100") << 100 << QList<int>{11};
    QTest::newRow("negative") << -1 << QList<int>{};
}

void TestMcLogSource::stepsFromPercent()
{
    QFETCH(int, percent);
    QFETCH(QList<int>, steps);
    m_source->reportFileTransferSuccess(percent);
    QCOMPARE(m_steps, steps);
}

void TestMcLogSource::demoPhoneLog()
{
    startWithFolder(QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900"));
    m_source->retrieve();
    const CLogContent* content = m_source->content();
    QVERIFY(content->isValid());
    QVERIFY(!content->isEmpty());
    // The whole list is compared, so the order of sections and items counts as well as their
    // values, and so does the nesting: "Memory" and "Battery" are sections within "Phone".
    QCOMPARE(tree(content), QStringList({
                                "Phone/Manufacturer=Trovane",
                                "Phone/Model=T-900",
                                "Phone/Serial number=356938035643809",
                                "Phone/Software version=V 21.0.045, 14-03-2007",
                                "Phone/Language=English",
                                "Phone/Memory/Phone memory free=48.2 MB of 64.0 MB",
                                "Phone/Memory/Memory card free=812.5 MB of 1.0 GB",
                                "Phone/Battery/Charge=85 %",
                                "Phone/Battery/Charger=Connected",
                                "Connectivity/Bluetooth=On, visible to all",
                                "Connectivity/Paired devices=2",
                                "Connectivity/USB mode=Syncora",
                                "Connectivity/Access point=Internet (packet data)",
                                "Installed applications/Diagnova=1.0.0",
                                "Installed applications/Syncora Agent=7.1.18",
                                "Installed applications/Maps=2.4",
                            }));
    // Step 1 before the read, 12 at the end; the read's own percentages arrive queued.
    QCOMPARE(m_steps.first(), 1);
    QCOMPARE(m_steps.last(), 12);
}

// A status of 0 stands for a log that is accepted. For refused logs the list of items is left
// empty and is not compared.
void TestMcLogSource::documents_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("items");

    // The origin's id is compared with its case: an id in small letters is not accepted, and a log
    // without an accepted origin counts as one with errors, not as an empty one.
    QTest::newRow("origin id in small letters")
        << "lowercase-origin.xml" << int(LogFileHasErrors) << QStringList();
    QTest::newRow("items outside the origin dropped")
        << "outside-origin.xml" << 0 << QStringList{"Phone/Model=T-900"};
    QTest::newRow("no accepted origin")
        << "only-outside.xml" << int(LogFileHasErrors) << QStringList();
    QTest::newRow("an inner origin would drop the items after it")
        << "inner-origin-closes.xml" << int(LogFileHasErrors) << QStringList();
    QTest::newRow("empty file") << "empty.xml" << int(LogFileHasErrors) << QStringList();
    QTest::newRow("ends inside an element")
        << "truncated.xml" << int(LogFileHasErrors) << QStringList();
    // Items of the same name stay separate and in order instead of replacing each other. An item
    // directly in the origin has no path before its name, and one without a name still yields a
    // line, starting with the equals sign.
    QTest::newRow("same names, top level, nameless")
        << "same-name.xml" << 0
        << QStringList{"Installed applications/Application=Maps",
                       "Installed applications/Application=Diagnova", "Top=level", "=nameless"};
    // A parser may deliver one value in several parts, split at references, CDATA sections and
    // child elements. The parts have to be joined in order, without loss and without added blanks.
    QTest::newRow("value in pieces")
        << "split-value.xml" << 0
        << QStringList{"Phone/Comment=48.2 MB of 64.0 MB",
                       QString::fromUtf8("Phone/Character reference=Tom & Jerry \u20ac 5"),
                       "Phone/Entity=Trovane T-900", "Phone/CDATA=a <b>bold</b> c",
                       "Phone/Child=xyz"};
    // The log is accepted, but the reference to the outside contributes nothing, so the item
    // remains with an empty value.
    QTest::newRow("external entity not fetched")
        << "external-entity.xml" << 0 << QStringList{"Secret="};
    QTest::newRow("billion laughs")
        << "billion-laughs.xml" << int(LogFileHasErrors) << QStringList();
    QTest::newRow("an entity named so often that 8 KB become millions of characters")
        << "entity-amplification.xml" << int(LogFileHasErrors) << QStringList();
}

void TestMcLogSource::documents()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QStringList, items);
    startWithPhone(Serial, fixture(file));
    m_source->retrieve();
    const CLogContent* content = m_source->content();
    QCOMPARE(content->isValid(), status == 0);
    QCOMPARE(statusOf(content), status);
    if (status == 0)
        QCOMPARE(tree(content), items);
    // The last step is reported for refused logs too, so a progress display reaches its end
    // whatever the outcome.
    QCOMPARE(m_steps.last(), 12);
}

void TestMcLogSource::encodings_data()
{
    QTest::addColumn<QByteArray>("document");
    // Here the origin is itself the root element, so these documents also show that no enclosing
    // element is required.
    const QString text = QString::fromUtf8(
        "<origin id=\"Diagnova\"><logitem name=\"Name\">Ada \u00e9\u20ac</logitem></origin>");
    QByteArray utf16 = QByteArray("\xFF\xFE", 2);
    const QString withDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text;
    // Each UTF-16 unit takes two bytes, hence size() * 2. The units are copied in the host's byte
    // order, which the mark FF FE announces correctly on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(withDeclaration.utf16()),
                 withDeclaration.size() * 2);
    QTest::newRow("UTF-8 without declaration") << text.toUtf8();
    QTest::newRow("UTF-16 with byte-order mark") << utf16;
    QTest::newRow("Latin-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + text.toLatin1();
}

void TestMcLogSource::encodings()
{
    QFETCH(QByteArray, document);
    CLogContent content(true, "log");
    CMcLogSource::CMcLogXmlHandler handler(&content);
    QVERIFY2(handler.parse(document), qPrintable(handler.errorString()));
    const QStringList lines = tree(&content);
    QCOMPARE(lines.size(), 1);
    // Latin-1 has no euro sign, so toLatin1() puts a substitute in its place. Comparing only as
    // far as the accented letter lets one check serve all three encodings.
    QVERIFY(lines.first().startsWith(QString::fromUtf8("Name=Ada \u00e9")));
}

// A first retrieval fills the tree, then the phone is taken away. The second one changes the
// status but leaves the items, so a reader still has the previous log to look at.
void TestMcLogSource::noSelectionKeepsOldTree()
{
    startWithPhone(Serial, fixture("outside-origin.xml"));
    m_source->retrieve();
    QVERIFY(m_source->content()->isValid());

    QVERIFY(m_phones->unplug("phone"));
    QTRY_COMPARE(m_session->deviceCount(), 0);
    m_connector->refresh();
    QCoreApplication::sendPostedEvents(m_connector.get(), 0);
    m_steps.clear();
    m_source->retrieve();
    const CLogContent* content = m_source->content();
    QVERIFY(!content->isValid());
    QCOMPARE(statusOf(content), int(DeviceNotConnected));
    QCOMPARE(tree(content), QStringList{"Phone/Model=T-900"});
    // With no device selected the retrieval ends before its first step, so only the closing step
    // is reported.
    QCOMPARE(m_steps, QList<int>{12});
}

void TestMcLogSource::busyConnector()
{
    // With the connector in its own thread waiting to write, a retrieval does not wait.
    m_source.reset();
    m_connector.reset();
    m_session.reset();
    QVERIFY(m_phones->plug("phone", CSimulatedPhones::description(Serial, {"usb, 1001"})));
    QVERIFY(m_phones->writeFile("phone", CMcLogSource::deviceLogPath(Serial),
                                fixture("outside-origin.xml")));
    CSyncoraClient client;
    QVERIFY(client.open());
    CSyncoraConnector* connector = client.connector();
    int selected = 0;
    // The signal comes from the connector's thread. The queued connection runs the counter in the
    // test's thread, so it needs no lock, but it only moves while events are processed, as the
    // QTRY macros do.
    connect(
        connector, &CSyncoraConnector::deviceSelected, this, [&] { ++selected; },
        Qt::QueuedConnection);
    connector->refresh();
    QTRY_COMPARE(selected, 1);

    CMcLogSource source(connector);
    QReadWriteLock* held = nullptr;
    // This thread keeps the read lock on purpose, so the refresh that follows cannot finish its
    // update.
    connector->currentSelection(&held);
    connector->refresh();
    // A held read lock alone turns writers away but not other readers. Only when a new reader is
    // refused as well is the connector known to be waiting to write, which is the state under
    // test.
    QTRY_VERIFY(!lockIsFree(held) && !otherThreadCanRead(connector));
    std::unique_ptr<QThread> retrieval(QThread::create([&] { source.retrieve(); }));
    retrieval->start();
    // The lock is released only further down, so a retrieval that waited for it could not end. The
    // limit of 30 seconds turns such a wait into a failed check.
    QVERIFY(retrieval->wait(30000));
    QCOMPARE(statusOf(source.content()), int(DeviceNotConnected));
    held->unlock();
    // The release lets the held-up update through, and its signal is the second one. Waiting for
    // it makes sure that the next retrieval finds the lock available and a device selected.
    QTRY_COMPARE(selected, 2);

    // Once the update is through, the retrieval reads the log.
    retrieval.reset(QThread::create([&] { source.retrieve(); }));
    retrieval->start();
    QVERIFY(retrieval->wait(30000));
    QVERIFY(source.content()->isValid());
    // Checked here because cleanup() has no connector left to probe in this test.
    QVERIFY(lockIsFree(held));
    client.close();
}

void TestMcLogSource::phoneWithoutLog()
{
    startWithPhone(Serial, QByteArray(), false);
    // ignoreMessage() also demands the message: the test fails if it does not come. That tells the
    // two causes apart, as a missing folder and a missing file end in the same status.
    QTest::ignoreMessage(QtDebugMsg, "Error: Could not change to target folder on device");
    m_source->retrieve();
    QVERIFY(!m_source->content()->isValid());
    QCOMPARE(statusOf(m_source->content()), int(LogFileNotRetrieved));

    // The folder is there, the file is not.
    QVERIFY(m_phones->writeFile("phone", "C:\\Data\\Diagnova\\other.xml", "<x/>"));
    QTest::ignoreMessage(QtDebugMsg, "Error: Could not copy file");
    m_source->retrieve();
    QCOMPARE(statusOf(m_source->content()), int(LogFileNotRetrieved));
    QCOMPARE(m_steps.last(), 12);
}

void TestMcLogSource::serialNumberCannotChooseFolder()
{
    // "C:\Data\Diagnova\diagnova_log_sub\name.xml" would be read from another folder.
    const QString serial = QStringLiteral("sub\\name");
    startWithPhone(serial, QByteArray(), false);
    // The file placed there is a log that would be accepted, so a retrieval that followed the path
    // would yield valid content and fail the checks below.
    QVERIFY(m_phones->writeFile("phone", "C:\\Data\\Diagnova\\diagnova_log_sub\\name.xml",
                                fixture("outside-origin.xml")));
    QTest::ignoreMessage(QtDebugMsg, "Error: Serial number not usable in a phone path: sub\\name");
    m_source->retrieve();
    QVERIFY(!m_source->content()->isValid());
    QCOMPARE(statusOf(m_source->content()), int(LogFileNotRetrieved));
    QVERIFY(tree(m_source->content()).isEmpty());
}

// Backslash, slash and colon are refused, as are wildcards, control characters and two dots in a
// row; a single dot, a dash and a blank are fine. An empty number is refused as well, since it
// names no particular phone.
void TestMcLogSource::usableSerialNumbers_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("usable");
    QTest::newRow("digits") << "356938035643809" << true;
    QTest::newRow("letters, dash, blank") << "SN-12 ab" << true;
    QTest::newRow("one dot") << "1.2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("two dots") << "a..b" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("wildcard") << "a*" << false;
    QTest::newRow("control character") << "a\nb" << false;
}

void TestMcLogSource::usableSerialNumbers()
{
    QFETCH(QString, serial);
    QFETCH(bool, usable);
    QCOMPARE(CMcLogSource::isUsableSerialNumber(serial), usable);
}

void TestMcLogSource::standInContent()
{
    // A run that was given a stand-in fills it and leaves the real content alone.
    startWithPhone(Serial, fixture("outside-origin.xml"));
    CLogContent standIn(true, "stand-in");
    m_source->setThreadContent(&standIn);
    m_source->retrieve();
    // Taken away before the checks, because a failed check leaves the function at once and the
    // source, which lives longer, would keep a pointer to a local object that is gone.
    m_source->setThreadContent(nullptr);
    QVERIFY(standIn.isValid());
    QCOMPARE(tree(&standIn), QStringList{"Phone/Model=T-900"});
    // The real content is still as init() left it, neither valid nor filled, although the
    // retrieval succeeded.
    QVERIFY(!m_source->content()->isValid());
    QVERIFY(m_source->content()->isEmpty());
}

void TestMcLogSource::largeLog()
{
    // About 50 MB: many items, and one item of 8 MB.
    QByteArray log = "<diagnovalog><origin id=\"Diagnova\"><logsection name=\"Big\">";
    const QByteArray item = "<logitem name=\"Entry\">" + QByteArray(100, 'v') + "</logitem>\n";
    // One entry takes 133 bytes, so 42 MiB hold about 331,000 of them. With the 8 MiB value the
    // log comes to a little over 52.4 million bytes, still under the 64 MiB at which logs are
    // refused.
    while (log.size() < 42 * 1024 * 1024)
        log += item;
    log += "<logitem name=\"Huge\">" + QByteArray(8 * 1024 * 1024, 'h') + "</logitem>";
    log += "</logsection></origin></diagnovalog>";
    startWithPhone(Serial, log);
    const qsizetype size = log.size();
    // The phone has the log by now. Dropping this copy keeps 50 MB from lying idle while the
    // retrieval builds its own data; the size is noted beforehand.
    log.clear();
    QVERIFY(size > 50 * 1000 * 1000);

    m_source->retrieve();
    QVERIFY(m_source->content()->isValid());
    const QList<CLogItem*> big = m_source->content()->rootItem()->children().first()->children();
    QCOMPARE(big.last()->name(), QString("Huge"));
    QCOMPARE(big.last()->value().size(), 8 * 1024 * 1024);
    QCOMPARE(big.first()->value(), QString(100, 'v'));
}

// Most cases come in pairs around a limit, or set a harmless look-alike beside a refused log, so
// that a limit can be neither loosened nor tightened unnoticed. For refused logs the count and the
// last item are not compared.
void TestMcLogSource::hostileLogs_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("viaPhone");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("items");
    // The last item in document order, as "path=value" with the value cut to 20 characters.
    QTest::addColumn<QString>("last");

    const QByteArray section = "<logsection name=\"s\">";
    const QByteArray sectionEnd = "</logsection>";
    const QByteArray item = "<logitem name=\"i\">v</logitem>";
    const int errors = LogFileHasErrors;

    // The root element and the origin take two of the 256 levels, the item one.
    QTest::newRow("nesting at the limit")
        << nested(253, section, sectionEnd, item) << false << 0 << 1
        << QStringLiteral("s/").repeated(253) + QStringLiteral("i=v");
    QTest::newRow("nesting one past the limit")
        << nested(254, section, sectionEnd, item) << false << errors << 0 << QString();
    QTest::newRow("60k nesting") << nested(60000, section, sectionEnd, item) << false << errors << 0
                                 << QString();
    QTest::newRow("1M nesting through the phone")
        << nested(1000000, "<a>", "</a>", QByteArray()) << true << errors << 0 << QString();

    QByteArray siblings;
    for (int i = 0; i < 200000; ++i)
        siblings += "<logsection name=\"s" + QByteArray::number(i) + "\">" + item + sectionEnd;
    QTest::newRow("200k siblings")
        << inOrigin(siblings) << false << 0 << 200000 << QStringLiteral("s199999/i=v");
    QTest::newRow("200k items before a section")
        << inOrigin(item.repeated(200000) + section + item + sectionEnd) << false << 0 << 200001
        << QStringLiteral("s/i=v");

    QByteArray attributes;
    // With the name that makes 256 attributes in one tag, which is still accepted; the extra x in
    // the second case is the 257th and leads to refusal.
    for (int i = 0; i < 255; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("attributes at the limit")
        << inOrigin("<logitem name=\"n\"" + attributes + ">v</logitem>") << false << 0 << 1
        << QStringLiteral("n=v");
    QTest::newRow("one attribute past the limit")
        << inOrigin("<logitem name=\"n\"" + attributes + " x=\"\">v</logitem>") << false << errors
        << 0 << QString();
    attributes.clear();
    for (int i = 0; i < 1000000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("a million attributes")
        << inOrigin("<logitem name=\"n\"" + attributes + ">v</logitem>") << false << errors << 0
        << QString();
    QTest::newRow("start tag too long")
        << inOrigin("<logitem name=\"" + QByteArray(70000, 'n') + "\">v</logitem>") << false
        << errors << 0 << QString();
    // A long quoted text in a declaration is no start tag.
    QTest::newRow("long declaration")
        << "<!DOCTYPE d [<!ENTITY e \"" + QByteArray(100000, '>') + "\">]>" + inOrigin(item)
        << false << 0 << 1 << QStringLiteral("i=v");

    // Comments and CDATA sections may hold anything, markup included.
    QTest::newRow("long comment and CDATA section")
        << inOrigin("<!-- <a '" + QByteArray(70000, 'x') + " --><logitem name=\"i\"><![CDATA[<b " +
                    QByteArray(70000, '>') + "]]></logitem>")
        << false << 0 << 1 << QStringLiteral("i=<b ") + QString(17, QLatin1Char('>'));
    // XML allows this sign within a quoted value, so the tag goes on to the sign after the closing
    // quote. Ending it at the first one would make a tag of 70,000 characters look short.
    QTest::newRow("quoted greater-than in a long start tag")
        << inOrigin("<logitem name=\"" + QByteArray(70000, '>') + "\">v</logitem>") << false
        << errors << 0 << QString();
    const QString longTag = QString::fromLatin1(
        inOrigin("<logitem name=\"" + QByteArray(70000, 'n') + "\">v</logitem>"));
    QTest::newRow("UTF-16 start tag too long")
        << QByteArray("\xFF\xFE", 2) +
               QByteArray(reinterpret_cast<const char*>(longTag.utf16()), longTag.size() * 2)
        << false << errors << 0 << QString();

    QTest::newRow("nested logitem through the phone")
        << inOrigin("<logitem name=\"outer\">a<logitem name=\"inner\">b</logitem>c</logitem>")
        << true << errors << 0 << QString();
    // An origin within an accepted origin is refused whatever its id, instead of keeping some of
    // the items and dropping others. The next case shows the same for an id that would be accepted
    // on its own.
    QTest::newRow("inner origin") << inOrigin(item + "<origin id=\"Other\"></origin>" + item)
                                  << false << errors << 0 << QString();
    QTest::newRow("inner accepted origin")
        << inOrigin(item + "<origin id=\"Diagnova\">" + item + "</origin>" + item) << false
        << errors << 0 << QString();

    // Line feeds at the start of a value are kept rather than trimmed, as the expected text of 20
    // of them shows.
    QTest::newRow("20 MiB of line feeds in one value")
        << inOrigin("<logitem name=\"i\">" + QByteArray(20 * 1024 * 1024, '\n') + "</logitem>")
        << false << 0 << 1 << QStringLiteral("i=") + QString(20, QLatin1Char('\n'));
    QTest::newRow("20 MiB CDATA section")
        << inOrigin("<logitem name=\"i\"><![CDATA[" + QByteArray(20 * 1024 * 1024, '<') +
                    "]]></logitem>")
        << false << 0 << 1 << QStringLiteral("i=") + QString(20, QLatin1Char('<'));
    // Blanks after the root element are allowed in XML and the log before them is a good one, so
    // its size is the only reason left to refuse it.
    QTest::newRow("larger than 64 MiB")
        << inOrigin(item) + QByteArray(64 * 1024 * 1024, ' ') << false << errors << 0 << QString();
}

void TestMcLogSource::hostileLogs()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, viaPhone);
    QFETCH(int, status);
    QFETCH(int, items);
    QFETCH(QString, last);

    // An accepted log gives no such message, and waiting for one would fail the test, so it is
    // expected for refused logs only.
    if (status)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error: Device log refused: "));
    // Declared outside the branch because content points into it afterwards; the handler itself is
    // no longer needed once parsing is done.
    std::unique_ptr<CLogContent> parsed;
    const CLogContent* content = nullptr;
    if (viaPhone) {
        startWithPhone(Serial, document);
        document.clear();
        m_source->retrieve();
        content = m_source->content();
        QCOMPARE(statusOf(content), status);
    } else {
        parsed = std::make_unique<CLogContent>(true, QStringLiteral("log"));
        CMcLogSource::CMcLogXmlHandler handler(parsed.get());
        // The handler only tells success from failure. That a refusal becomes the right status is
        // seen in the cases that go through the phone.
        QCOMPARE(handler.parse(document), status == 0);
        content = parsed.get();
    }
    if (status == 0) {
        const auto [count, lastItem] = itemCountAndLast(content);
        QCOMPARE(count, items);
        QCOMPARE(lastItem, last);
    }
}

void TestMcLogSource::piecesReadAsTheWhole_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qsizetype>("pieceSize");
    // Pieces of 1 and 5 bytes split tags, references and characters at nearly every place; the
    // larger ones are nearer to a buffered read.
    const QList<qsizetype> sizes{1, 5, 4096, 64 * 1024, 1024 * 1024};
    const QStringList files{QStringLiteral("billion-laughs.xml"),
                            QStringLiteral("entity-amplification.xml"),
                            QStringLiteral("external-entity.xml"),
                            QStringLiteral("split-value.xml"),
                            QStringLiteral("truncated.xml"),
                            QStringLiteral("outside-origin.xml")};
    QList<QPair<QString, QByteArray>> documents;
    for (const QString& file : files)
        documents.append({file, fixture(file)});
    QFile demo(QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900/fs/C/Data/"
                              "Diagnova/diagnova_log_356938035643809.xml"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    documents.append({QStringLiteral("demo"), demo.readAll()});
    // Long texts across many pieces, a character of several bytes at every piece's end, UTF-16.
    QByteArray longValues;
    // The lengths run through cycles of 97 and 13, so piece ends fall at ever different places of
    // an item. Item 14 has 14 times x, a euro sign, "<", one ">" and "&", which covers plain text,
    // a character of three bytes, CDATA and a reference.
    for (int i = 0; i < 3000; ++i)
        longValues += "<logitem name=\"\xc3\xa4" + QByteArray::number(i) + "\">" +
                      QByteArray(i % 97, 'x') + "\xe2\x82\xac<![CDATA[<" +
                      QByteArray(i % 13, '>') + "]]>&amp;</logitem>";
    documents.append({QStringLiteral("long values"), inOrigin(longValues)});
    // The cut at 50,000 bytes pays no heed to where an item ends. That does no harm, as the test
    // asks only that both readings agree, be it on items or on an error. At two bytes per unit the
    // result stays below 100 KiB, so it is also read byte by byte, which splits every unit.
    const QString utf16 = QString::fromUtf8(inOrigin(longValues.left(50000) + "</logitem>"));
    documents.append({QStringLiteral("UTF-16"),
                      QByteArray("\xFF\xFE", 2) +
                          QByteArray(reinterpret_cast<const char*>(utf16.utf16()),
                                     utf16.size() * 2)});
    // References spread over the document, past the pieces read before the declaration.
    const QByteArray bomb = "<!DOCTYPE d [<!ENTITY e \"" + QByteArray(4000, 'e') + "\">]>";
    // Each repetition is 1,031 bytes, so 1,100 of them exceed 1 MiB and even the largest piece
    // size needs more than one piece. The references would expand to 4.4 million characters, so
    // the running total has to be carried from piece to piece.
    documents.append({QStringLiteral("references far apart"),
                      bomb + inOrigin(QByteArray("<logitem name=\"i\">&e;</logitem>" +
                                                 QByteArray(1000, ' '))
                                          .repeated(1100))});
    for (const auto& [name, document] : std::as_const(documents))
        for (const qsizetype size : sizes)
            // Pieces of a byte or a few over a large document add time, not cases.
            if (size >= 4096 || document.size() < 100 * 1024)
                QTest::addRow("%s in pieces of %lld", qPrintable(name), static_cast<long long>(size))
                << document << size;
}

void TestMcLogSource::piecesReadAsTheWhole()
{
    QFETCH(QByteArray, document);
    QFETCH(qsizetype, pieceSize);
    // What the handler makes of the document whole is what it makes of it in pieces. (The
    // refusals' debug messages are the same twice over; they are left out.)
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // Filter rules hold for the whole process. The guard resets them on every way out, including a
    // failed comparison, which returns early.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    CLogContent whole(true, QStringLiteral("log"));
    CMcLogSource::CMcLogXmlHandler wholeHandler(&whole);
    const bool wholeRead = wholeHandler.parse(document);

    CLogContent pieces(true, QStringLiteral("log"));
    CMcLogSource::CMcLogXmlHandler handler(&pieces);
    // The total size is announced before the first byte, and then come the pieces in order. Once
    // begin() or feed() says no, nothing more is fed.
    bool going = handler.begin(document.size());
    for (qsizetype at = 0; going && at < document.size(); at += pieceSize)
        going = handler.feed(QByteArrayView(document).sliced(
            at, qMin(pieceSize, document.size() - at)));
    // Called after a refusal as well, since its result stands for the whole reading. A document
    // that ends too early can only be recognised here, when no more pieces will come.
    const bool read = handler.finish();
    QCOMPARE(read, wholeRead);
    // The error text has to match too, so a log is refused for the same reason however it was
    // divided.
    QCOMPARE(handler.errorString(), wholeHandler.errorString());
    QCOMPARE(tree(&pieces), tree(&whole));
}

// Sets up a QCoreApplication without a display. The queued signals and the QTRY macros need its
// event loop.
QTEST_GUILESS_MAIN(TestMcLogSource)
#include "tst_mclogsource.moc"
