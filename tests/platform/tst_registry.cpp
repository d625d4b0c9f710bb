/*
 * Checks a registry kept as text: how lines become a tree of keys and values, how keys are opened,
 * queried and enumerated, and how the system registry reads the file named by
 * DIAGNOVA_REGISTRY_FILE. Parsing and lookup run on short texts in memory, through CFakeRegistry
 * or CRegistryTree. The tests of the system registry write a file into a shared temporary folder,
 * set the variable, read, and unset the variable at their end. A key is opened before it is
 * queried or enumerated and closed afterwards, and several tests check that the count of open keys
 * returns to zero.
 */
#include "platform/registry.h"
#include "platform/registrytree.h"
#include "tests/support/platform/fakeregistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Platform;

namespace {

std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

// Joins the bytes in pairs, low byte first, into UTF-16: 61 00 00 00 becomes "a" and a zero
// character. The terminating zero stays in the result, so expected texts add QChar(0), and a
// single byte left at the end is dropped.
QString text(const RegistryValue& value)
{
    QString out;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
        out.append(QChar(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8))));
    return out;
}

// The sub-key names of \a path, in enumeration order; "!" when the key does not open.
QStringList subKeys(IRegistry& reg, const QString& path)
{
    RegistryKey key = 0;
    if (!reg.openKey(u16(path), key))
        return {QStringLiteral("!")};
    QStringList names;
    std::u16string name;
    // Ends at the first index that gives no name, so a failure in the middle would look like the
    // end; subKeysInFileOrder and fakeFailures use the status call to tell them apart.
    for (std::uint32_t i = 0; reg.enumerateSubKey(key, i, name); ++i)
        names.append(QString::fromStdU16String(name));
    reg.closeKey(key);
    return names;
}

// Reads through readRegistryString, which takes no registry: a test first installs a fake or
// points DIAGNOVA_REGISTRY_FILE at its file. On failure value is whatever the read left in the
// empty string.
bool readString(const QString& path, const QString& name, QString& value)
{
    std::u16string read;
    const bool ok = readRegistryString(u16(path), u16(name), read);
    value = QString::fromStdU16String(read);
    return ok;
}

