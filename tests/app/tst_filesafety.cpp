#include "app/base/filesafety.h"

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
        QTest::newRow("model with blanks and dots")
            << QStringLiteral("Trovane T-900 v2.1") << true;
        QTest::newRow("report name") << QStringLiteral("diagnova_log_pc_356938035643809.txt")
                                     << true;
        QTest::newRow("non-Latin letters") << QStringLiteral("Téléphone ÅÖ 电话") << true;
        QTest::newRow("128 characters") << QString(MaxNamePartLength, QLatin1Char('a')) << true;

        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("dot dot inside") << QStringLiteral("a..b") << false;
        QTest::newRow("300 characters") << QString(300, QLatin1Char('a')) << false;
        QTest::newRow("129 characters") << QString(MaxNamePartLength + 1, QLatin1Char('a'))
                                        << false;
        for (const char c : {'/', '\\', ':', '*', '?', '"', '<', '>', '|'})
            QTest::addRow("character %c", c)
                << (QStringLiteral("ab") + QLatin1Char(c) + QStringLiteral("cd")) << false;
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
        const QString name = QDir(root.path()).filePath(QStringLiteral("diagnova-") +
                                                        QString::number(::geteuid()));
        const QByteArray native = QFile::encodeName(name);
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), name));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(elsewhere.path() + QStringLiteral("/gone"), name));
        } else if (kind == QLatin1String("file")) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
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
            CReplacingFile abandoned(path);
            QVERIFY(abandoned.open());
            abandoned.device()->write("half a report");
        }
        QCOMPARE(readAll(path), QByteArray("old report"));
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
        QVERIFY(!file.commit());
    }

private:
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
};

QTEST_GUILESS_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
