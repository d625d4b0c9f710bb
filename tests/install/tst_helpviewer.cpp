/*
 * Checks which help file HelpViewer picks: a help_en.chm in the install folder wins, an existing
 * page comes next, and otherwise the result is empty. initTestCase builds a scratch folder that
 * the tests share and leave unchanged, and the rows name their files relative to it. Expected
 * paths go through QDir::toNativeSeparators, because a plain path with slashes would differ from
 * the result where the platform uses another separator.
 */
#include "ui/mainwindow/helpviewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeFile(const QString& path, const QByteArray& data,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    // A short write counts as a failure too, so a test can't go on with half a file.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() &&
           file.setPermissions(permissions);
}

} // namespace

/** Which help file Help opens. */
class TestHelpViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("install")));
        QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("empty")));
        QVERIFY(writeFile(path("install/help_en.chm"), "ITSF"));
        QVERIFY(writeFile(path("help_en.html"), "<html></html>"));
    }

    void chosenFile_data()
    {
        QTest::addColumn<QString>("installDir");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");

        QTest::newRow("the archive first") << "install"
                                           << "help_en.html"
                                           << "install/help_en.chm";
        QTest::newRow("else the page") << "empty"
                                       << "help_en.html"
                                       << "help_en.html";
        QTest::newRow("a page that is gone") << "empty"
                                             << "gone.html" << QString();
        QTest::newRow("no page") << "empty" << QString() << QString();
        QTest::newRow("no install folder") << "nonexistent"
                                           << "help_en.html"
                                           << "help_en.html";
    }

    void chosenFile()
    {
        QFETCH(QString, installDir);
        QFETCH(QString, page);
        QFETCH(QString, expected);

        // An empty page name is handed on as it is, since path() would turn it into a path in the
        // scratch folder.
        const QString chosen =
            HelpViewer::helpFile(path(installDir), page.isEmpty() ? QString() : path(page));
        QCOMPARE(chosen, expected.isEmpty() ? QString() : QDir::toNativeSeparators(path(expected)));
    }

    void emptyInstallFolderIsTheWorkingFolder()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(path("install")));
        const QString chosen = HelpViewer::helpFile(QString(), path("help_en.html"));
        // The current folder belongs to the whole process. It is put back before the comparisons,
        // because a failing QCOMPARE returns at once and would leave later tests in the wrong
        // folder.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(chosen, QDir::toNativeSeparators(path("install/help_en.chm")));
        // The folder "empty" holds no archive, so the path is formed whether or not the file
        // exists.
        QCOMPARE(HelpViewer::helpArchivePath(path("empty")),
                 QDir::toNativeSeparators(path("empty/help_en.chm")));
    }

private:
    QString path(const QString& name) const { return m_scratch.filePath(name); }

    QTemporaryDir m_scratch;
};

QTEST_GUILESS_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