/** What this process wrote to stderr while it lived. */
class CStderrCapture
{
public:
    // Redirects descriptor 2 itself and not only the stdio stream, so text is caught by whichever
    // way the process writes it.
    explicit CStderrCapture(const QString& path)
        : m_path(path)
    {
        // Text still buffered from before belongs to the old stderr and must leave before the
        // switch.
        std::fflush(stderr);
        // Keeps the old stderr open under another number, so that restore can put it back.
        m_saved = dup(2);
        const int file = ::open(QFile::encodeName(path).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Descriptor 2 now refers to the file by itself, so the first descriptor can be closed.
        dup2(file, 2);
        ::close(file);
    }
    ~CStderrCapture() { restore(); }
    // Ends the capture before reading, so the file is complete; what is written to stderr later is
    // not part of the text.
    QByteArray text()
    {
        restore();
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore()
    {
        // Makes a second call harmless: text() restores, and the destructor calls this again.
        if (m_saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file, otherwise the last captured text
        // would appear on the real stderr.
        std::fflush(stderr);
        dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_path;
    // The saved stderr, owned by this object; -1 once it has been put back.
    int m_saved = -1;
};

// Sets access and modification time to a whole second with no nanoseconds, so two calls with the
// same number leave exactly equal stamps. That is what lets a test make a changed file look
// unchanged.
bool setModified(const QString& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class tst_Registry : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void missing_data();
    void missing();
    void subKeysInFileOrder();
    void damagedLinesSkipped();
    void readStringClosesKeyAndIgnoresType();
    void fakeFailures();
    void systemFileFromEnvironment();
    void systemFileMissingOrUnreadable();
    void openKeySeesFileAsItWas();
    void readersOnSeveralThreads();
    void hostileFiles_data();
    void hostileFiles();
    void unchangedFileNotReadAgain();
    void deepSectionsAndManyNames();

private:
    // One folder for all tests of the class, so each test uses file names of its own.
    QTemporaryDir m_dir;
};

// The text for values and missing. The first section ends in a backslash, the second spells
// SOFTWARE differently and must join the same key, and SOFTWARE\Tethra is there only as the parent
// of API.
static const char hive[] =
    "; Diagnova registry\n"
    "[SOFTWARE\\Tethra\\API\\]\n"
    "FSAPI=/opt/tethra/libZezaDEZ.so\n"
    "  DMAPI =  spaced out  \n"
    "MCAPI=\"  kept  \"\n"
    "Literal=\"dword:1\"\n"
    "@=the default\n"
    "[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Trovane Syncora]\n"
    "DisplayName=Trovane Syncora\n"
    "Language=dword:00000409\n"
    "Short=dword:a\n"
    "Twice=first\n"
    "TWICE=second\n"
    "Unicode=Grüße\n"
    "[ÄRGER]\n"
    "x=y\n";

void tst_Registry::values_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("string");
    QTest::addColumn<uint>("dword");

    const QString api = QStringLiteral("SOFTWARE\\Tethra\\API\\");
    const QString syncora =
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Trovane Syncora");
    QTest::newRow("string") << api << "FSAPI" << uint(RegistryString) << "/opt/tethra/libZezaDEZ.so"
                            << 0u;
    QTest::newRow("blanks trimmed") << api << "DMAPI" << uint(RegistryString) << "spaced out" << 0u;
    QTest::newRow("quoted kept") << api << "MCAPI" << uint(RegistryString) << "  kept  " << 0u;
    // The quotes make the difference: without them, dword:1 would be read as a number.
    QTest::newRow("quoted dword is text")
        << api << "Literal" << uint(RegistryString) << "dword:1" << 0u;
    QTest::newRow("default value") << api << "" << uint(RegistryString) << "the default" << 0u;
    QTest::newRow("key without trailing backslash")
        << "SOFTWARE\\Tethra\\API"
        << "FSAPI" << uint(RegistryString) << "/opt/tethra/libZezaDEZ.so" << 0u;
    QTest::newRow("key in other case")
        << "software\\TETHRA\\api\\"
        << "fsapi" << uint(RegistryString) << "/opt/tethra/libZezaDEZ.so" << 0u;
    QTest::newRow("dword") << syncora << "Language" << uint(RegistryDword) << "" << 0x409u;
    // Fewer than eight digits are allowed, and they are hexadecimal: "a" gives 10.
    QTest::newRow("short dword") << syncora << "Short" << uint(RegistryDword) << "" << 0xAu;
    // Twice and TWICE are one name, so the second line replaces the value of the first.
    QTest::newRow("later value wins")
        << syncora << "twice" << uint(RegistryString) << "second" << 0u;
    QTest::newRow("utf-8") << syncora << "Unicode" << uint(RegistryString)
                           << QStringLiteral("Grüße") << 0u;
    // Ignoring case has to cover more than ASCII: the section is written with a capital Ä and
    // asked for with a small one.
    QTest::newRow("latin-1 letters fold")
        << QStringLiteral("ärger") << "X" << uint(RegistryString) << "y" << 0u;
}

void tst_Registry::values()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(uint, type);
    QFETCH(QString, string);
    QFETCH(uint, dword);

    CFakeRegistry reg(hive);
    RegistryKey key = 0;
    QVERIFY(reg.openKey(u16(path), key));
    // Zero is what the tests use for "no key", so a key that opened must have another number.
    QVERIFY(key != 0);
    RegistryValue value;
    QVERIFY(reg.queryValue(key, u16(name), value));
    reg.closeKey(key);
    QCOMPARE(value.type, type);
    if (type == RegistryDword) {
        // A number is stored in four bytes, lowest first: 0x409 is 09 04 00 00, and 9 + 4 * 256
        // gives 1033 again.
        QCOMPARE(value.data.size(), std::size_t(4));
        QCOMPARE(
            uint(value.data[0] | value.data[1] << 8 | value.data[2] << 16 | value.data[3] << 24),
            dword);
    } else {
        // Stored with the terminating zero, as Windows stores REG_SZ.
        QCOMPARE(value.data.size(), std::size_t(string.size() + 1) * 2);
        QCOMPARE(text(value), string + QChar(0));
    }
}

void tst_Registry::missing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // Tells the two kinds of absence apart: the key itself is missing, or the key opens and only
    // the value is missing.
    QTest::addColumn<bool>("opens");

    QTest::newRow("no such key") << "SOFTWARE\\Tethra\\APIX"
                                 << "FSAPI" << false;
    QTest::newRow("no such value") << "SOFTWARE\\Tethra\\API"
                                   << "XYZAPI" << true;
    // A backslash at the end of a path is accepted, as the rows of values show, but an empty part
    // in the middle matches no key.
    QTest::newRow("empty part") << "SOFTWARE\\\\Tethra\\API"
                                << "FSAPI" << false;
    // A key that exists only as a parent opens like any other, but has no values.
    QTest::newRow("no default value") << "SOFTWARE\\Tethra"
                                      << "" << true;
}

void tst_Registry::missing()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(bool, opens);

