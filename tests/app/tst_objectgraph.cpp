#include "app/shell/clogobjectgraph.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "log/processor/clogprocessor.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QDir>
#include <QFile>
#include <QReadWriteLock>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <unistd.h>

namespace {

const QString demoSerial = QStringLiteral("356938035643809");

QString demoPhone()
{
    return QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900");
}

bool demoPhoneSelected(CSyncoraConnector* connector)
{
    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceSelection selection = connector->currentSelection(&lock);
    lock->unlock();
    return selection.isValid() && selection.serialNumber() == demoSerial;
}

} // namespace

/** The program without its windows: client, connector, the three sources and the processor on
 *  the real substitute middleware with the demo phone, one refresh and the report file. */
class TestObjectGraph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneRefreshWritesTheWholeReport()
    {
        CSimulatedPhones phones;
        QVERIFY(phones.isValid());
        QVERIFY(phones.plugCopy(QStringLiteral("ada-t900"), demoPhone()));
        // No updater logs on this machine's behalf: the updater log shows its status.
        QTemporaryDir appData;
        QTemporaryDir temp;
        CScopedEnvironment environment;
        environment.set("DIAGNOVA_COMMON_APPDATA", appData.path().toLocal8Bit());
        environment.set("TMPDIR", temp.path().toLocal8Bit());

        CSyncoraClient client;
        QVERIFY(client.open());
        CSyncoraConnector* connector = client.connector();
        connector->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(demoPhoneSelected(connector), 10000);

        CLogObjectGraph graph(connector);
        graph.retrievePcAndUpdexLogs();
        // The window holds the read lock for a whole refresh; the smoke test does the same.
        QReadWriteLock* lock = nullptr;
        connector->currentSelection(&lock);
        graph.processor()->retrieve();
        lock->unlock();

        const QString name = QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt";
        graph.processor()->setExportFileName(name);
        QTemporaryDir desktop;
        QVERIFY(graph.processor()->exportToDirectory(QDir(desktop.path())));
        QFile file(QDir(desktop.path()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(file.readAll());

        // The three logs in the order phone, PC, updater.
        const qsizetype phone = report.indexOf(QLatin1String("Mobile device log"));
        const qsizetype pc = report.indexOf(QLatin1String("Primary user group"));
        const qsizetype updex = report.indexOf(QLatin1String("Updex log not present"));
        QVERIFY2(phone >= 0 && pc > phone && updex > pc, qPrintable(report.left(2000)));
        // The phone's own log, not a status instead of it.
        QVERIFY(report.contains(QLatin1String("V 21.0.045, 14-03-2007")));
        QVERIFY(report.contains(QLatin1String("48.2 MB of 64.0 MB")));
        // This machine's facts.
        const group* own = getgrgid(getegid());
        QVERIFY(own);
        const qsizetype groupLine = report.indexOf(QLatin1String("Primary user group"));
        const QString line = report.mid(groupLine, report.indexOf('\n', groupLine) - groupLine);
        QVERIFY2(line.contains(QString::fromLocal8Bit(own->gr_name)), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestObjectGraph)
#include "tst_objectgraph.moc"
