// Speed of writing the report, measured against writing the same number of bytes straight
// into a file. Not a test: run it by hand, for example "bench_export -minimumtotal 2000".

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/clogsource.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/logstatus.h"
#include "log/processor/clogprocessor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class CFilledSource : public CLogSource
{
public:
    CFilledSource(const QString& title, bool structured)
        : CLogSource(title, structured)
    {
    }
    int stepCount() override { return 0; }
    void retrieve() override {}
};

/** About what seventeen item handlers gather on a well-used PC: a few hundred items, some of
 *  them long multi-line values (environment, log file excerpts). */
void fillPcTree(CLogContent* content)
{
    const QStringList sections{QStringLiteral("Operating system"), QStringLiteral("Hardware"),
                               QStringLiteral("Installed software")};
    for (const QString& section : sections) {
        for (int group = 0; group < 6; ++group) {
            const QStringList path{section, QStringLiteral("Group %1").arg(group)};
            for (int item = 0; item < 25; ++item)
                content->addItem(path, new CLogItem(QStringLiteral("Item %1").arg(item),
                                                    QStringLiteral("Value of item %1 in group %2, "
                                                                   "a line of ordinary length")
                                                        .arg(item)
                                                        .arg(group)));
        }
    }
    QStringList lines;
    for (int line = 0; line < 60; ++line)
        lines << QStringLiteral("VARIABLE_%1=C:\\Program Files\\Some Product\\bin;C:\\WINDOWS")
                     .arg(line);
    content->addItem({QStringLiteral("Operating system")},
                     new CLogItem(QStringLiteral("Environment variables"), lines.join('\n')));
    lines.clear();
    for (int line = 0; line < 400; ++line)
        lines << QStringLiteral("2007-05-14 09:%1 [Tethra] connection event %2 handled")
                     .arg(line % 60, 2, 10, QLatin1Char('0'))
                     .arg(line);
    content->addItem({QStringLiteral("Installed software"), QStringLiteral("Log files")},
                     new CLogItem(QStringLiteral("Tethra.log"), lines.join('\n')));
    content->setValid(true);
}

QString tenMegabyteDocument()
{
    const QString line = QStringLiteral("2007-05-14 09:00:00 Flash block written, checksum "
                                        "0123456789abcdef, status OK\n");
    QString text;
    const qsizetype count = (10 * 1024 * 1024) / line.size();
    text.reserve(count * line.size());
    for (qsizetype i = 0; i < count; ++i)
        text += line;
    return text;
}

} // namespace

class BenchExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_mobile.setLogStatus(DeviceNotConnected);
        fillPcTree(m_pc.content());
        m_updex.content()->setDocument(new QString(QStringLiteral("Updex log excerpt")));
        m_updex.content()->setValid(true);
        m_document.content()->setDocument(new QString(tenMegabyteDocument()));
        m_document.content()->setValid(true);

        m_exporter.setHandler(&m_handler);
        m_treeProcessor.addSource(&m_mobile);
        m_treeProcessor.addSource(&m_pc);
        m_treeProcessor.addSource(&m_updex);
        m_treeProcessor.setExporter(&m_exporter);
        m_treeProcessor.setExportFileName(QStringLiteral("tree.txt"));

        m_documentExporter.setHandler(&m_handler);
        m_documentProcessor.addSource(&m_document);
        m_documentProcessor.setExporter(&m_documentExporter);
        m_documentProcessor.setExportFileName(QStringLiteral("document.txt"));

        // The plain copies write as many bytes as the reports hold.
        const QDir folder(m_folder.path());
        QVERIFY(m_treeProcessor.exportToDirectory(folder));
        QVERIFY(m_documentProcessor.exportToDirectory(folder));
        m_treeBytes = QFileInfo(folder.filePath(QStringLiteral("tree.txt"))).size();
        m_documentBytes = QFileInfo(folder.filePath(QStringLiteral("document.txt"))).size();
        qInfo("PC-sized report: %lld bytes; document report: %lld bytes",
              static_cast<long long>(m_treeBytes), static_cast<long long>(m_documentBytes));
    }

    void exportPcTree()
    {
        const QDir folder(m_folder.path());
        QBENCHMARK
        {
            QVERIFY(m_treeProcessor.exportToDirectory(folder));
        }
    }

    void copyPcTreeBytes() { copyBytes(m_treeBytes); }

    void exportTenMegabyteDocument()
    {
        const QDir folder(m_folder.path());
        QBENCHMARK
        {
            QVERIFY(m_documentProcessor.exportToDirectory(folder));
        }
    }

    void copyTenMegabyteBytes() { copyBytes(m_documentBytes); }

private:
    void copyBytes(qint64 size)
    {
        QVERIFY(size > 0);
        const QByteArray bytes(size, 'x');
        const QString path = QDir(m_folder.path()).filePath(QStringLiteral("copy.txt"));
        QBENCHMARK
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
            QCOMPARE(file.write(bytes), size);
            file.close();
        }
    }

    QTemporaryDir m_folder;
    CFilledSource m_mobile{QStringLiteral("Mobile device log"), true};
    CFilledSource m_pc{QStringLiteral("PC log"), true};
    CFilledSource m_updex{QStringLiteral("Updex log"), false};
    CFilledSource m_document{QStringLiteral("Updex log"), false};
    CPlainTextLogExportHandler m_handler;
    CLogExporter m_exporter;
    CLogExporter m_documentExporter;
    CLogProcessor m_treeProcessor;
    CLogProcessor m_documentProcessor;
    qint64 m_treeBytes = 0;
    qint64 m_documentBytes = 0;
};

QTEST_GUILESS_MAIN(BenchExport)
#include "bench_export.moc"