    CFakeRegistry reg(hive);
    RegistryKey key = 0;
    QCOMPARE(reg.openKey(u16(path), key), opens);
    if (opens) {
        RegistryValue value;
        QVERIFY(!reg.queryValue(key, u16(name), value));
        reg.closeKey(key);
    }
    // Holds for both kinds of row: a failed open must not leave a key counted as open.
    QCOMPARE(reg.openKeyCount(), std::size_t(0));
}

void tst_Registry::subKeysInFileOrder()
{
    CFakeRegistry reg("[A\\Zeta\\Deep]\n"
                      "[A\\Beta]\n"
                      "[a\\zeta]\n" // the same key again: no new entry
                      "[A\\Alpha]\n"
                      "[B]\n");
    // Zeta comes first although only its sub-key Deep has a line at that point: a section creates
    // its parents, and the order is that of first mention, not of the alphabet.
    QCOMPARE(subKeys(reg, "A"), QStringList({"Zeta", "Beta", "Alpha"}));
    QCOMPARE(subKeys(reg, "A\\Zeta"), QStringList({"Deep"}));
    QCOMPARE(subKeys(reg, "A\\Beta"), QStringList());
    // The empty path opens the root, whose children are the top-level keys.
    QCOMPARE(subKeys(reg, ""), QStringList({"A", "B"}));
    QCOMPARE(subKeys(reg, "C"), QStringList({"!"}));

    RegistryKey key = 0;
    QVERIFY(reg.openKey(u"A", key));
    std::u16string name;
    // A has three sub-keys, so index 2 is the last one and index 3 is the regular end.
    QCOMPARE(reg.enumerateSubKeyStatus(key, 2, name), RegistryEnumResult::Found);
    QCOMPARE(reg.enumerateSubKeyStatus(key, 3, name), RegistryEnumResult::NoMoreItems);
    reg.closeKey(key);
    // A closed key is an error and must not look like a key without sub-keys.
    QCOMPARE(reg.enumerateSubKeyStatus(key, 0, name), RegistryEnumResult::Failed);
}

void tst_Registry::damagedLinesSkipped()
{
    // A damaged section header also costs the lines under it, up to the next good header, so that
    // their values do not land in the section before. The later [Good] continues the first one,
    // and neither the carriage return nor the missing newline at the end does harm.
    const auto tree = CRegistryTree::fromText("orphan=before any section\n"
                                              "[Good]\n"
                                              "a=1\n"
                                              "no equals sign\n"
                                              "=no name\n"
                                              "bad=dword:xyz\n"
                                              "long=dword:123456789\n"
                                              "\"unclosed=1\n"
                                              "[Unclosed\n"
                                              "lost=in the unclosed section\n"
                                              "[\\]\n"
                                              "lost2=in the root\n"
                                              "[Bad\\\\Path]\n"
                                              "lost3=x\n"
                                              "[Good]\n"
                                              "\"quoted name\" = 2\r\n"
                                              "b=3");
    // The orphan, five bad lines in Good, then three bad headers with one lost line each: 1 + 5 +
    // 3 * 2 = 12.
    QCOMPARE(tree->skippedLines(), std::size_t(12));
    const CRegistryTree::Node* good = tree->findKey(u"Good");
    QVERIFY(good);
    QCOMPARE(good->values.size(), std::size_t(3));
    QVERIFY(CRegistryTree::findValue(*good, u"a"));
    QVERIFY(CRegistryTree::findValue(*good, u"quoted name"));
    QVERIFY(CRegistryTree::findValue(*good, u"b"));
    QVERIFY(!CRegistryTree::findValue(*good, u"bad"));
    // Only Good is left at the top. The refused header with the empty part must not leave a key
    // "Bad" behind.
    QCOMPARE(tree->root().children.size(), std::size_t(1));
}

