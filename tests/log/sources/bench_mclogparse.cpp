#include "log/clogcontent.h"
#include "log/sources/mobile/cmclogsource.h"

#include <QTest>

namespace {

/** A device log of about \a megabytes MB made of short items. */
QByteArray manyItems(int megabytes)
{
    QByteArray log = "<diagnovalog><origin id=\"Diagnova\"><logsection name=\"Big\">";
    const QByteArray item = "<logitem name=\"Entry\">" + QByteArray(100, 'v') + "</logitem>\n";
    while (log.size() < qsizetype(megabytes) * 1024 * 1024)
        log += item;
    return log + "</logsection></origin></diagnovalog>";
}

/** A device log whose one item holds \a megabytes MB of text. */
QByteArray oneItem(int megabytes)
{
    return "<diagnovalog><origin id=\"Diagnova\"><logitem name=\"Huge\">" +
           QByteArray(qsizetype(megabytes) * 1024 * 1024, 'h') +
           "</logitem></origin></diagnovalog>";
}

} // namespace

/** How fast the device log is read, from bytes to item tree. Run by hand; its peak memory is
 *  best seen with /usr/bin/time -v and one function at a time. */
class BenchMcLogParse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manyItems50MB()
    {
        const QByteArray log = manyItems(50);
        QBENCHMARK
        {
            CLogContent content(true, "log");
            CMcLogSource::CMcLogXmlHandler handler(&content);
            QVERIFY(handler.parse(log));
        }
    }

    void oneItem50MB()
    {
        const QByteArray log = oneItem(50);
        QBENCHMARK
        {
            CLogContent content(true, "log");
            CMcLogSource::CMcLogXmlHandler handler(&content);
            QVERIFY(handler.parse(log));
        }
    }

    void nestedEntities()
    {
        QByteArray log = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY l0 \"lol\">";
        for (int level = 1; level < 10; ++level) {
            log += "<!ENTITY l" + QByteArray::number(level) + " \"";
            for (int i = 0; i < 10; ++i)
                log += "&l" + QByteArray::number(level - 1) + ';';
            log += "\">";
        }
        log += "]><d><origin id=\"Diagnova\"><logitem name=\"x\">&l9;</logitem></origin></d>";
        QBENCHMARK
        {
            CLogContent content(true, "log");
            CMcLogSource::CMcLogXmlHandler handler(&content);
            QVERIFY(!handler.parse(log));
        }
    }
};

QTEST_GUILESS_MAIN(BenchMcLogParse)
#include "bench_mclogparse.moc"
