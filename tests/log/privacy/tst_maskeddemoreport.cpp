#include "app/shell/clogobjectgraph.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "log/clogcontent.h"
#include "log/privacy/cpersonaldetailsmasker.h"
#include "log/processor/clogprocessor.h"
#include "log/sources/mobile/cmclogsource.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString demoSerial = QStringLiteral("356938035643809");

/** \a name standing as a word of its own in \a text, in any letter case. */
bool containsWord(const QString& text, const QString& name)
{
    const QRegularExpression word(QStringLiteral("(?<![[:alnum:]])") +
                                      QRegularExpression::escape(name) +
                                      QStringLiteral("(?![[:alnum:]])"),
                                  QRegularExpression::CaseInsensitiveOption);
    return text.contains(word);
}

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

/** The report of the demo phone and of this machine, written with its personal details
 *  hidden, on the substitute middleware. */
class TestMaskedDemoReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsNoneOfThisMachinesOrThePhonesDetails()
    {
        // A home of the test's own with the folders the PC log names, so that the plain
        // report holds the home folder on any machine, however bare its real home is.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Desktop")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".local/share")));
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", realHome); });
        QCOMPARE(QDir::homePath(), home.path());

        CSimulatedPhones phones;
        QVERIFY(phones.plugCopy(
            QStringLiteral("ada-t900"),
            QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900")));
        // The suite's products as the demo enters them, so that their versions are in the log.
        QFile suite(QStringLiteral(DIAGNOVA_TEST_DATA_DIR "/pclog/registry.ini"));
        QVERIFY(suite.open(QIODevice::ReadOnly));
        QVERIFY(phones.writeRegistry(
            CSimulatedPhones::registryNaming(CSimulatedPhones::substituteLibrary()) + "\n" +
            suite.readAll()));

        CSyncoraClient client;
        QVERIFY(client.open());
        CSyncoraConnector* connector = client.connector();
        connector->refresh();
        QReadWriteLock* lock = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const bool valid = connector->currentSelection(&lock).isValid();
                lock->unlock();
                return valid;
            }(),
            10000);
        CLogObjectGraph graph(connector);
        connector->currentSelection(&lock);
        graph.processor()->retrieve();
        lock->unlock();
        QVERIFY(graph.mcSource()->content()->isValid());

        QTemporaryDir folder;
        CLogProcessor* processor = graph.processor();
        processor->setExportFileName(QStringLiteral("plain.txt"));
        QVERIFY(processor->exportToDirectory(QDir(folder.path())));
        processor->setHidePersonalDetails(true);
        processor->setExportFileName(QStringLiteral("hidden.txt"));
        QVERIFY(processor->exportToDirectory(QDir(folder.path())));
        const QString plain = readFile(folder.filePath(QStringLiteral("plain.txt")));
        const QString hidden = readFile(folder.filePath(QStringLiteral("hidden.txt")));

        // The plain report holds what must go: else the check below would prove nothing.
        const CPersonalDetailsMasker::Identity identity = CPersonalDetailsMasker::systemIdentity();
        QVERIFY(plain.contains(demoSerial));
        QVERIFY(plain.contains(QDir::homePath()));
        QVERIFY(!identity.userName.isEmpty());
        QVERIFY(!identity.hostNames.isEmpty());

        QVERIFY2(!hidden.contains(demoSerial), qPrintable(hidden));
        QVERIFY2(!hidden.contains(QDir::homePath() + QLatin1Char('/')), qPrintable(hidden));
        QVERIFY2(!containsWord(hidden, QDir::homePath()), qPrintable(hidden));
        QVERIFY2(!containsWord(hidden, identity.userName), qPrintable(hidden));
        for (const QString& host : identity.hostNames) {
            QVERIFY2(!containsWord(hidden, host), qPrintable(hidden));
            QVERIFY2(!containsWord(hidden, host.section(QLatin1Char('.'), 0, 0)),
                     qPrintable(hidden));
        }
        QVERIFY(hidden.contains(QLatin1String("Serial number: [serial 1]")));
        // What support staff need stays: versions, sizes, the phone's model.
        for (const char* kept : {"V 21.0.045, 14-03-2007", "48.2 MB of 64.0 MB", "T-900",
                                 "7.1.18.0", "Trovane Diagnova Log"})
            QVERIFY2(hidden.contains(QLatin1String(kept)), kept);
        QCOMPARE(processor->lastReportPlaceholders().first(), QStringLiteral("[serial 1]"));
        if (qEnvironmentVariableIsSet("DIAGNOVA_SHOW_REPORT"))
            qInfo().noquote() << plain << hidden;
    }
};

QTEST_GUILESS_MAIN(TestMaskedDemoReport)
#include "tst_maskeddemoreport.moc"
