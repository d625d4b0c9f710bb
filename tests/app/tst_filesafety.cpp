/*
 * Checks the helpers that judge file names, make a private folder, replace files, read files from
 * outside and convert names to and from bytes. The cases that touch the disk plant a file, link,
 * FIFO or folder in a fresh temporary directory, call the helper and compare both its answer and
 * what is left on disk. Where links matter, a second directory or file shows whether the helper
 * reached through them. Cases that need another user's file or folder run only as root and are
 * skipped otherwise.
 */
#include "base/core/filesafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace FileSafety;

class TestFileSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namePart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");

        QTest::newRow("serial") << QStringLiteral("356938035643809") << true;
        QTest::newRow("model with blanks and dots") << QStringLiteral("Trovane T-900 v2.1") << true;
        QTest::newRow("report name")
            << QStringLiteral("diagnova_log_pc_356938035643809.txt") << true;
        QTest::newRow("non-Latin letters") << QStringLiteral("Téléphone ÅÖ 电话") << true;
        // MaxNamePartLength itself is still accepted; the row with one character more marks the
        // other side of the limit.
        QTest::newRow("128 characters") << QString(MaxNamePartLength, QLatin1Char('a')) << true;

        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        // Two dots in a row are refused anywhere in the name, while single dots pass, as in "v2.1"
        // above.
        QTest::newRow("dot dot inside") << QStringLiteral("a..b") << false;
        QTest::newRow("300 characters") << QString(300, QLatin1Char('a')) << false;
        QTest::newRow("129 characters")
            << QString(MaxNamePartLength + 1, QLatin1Char('a')) << false;
        for (const char c : {'/', '\\', ':', '*', '?', '"', '<', '>', '|'})
            QTest::addRow("character %c", c)
                << (QStringLiteral("ab") + QLatin1Char(c) + QStringLiteral("cd")) << false;
        // A QString carries its length, so the null character sits inside a name of five
        // characters and does not cut it to "ab".
        for (const char16_t c : {u'\0', u'\x01', u'\t', u'\n', u'\r', u'\x1b', u'\x1f', u'\x7f'})
            QTest::addRow("control 0x%02x", unsigned(c))
                << (QStringLiteral("ab") + QChar(c) + QStringLiteral("cd")) << false;
    }

    void namePart()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeFileNamePart(name), safe);
    }

    void privateFolderMadeForTheUserAlone()
    {
        QTemporaryDir root;
        QString error;
        const QString folder = privateFolderBelow(root.path(), &error);
        QVERIFY2(!folder.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(root.path()).absoluteFilePath());
        // lstat() describes the entry itself, so a link in place of the folder would not pass with
        // the mode of its target.
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        // A second call takes the same folder.
        QCOMPARE(privateFolderBelow(root.path()), folder);
    }

    void privateFolderRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a folder") << QStringLiteral("link");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
        QTest::newRow("plain file") << QStringLiteral("file");
        QTest::newRow("open to the group") << QStringLiteral("group");
        QTest::newRow("open to all") << QStringLiteral("world");
        QTest::newRow("another user's") << QStringLiteral("owner");
    }

    void privateFolderRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        // The planted entry has to bear the very name that privateFolderBelow() will use, the
        // prefix plus the effective user id, for instance "diagnova-1000". Under another name it
        // would not be in the way, and the call would simply make its folder.
        const QString name =
            QDir(root.path()).filePath(QStringLiteral("diagnova-") + QString::number(::geteuid()));
        const QByteArray native = QFile::encodeName(name);
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), name));
        } else if (kind == QLatin1String("dangling")) {
            // QFile::link() does not need an existing target. Anything created through this link
            // would appear as "gone" in the other directory, which the emptiness check at the end
            // would notice.
            QVERIFY(QFile::link(elsewhere.path() + QStringLiteral("/gone"), name));
        } else if (kind == QLatin1String("file")) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // The folder starts with the accepted mode 0700, so each branch below changes one
            // property only. The wider modes are set with chmod() because the umask can strip bits
            // from the mode given to mkdir(). The "owner" row ends in the last branch, which skips
            // the test unless the folder could be given away.
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
            if (kind == QLatin1String("group"))
                QCOMPARE(::chmod(native.constData(), 0750), 0);
            else if (kind == QLatin1String("world"))
                QCOMPARE(::chmod(native.constData(), 0777), 0);
            else if (::geteuid() != 0 || ::chown(native.constData(), 65534, 65534) != 0)
                QSKIP("Giving a folder to another user needs root");
        }
        QString error;
        QCOMPARE(privateFolderBelow(root.path(), &error), QString());
        QVERIFY(!error.isEmpty());
        // Nothing was written through a link.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    void replacingFileReplacesOnlyWhenComplete()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old report");
        old.close();

        {
            // This object leaves its scope without commit(), so its destructor has to drop the
            // half-written content and leave the old report in place.
            CReplacingFile abandoned(path);
            QVERIFY(abandoned.open());
            abandoned.device()->write("half a report");
        }
        QCOMPARE(readAll(path), QByteArray("old report"));
        // Hidden entries are listed too, so a temporary file left behind would raise the count to
        // 2 whatever its name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        CReplacingFile file(path);
        QVERIFY(file.open());
        file.device()->write("new report");
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
        QCOMPARE(readAll(path), QByteArray("new report"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void replacingFileReplacesALinkAndNeverFollowsIt()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("precious"));
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("keep me");
        precious.close();
        const QString path = dir.filePath(QStringLiteral("report.txt"));
        // The final path is a link to a file with known content. Writing through it would destroy
        // "keep me", whereas a replacement swaps the link itself for a regular file.
        QVERIFY(QFile::link(target, path));

        CReplacingFile file(path);
        QVERIFY(file.open());
        file.device()->write("report");
        QVERIFY(file.commit());
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readAll(path), QByteArray("report"));
        QCOMPARE(readAll(target), QByteArray("keep me"));
    }

    void replacingFileFailsInAMissingFolder()
    {
        QTemporaryDir dir;
        CReplacingFile file(dir.filePath(QStringLiteral("missing/report.txt")));
        QVERIFY(!file.open());
        QVERIFY(!file.errorString().isEmpty());
        // commit() has to report failure after a failed open(), so a caller that looks only at its
        // result still learns that nothing was written.
        QVERIFY(!file.commit());
    }

    // Each row names what is planted at the path, which rules apply to the read, and the refusal
    // expected. The rows for links come in pairs of meaning: unfollowed, the link itself is
    // refused; followed, the type of its target decides.
    void readOutsideFile_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("refusal");
        using R = Platform::FileRefusal;
        QTest::newRow("a regular file") << "file"
                                        << "anyone" << int(R::None);
        QTest::newRow("nothing") << "nothing"
                                 << "anyone" << int(R::Missing);
        QTest::newRow("a link") << "link"
                                << "anyone" << int(R::Link);
        QTest::newRow("a link, followed") << "link"
                                          << "follow" << int(R::None);
        QTest::newRow("a FIFO") << "fifo"
                                << "anyone" << int(R::NotRegular);
        // Opening a FIFO for reading normally blocks until a writer appears, so a reader that did
        // not guard against this would hang here instead of failing.
        QTest::newRow("a link to a FIFO, followed") << "link to fifo"
                                                    << "follow" << int(R::NotRegular);
        // /dev/zero never reaches an end, so it has to be refused by its type and not by reading
        // up to a limit.
        QTest::newRow("a link to a device, followed") << "link to device"
                                                      << "follow" << int(R::NotRegular);
        QTest::newRow("a folder") << "folder"
                                  << "anyone" << int(R::NotRegular);
        QTest::newRow("larger than the limit") << "large"
                                               << "anyone" << int(R::TooLarge);
        QTest::newRow("another user's, user's own asked") << "other"
                                                          << "user" << int(R::OtherOwner);
        // This row and the next differ only in the folder. With mode 01777 the foreign file is
        // refused; in the temporary directory as Qt makes it, open to its owner alone, the same
        // file is read.
        QTest::newRow("another user's in a folder open to all") << "other in shared"
                                                                << "shared" << int(R::OtherOwner);
        QTest::newRow("another user's in a folder of one") << "other"
                                                           << "shared" << int(R::None);
        QTest::newRow("the user's own in a folder open to all") << "own in shared"
                                                                << "shared" << int(R::None);
    }

    void readOutsideFile()
    {
        QFETCH(QString, plant);
        QFETCH(QString, rules);
        QFETCH(int, refusal);
        if (plant.startsWith(QLatin1String("other")) && ::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.log"));
        const QByteArray name = QFile::encodeName(path);
        const QByteArray content(1000, 'x');
        // Success is returned to the caller because QVERIFY leaves its function with a plain
        // return, which would not compile in a lambda that yields a bool.
        auto write = [&](const QString& where) {
            QFile file(where);
            return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        };
        if (plant == QLatin1String("file") || plant == QLatin1String("large") ||
            plant.startsWith(QLatin1String("other")) || plant == QLatin1String("own in shared")) {
            QVERIFY(write(path));
        } else if (plant == QLatin1String("link")) {
            QVERIFY(write(dir.filePath(QStringLiteral("target"))));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), path));
        } else if (plant == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (plant == QLatin1String("link to fifo")) {
            QCOMPARE(
                ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("f"))).constData(), 0600),
                0);
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("f")), path));
        } else if (plant == QLatin1String("link to device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (plant == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.log")));
        }
        // Owner and folder mode are changed only after the file has been written, so the planting
        // itself is the same for these rows.
        if (plant.startsWith(QLatin1String("other")))
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        if (plant.endsWith(QLatin1String("in shared")))
            QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);

        // The content is 1000 bytes long, so a limit of 999 is exceeded by a single byte, while
        // 4096 leaves ample room. The owner and link rules are then overwritten for the row;
        // "follow" has no owner rule of its own and ends up with Anyone.
        ReadRules read = inSharedData(plant == QLatin1String("large") ? 999 : 4096);
        read.owner = rules == QLatin1String("user")     ? Platform::OwnerRule::User
                     : rules == QLatin1String("shared") ? Platform::OwnerRule::UserWhereShared
                                                        : Platform::OwnerRule::Anyone;
        read.followLink = rules == QLatin1String("follow");
        QByteArray data;
        // The namespace has to be spelled out, since this test method has the same name and hides
        // the function.
        QCOMPARE(int(FileSafety::readOutsideFile(path, read, data)), refusal);
        // A refusal must leave the buffer empty, so no partly read content reaches the caller.
        QCOMPARE(data, refusal == int(Platform::FileRefusal::None) ? content : QByteArray());
    }

    void pathParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // A path without a slash belongs to the current folder, so the folder part is "." and not
        // an empty string.
        QTest::newRow("bare name") << "report.txt"
                                   << "."
                                   << "report.txt";
        QTest::newRow("relative") << "out/report.txt"
                                  << "out"
                                  << "report.txt";
        // The slash is kept when it is the whole folder, since dropping it would leave nothing.
        // The drive's root below keeps its slash for a like reason: "C:" alone is not the root.
        QTest::newRow("in the root") << "/report.txt"
                                     << "/"
                                     << "report.txt";
        QTest::newRow("a folder") << "/tmp/out/"
                                  << "/tmp/out"
                                  << "";
        QTest::newRow("a drive's root") << "C:/report.txt"
                                        << "C:/"
                                        << "report.txt";
        // Splitting the converted path must give the same texts as converting its folder and its
        // name separately, even where the byte 0xE9 is not valid UTF-8.
        const QString latin1 = fileNameFromBytes("/tmp/d\xe9/caf\xe9.txt");
        QTest::newRow("bytes that are not UTF-8")
            << latin1 << fileNameFromBytes("/tmp/d\xe9") << fileNameFromBytes("caf\xe9.txt");
    }

    void pathParts()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QCOMPARE(FileSafety::folderPart(path), folder);
        QCOMPARE(FileSafety::namePart(path), name);
    }

    void namesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("report.txt") << QStringLiteral("report.txt");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
        // A byte that is not part of valid UTF-8 becomes the lone surrogate 0xDC00 plus its value:
        // 0xE9 gives 0xDCE9. That keeps it distinct from a real "é", which is 0x00E9.
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << QStringLiteral("caf\xdce9");
        QTest::newRow("a cut sequence")
            << QByteArray("a\xe2\x82") << QStringLiteral("a\xdce2\xdc82");
        QTest::newRow("an encoded surrogate")
            << QByteArray("\xed\xa0\x80") << QStringLiteral("\xdced\xdca0\xdc80");
        // Decoded leniently, these two bytes would become a "/" and split the name. Kept as two
        // surrogates, they stay part of it.
        QTest::newRow("an overlong slash")
            << QByteArray("\xc0\xaf") << QStringLiteral("\xdcc0\xdcaf");
    }

    // Both directions are checked, so a name read from disk leads back to the same file. The
    // comparison with Qt applies only to bytes that survive a round trip through UTF-8; invalid
    // ones turn into U+FFFD on the way and come back different.
    void namesKeepTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(fileNameFromBytes(bytes), text);
        QCOMPARE(fileNameToBytes(text), bytes);
        // Where the bytes are UTF-8, the text is what Qt reads.
        if (QString::fromUtf8(bytes).toUtf8() == bytes)
            QCOMPARE(text, QFile::decodeName(bytes));
    }

private:
    // The marker text makes a file that cannot be opened fail the comparison visibly, where an
    // empty result could be taken for an empty file.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
};

QTEST_GUILESS_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
