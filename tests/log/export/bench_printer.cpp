// Speed of printing to a PDF file: a large PC log tree and a long document with many lines
// wider than the page, and the decoding of an icon. Not a test: run it by hand, for example
// "bench_printer -platform offscreen -minimumtotal 2000".

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/export/clogprinter.h"
#include "tests/support/log/creportfixture.h"

#include <QTemporaryDir>
#include <QTest>

class BenchPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printLargeTree();
    void printWideDocument();

private:
    void print(CLogSource* source);
    QTemporaryDir m_dir;
};

void BenchPrinter::print(CLogSource* source)
{
    CLogPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath("bench.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.addSource(source);
    QVERIFY(printer.print());
}

void BenchPrinter::printLargeTree()
{
    // About a thousand items in sections of twenty: some fifty pages.
    CFixedLogSource source("PC log", true);
    source.content()->setValid(true);
    for (int i = 0; i < 1000; ++i) {
        source.content()->addItem({QStringLiteral("Section %1").arg(i / 20)},
                                  new CLogItem(QStringLiteral("Item %1").arg(i),
                                               QStringLiteral("Value of item %1").arg(i)));
    }
    QBENCHMARK
    {
        print(&source);
    }
}

void BenchPrinter::printWideDocument()
{
    // Two thousand lines of 400 characters each, every one cut four or five times.
    CFixedLogSource source("Updex log", false);
    source.content()->setValid(true);
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QString(400, QLatin1Char('a' + i % 26)) + QLatin1Char('\n');
    source.content()->setDocument(new QString(text));
    QBENCHMARK
    {
        print(&source);
    }
}

QTEST_MAIN(BenchPrinter)
#include "bench_printer.moc"