void tst_Registry::readStringClosesKeyAndIgnoresType()
{
    CFakeRegistry reg;
    RegistryValue cut;
    cut.type = RegistryBinary;
    // The length is given because the text has a zero in the middle; without it, the string would
    // end after "ab".
    for (char16_t c : std::u16string(u"ab\0cd", 5)) {
        cut.data.push_back(static_cast<std::uint8_t>(c));
        cut.data.push_back(0);
    }
    cut.data.push_back('e'); // an odd byte at the end is not half a character
    reg.setValue(u"K", u"Cut", cut);
    // A number read as a string is taken by its bytes: 41 00 42 00 is "AB". There is no
    // terminating zero, so the read has to stop at the end of the data.
    reg.setDword(u"K", u"Number", 0x00420041);
    // From here on readRegistryString reads from this fake instead of the file.
    reg.install();

    QString value;
    QVERIFY(readString("K", "Cut", value));
    // The text ends at the first zero character, so "cd" and the odd byte do not appear.
    QCOMPARE(value, QStringLiteral("ab"));
    QVERIFY(readString("K", "Number", value));
    QCOMPARE(value, QStringLiteral("AB"));
    // Once the key exists without the value, once the key does not exist; the count below shows
    // that the first case closes its key too.
    QVERIFY(!readString("K", "None", value));
    QVERIFY(!readString("L", "Cut", value));
    QCOMPARE(reg.openKeyCount(), std::size_t(0));
}

void tst_Registry::fakeFailures()
{
    CFakeRegistry reg("[U\\One]\nDisplayName=One\n[U\\Two]\n[U\\Three]\n");
    // The failures are planted with other capitals than the text has, so the fake must match names
    // as the registry does.
    reg.failOpen(u"u\\two");
    reg.failQuery(u"U\\One", u"displayname");
    reg.failEnumerate(u"U", 1);

    RegistryKey key = 0;
    QVERIFY(!reg.openKey(u"U\\Two", key));
    QVERIFY(reg.openKey(u"U\\One", key));
    RegistryValue value;
    QVERIFY(!reg.queryValue(key, u"DisplayName", value));
    reg.closeKey(key);

    QVERIFY(reg.openKey(u"U", key));
    std::u16string name;
    QCOMPARE(reg.enumerateSubKeyStatus(key, 0, name), RegistryEnumResult::Found);
    QCOMPARE(reg.enumerateSubKeyStatus(key, 1, name), RegistryEnumResult::Failed);
    // A failure at index 1 does not hide index 2, so a caller can skip a broken entry and go on to
    // the end.
    QCOMPARE(reg.enumerateSubKeyStatus(key, 2, name), RegistryEnumResult::Found);
    QCOMPARE(name, std::u16string(u"Three"));
    reg.closeKey(key);
    QCOMPARE(reg.openKeyCount(), std::size_t(0));
    // Counts the attempts to open, the refused one included: U\Two, U\One and U.
    QCOMPARE(reg.openedPaths().size(), std::size_t(3));
}

