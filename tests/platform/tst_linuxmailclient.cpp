// The Linux mail client through Debian's real xdg-email, with $MAILER standing for the user's
// mail program (xdg-email hands it the mailto: URL of the message).
#include "platform/mailclient.h"
#include "platform/native/nativetext.h"
#include "tests/support/cscopedenvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Puts the shell line in front of body and gives the owner the right to execute, so that the path
// can stand in MAILER as a program. Gives false when the file does not open or the permissions do
// not change.
bool writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n" + body);
    // Closed before the file becomes a program: Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestLinuxMailClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip in initTestCase skips the whole class, so without xdg-utils the tests count as
    // skipped, not as failed.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
            QSKIP("xdg-email (xdg-utils) is not installed");
    }

    void messageReachesTheMailProgram()
    {
        QTemporaryDir folder;
        const QString received = folder.filePath(QStringLiteral("received.txt"));
        const QString mailer = folder.filePath(QStringLiteral("mailer"));
        QVERIFY(writeScript(mailer, "printf '%s' \"$1\" > '" + QFile::encodeName(received) +
                                        "'\n"));
        // The blank in the name checks that the path stays one piece on its way through the
        // scripts and the URL.
        const QString report = folder.filePath(QStringLiteral("diagnova_log_pc 1.txt"));
        QFile file(report);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("report");
        file.close();

        CScopedEnvironment environment;
        environment.set("MAILER", QFile::encodeName(mailer));
        // Texts that a shell would take apart reach the message as they are.
        const QString subject = QStringLiteral("Diagnova report & logs; $(touch %1)")
                                    .arg(folder.filePath(QStringLiteral("ran")));
        Platform::MailMessage message;
        message.subject = Platform::fromUtf8(subject.toStdString());
        message.body = u"Hello support,\nthe report is attached.";
        message.attachmentPath = Platform::fromUtf8(QFile::encodeName(report).toStdString());
        QCOMPARE(Platform::systemMailClient().composeMail(message, 0),
                 Platform::MailResult::Opened);

        // Read at once, with no waiting: the test relies on the mail program having finished when
        // composeMail returns.
        QFile got(received);
        QVERIFY(got.open(QIODevice::ReadOnly));
        const QUrl url(QString::fromUtf8(got.readAll()));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        const QUrlQuery query(url);
        // An ampersand left unencoded in the URL would end the item early, and the subject would
        // come back as "Diagnova report " only.
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
        QVERIFY(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .contains(QLatin1String("the report is attached")));
        // The attachment may arrive as a plain path or as a file: URL; the URL form is turned into
        // a local path so that both compare with report.
        QString attached = query.queryItemValue(QStringLiteral("attach"), QUrl::FullyDecoded);
        if (attached.startsWith(QLatin1String("file:")))
            attached = QUrl(attached).toLocalFile();
        QCOMPARE(attached, report);
        // A shell that evaluated the subject would have run touch and made this file.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("ran"))));
    }

    void failuresAreTold_data()
    {
        QTest::addColumn<QByteArray>("mailerBody");
        QTest::addColumn<bool>("withXdgEmail");
        QTest::addColumn<int>("result");
        // The mailer starts but ends with 1, and that exit code has to come back through xdg-email
        // as Failed.
        QTest::newRow("the mail program fails") << QByteArray("exit 1\n") << true
                                               << int(Platform::MailResult::Failed);
        // The mailer itself would succeed here, so the result can only come from xdg-email not
        // being found.
        QTest::newRow("no xdg-email on the path") << QByteArray("exit 0\n") << false
                                                  << int(Platform::MailResult::NoMailProgram);
    }

    void failuresAreTold()
    {
        QFETCH(QByteArray, mailerBody);
        QFETCH(bool, withXdgEmail);
        QFETCH(int, result);
        QTemporaryDir folder;
        const QString mailer = folder.filePath(QStringLiteral("mailer"));
        QVERIFY(writeScript(mailer, mailerBody));
        const QString report = folder.filePath(QStringLiteral("report.txt"));
        QFile file(report);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        CScopedEnvironment environment;
        environment.set("MAILER", QFile::encodeName(mailer));
        // The folder "empty" is not created, so a search along PATH finds no program at all. This
        // has to be set before composeMail looks for xdg-email.
        if (!withXdgEmail)
            environment.set("PATH", QFile::encodeName(folder.filePath(QStringLiteral("empty"))));
        Platform::MailMessage message;
        message.subject = u"Report";
        message.attachmentPath = Platform::fromUtf8(QFile::encodeName(report).toStdString());
        // Compared as int because the data column holds int, which spares the enum a registration
        // as a meta type.
        QCOMPARE(int(Platform::systemMailClient().composeMail(message, 0)), result);
    }
};

QTEST_GUILESS_MAIN(TestLinuxMailClient)
#include "tst_linuxmailclient.moc"