void tst_Registry::systemFileFromEnvironment()
{
    const QString path = m_dir.filePath("registry.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[SOFTWARE\\Tethra\\API]\nFSAPI=/opt/lib/libZezaDEZ.so\n");
    file.close();
    qputenv("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(path));

    QString value;
    QVERIFY(readString("Software\\Tethra\\API\\", "fsapi", value));
    QCOMPARE(value, QStringLiteral("/opt/lib/libZezaDEZ.so"));

    // Read again at every open: a change shows at once.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This text is two bytes shorter than the first, so the file differs in size even if both
    // writes fall into the same tick of the clock.
    file.write("[SOFTWARE\\Tethra\\API]\nFSAPI=/other/libZezaDEZ.so\n");
    file.close();
    QVERIFY(readString("SOFTWARE\\Tethra\\API", "FSAPI", value));
    QCOMPARE(value, QStringLiteral("/other/libZezaDEZ.so"));
    QCOMPARE(subKeys(systemRegistry(), "SOFTWARE"), QStringList({"Tethra"}));
    qunsetenv("DIAGNOVA_REGISTRY_FILE");
}

void tst_Registry::systemFileMissingOrUnreadable()
{
    const QString unreadable = m_dir.filePath("locked.ini");
    QFile file(unreadable);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[K]\nv=1\n");
    file.close();
    // Only writing is left to the owner, so reading is refused. Root may read in spite of this,
    // and so the path is passed over for root below.
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    const bool rootReadsAnyway = geteuid() == 0;

    // Three ways for the file to be of no use: it is missing, it is a folder, or it may not be
    // read.
    const QStringList paths = {m_dir.filePath("missing.ini"), m_dir.path(), unreadable};
    for (const QString& path : paths) {
        if (path == unreadable && rootReadsAnyway)
            continue;
        qputenv("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(path));
        QString value;
        QVERIFY2(!readString("K", "v", value), qPrintable(path));
        // An empty list and not "!": the root still opens, so a registry without a usable file is
        // empty, not broken.
        QCOMPARE(subKeys(systemRegistry(), ""), QStringList());
    }
    qunsetenv("DIAGNOVA_REGISTRY_FILE");
}

void tst_Registry::openKeySeesFileAsItWas()
{
    const QString path = m_dir.filePath("changing.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[K]\nv=old\n");
    file.close();
    qputenv("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(path));

    IRegistry& reg = systemRegistry();
    RegistryKey key = 0;
    // The open key keeps the content that was read at this moment, so the value can still be
    // queried after the file is gone.
    QVERIFY(reg.openKey(u"K", key));
    QVERIFY(QFile::remove(path));
    RegistryValue value;
    QVERIFY(reg.queryValue(key, u"v", value));
    QCOMPARE(text(value), QStringLiteral("old") + QChar(0));
    reg.closeKey(key);
    // A new open looks at the file again, finds none and gets the empty registry.
    QVERIFY(!reg.openKey(u"K", key));
    qunsetenv("DIAGNOVA_REGISTRY_FILE");
}

void tst_Registry::readersOnSeveralThreads()
{
    // The middleware's watcher threads and the log retrieval read at the same time.
    const QString path = m_dir.filePath("shared.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[SOFTWARE\\Tethra\\API]\nFSAPI=a\nDMAPI=b\nMCAPI=c\n");
    file.close();
    qputenv("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(path));

    // Failures are counted here and checked after the join, because a QVERIFY inside the lambda
    // would only return from the lambda and the thread would pass for finished.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // FSAPI stands twice, so two threads also ask for the very same value.
    for (const char16_t* name : {u"FSAPI", u"DMAPI", u"MCAPI", u"FSAPI"}) {
        readers.emplace_back([name, &wrong] {
            for (int i = 0; i < 200; ++i) {
                std::u16string value;
                // Each value in the file has one character, so another length means that a reader
                // saw a mixed or incomplete result.
                if (!readRegistryString(u"SOFTWARE\\Tethra\\API", name, value) || value.size() != 1)
                    ++wrong;
            }
        });
    }
    // All readers must be finished before the variable is unset: a late one would find no file,
    // and changing the environment while others read it is not thread-safe.
    for (auto& reader : readers)
        reader.join();
    qunsetenv("DIAGNOVA_REGISTRY_FILE");
    QCOMPARE(wrong.load(), 0);
    // Many opens at once must leave no key behind. The cast relies on systemRegistry giving the
    // registry that reads the file, so no fake may be installed here.
    QCOMPARE(static_cast<CTreeRegistry&>(systemRegistry()).openKeyCount(), std::size_t(0));
}

void tst_Registry::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // "!" where nothing reads
    // Part of the one line expected on stderr. Where it is empty, nothing at all may be written.
    QTest::addColumn<QByteArray>("message");

    const QByteArray notRegular = "is not a regular file; it is read as empty";
    const QByteArray tooLarge = "is larger than 4 MiB; it is read as empty";
    // A FIFO would block the first open for ever, a device would never end.
    QTest::newRow("FIFO") << "fifo"
                          << "K"
                          << "v"
                          << "!" << notRegular;
    QTest::newRow("device") << "device"
                            << "K"
                            << "v"
                            << "!" << notRegular;
    QTest::newRow("100 MB line") << "long line"
                                 << "K"
                                 << "v"
                                 << "!" << tooLarge;
    QTest::newRow("binary before a section") << "binary"
                                             << "K"
                                             << "v"
                                             << "1" << QByteArray();
    // The section goes beyond the depth a tree allows and is dropped with its value, but the
    // section after it must still be read.
    QTest::newRow("section 300,000 keys deep") << "deep"
                                               << "Next"
                                               << "v"
                                               << "after" << QByteArray();
    // Asks for the last of the keys, so that the whole file has to be parsed. The time this takes
    // shows whether adding a key searches through all earlier ones.
    QTest::newRow("50,000 keys") << "keys"
                                 << "U\\k49999"
                                 << "DisplayName"
                                 << "n49999" << QByteArray();
    QTest::newRow("100,000 values") << "values"
                                    << "K"
                                    << "v99999"
                                    << "99999" << QByteArray();
}

void tst_Registry::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QByteArray, message);

    QString path = m_dir.filePath(kind + ".ini");
    // mkfifo fails if the name is already taken.
    QFile::remove(path);
    QByteArray content;
    if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        path = QStringLiteral("/dev/zero");
    } else if (kind == "long line") {
        // Sparse: the size alone refuses it, nothing of it is read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[K]\nv=");
        // 100,000,000 bytes are far above the limit of 4 MiB, yet the gap takes up hardly any
        // space on the disk.
        QVERIFY(file.resize(100 * 1000 * 1000));
    } else if (kind == "binary") {
        // 7919 is odd, so each run of 256 steps gives each byte value once, among them zeros,
        // newlines and brackets, and the content is the same on each run.
        for (int i = 0; i < 65536; ++i)
            content.append(char((i * 7919) & 0xFF));
        // The newline in front ends the last binary line, so that [K] starts a line of its own.
        content.append("\n[K]\nv=1\n");
    } else if (kind == "deep") {
        content = "[a";
        // Starts at 1 because the first "a" is already there; the result has 300,000 parts.
        for (int i = 1; i < 300000; ++i)
            content.append("\\a");
        content.append("]\nv=deep\n[Next]\nv=after\n");
    } else if (kind == "keys") {
        // About 30 bytes for each key, 1.5 MB in all, which stays below the limit of 4 MiB, so the
        // file is read and not refused.
        for (int i = 0; i < 50000; ++i)
            content.append(QStringLiteral("[U\\k%1]\nDisplayName=n%1\n").arg(i).toUtf8());
    } else if (kind == "values") {
        content = "[K]\n";
        for (int i = 0; i < 100000; ++i)
            content.append(QStringLiteral("v%1=%1\n").arg(i).toUtf8());
    }
    // FIFO, device and the long line leave content empty: they are in place already, and opening
    // the FIFO for writing here would wait for a reader.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Not changed a moment ago, so that nothing but a change reads it again.
        QVERIFY(setModified(path, time(nullptr) - 60));
    }
    qputenv("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(path));

    // Begins just before the first read, so only messages of the registry are caught. If a check
    // leaves the function early, the destructor still gives stderr back.
    CStderrCapture capture(m_dir.filePath("stderr.txt"));
    QString read;
    const bool found = readString(key, name, read);
    // A second open finds the same and says nothing new.
    QString again;
    QCOMPARE(readString(key, name, again), found);
    // 2001 opens with keys spread up to k14000. They are quick only if the parsed file is kept
    // between opens; parsing 50,000 keys each time would take very long.
    if (kind == "keys") {
        // A search through the uninstall keys opens a good many of them.
        for (int i = 0; i < 2001; ++i)
            QVERIFY(readString(QStringLiteral("U\\k%1").arg(i * 7), "DisplayName", again));
    }
    const QByteArray said = capture.text();
    qunsetenv("DIAGNOVA_REGISTRY_FILE");

    QCOMPARE(found ? read : QStringLiteral("!"), value);
    if (message.isEmpty()) {
        QCOMPARE(said, QByteArray());
    } else {
        QVERIFY2(said.contains(message), said.constData());
        // One line for two opens: the message is given once for the same state of the file, not at
        // each open.
        QCOMPARE(said.count('\n'), 1);
    }
}

void tst_Registry::unchangedFileNotReadAgain()
{
    const QString path = m_dir.filePath("stamped.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[K]\nv=old\n");
    file.close();
    // An hour back, so the file does not count as changed just now; a fresh file may be read again
    // although its stamp is equal.
    const time_t hourAgo = time(nullptr) - 3600;
    QVERIFY(setModified(path, hourAgo));
    qputenv("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(path));

    QString value;
    QVERIFY(readString("K", "v", value));
    QCOMPARE(value, QStringLiteral("old"));

    // Same size, same modification time: the file read before still counts.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Overwrites in place with a text of the same length, so the size stays equal and only the
    // modification time could give the change away.
    file.write("[K]\nv=new\n");
    file.close();
    // The write has set a new modification time; putting the old one back hides the change. This
    // has to come after the close, which may still write.
    QVERIFY(setModified(path, hourAgo));
    QVERIFY(readString("K", "v", value));
    QCOMPARE(value, QStringLiteral("old"));

    // Another modification time: read again.
    QVERIFY(setModified(path, hourAgo + 1));
    QVERIFY(readString("K", "v", value));
    QCOMPARE(value, QStringLiteral("new"));
    qunsetenv("DIAGNOVA_REGISTRY_FILE");
}

void tst_Registry::deepSectionsAndManyNames()
{
    // The deepest key a registry can hold still reads; one more level is a damaged line.
    QByteArray deepest = "[a";
    // Starts at 1 since "[a" is already the first level, so the path has exactly MaxDepth parts.
    for (std::size_t i = 1; i < CRegistryTree::MaxDepth; ++i)
        deepest.append("\\a");
    const QByteArray both = deepest + "]\nv=1\n" + deepest + "\\b]\nv=2\n";
    const auto tree = CRegistryTree::fromText(both.toStdString());
    QCOMPARE(tree->skippedLines(), std::size_t(2)); // the second header and its value
    // Takes the opening bracket off. The path is pure ASCII, so widening each byte gives the
    // correct UTF-16.
    const std::string path = deepest.mid(1).toStdString();
    const CRegistryTree::Node* key = tree->findKey(std::u16string(path.begin(), path.end()));
    QVERIFY(key);
    QVERIFY(CRegistryTree::findValue(*key, u"V"));

    // Repeated names keep the first one's place and the last one's value, in any case.
    const auto repeated = CRegistryTree::fromText("[K\\b]\n[k\\A]\n[K\\B]\nx=1\nX=2\ny=3\n");
    const CRegistryTree::Node* k = repeated->findKey(u"K");
    QVERIFY(k);
    // Three sections but two keys: b and B are the same one, which keeps the spelling and the
    // place of its first mention.
    QCOMPARE(k->children.size(), std::size_t(2));
    QCOMPARE(QString::fromStdU16String(k->children[0]->name), QStringLiteral("b"));
    const CRegistryTree::Node* b = repeated->findKey(u"k\\b");
    // x and X share one entry and y is the other. The entry keeps the name x from the first line
    // and takes the value 2 from the second.
    QCOMPARE(b->values.size(), std::size_t(2));
    QCOMPARE(QString::fromStdU16String(b->values[0].first), QStringLiteral("x"));
    QCOMPARE(text(*CRegistryTree::findValue(*b, u"x")), QStringLiteral("2") + QChar(0));
}

QTEST_GUILESS_MAIN(tst_Registry)
#include "tst_registry.moc"
