/*
 * Prints logs to PDF files and reads the result back with outside tools: pdftotext gives the text
 * of each page and the boxes of its words, pdftoppm an image of the page. Most tests build a log
 * in memory, print it through one shared helper and search the pages for what must or must not be
 * there. Each test, and each row of test data, gets a temporary folder of its own, and the fonts
 * are set once before the first. The last test also follows the progress calls and checks which
 * files a cancelled print leaves.
 */
#include "base/core/appidentity.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/export/clogprinter.h"
#include "log/logstatus.h"
#include "tests/support/log/creportfixture.h"
#include "tests/support/twin/programfonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

/** Gives one status title and nothing else some markup, as a catalogue might. */
class CMarkupTranslator : public QTranslator
{
public:
    // Returning a null string makes Qt go on to the next translator and in the end to the source
    // text, so every other text stays as it is.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (QByteArray(context) == "QObject" && QByteArray(sourceText) == "Log retrieval aborted")
            return QStringLiteral("<i>Retrieval</i> stopped");
        return QString();
    }
};

/** A word pdftotext found on a page, with its box in points. */
struct Word
{
    QString text;
    double xMin;
    double xMax;
    double yMin;
};

/** What \a tool printed; null when it could not run or failed. */
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that is not installed ends here too, since waitForFinished() returns false for a
    // process that did not start.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    // The added line break keeps the result of a tool that succeeds without printing anything from
    // being null. framePainted() relies on that, as pdftoppm puts its result in a file.
    return QString::fromUtf8(process.readAllStandardOutput() + '\n');
}

/** The text of every page of \a pdf, in reading order. */
QStringList pageTexts(const QString& pdf)
{
    // A failed tool gives a null string, which splits into one empty piece; the check below
    // removes it and callers get an empty list.
    QStringList pages = runTool("pdftotext", {pdf, "-"}).split(QLatin1Char('\f'));
    // The text ends with a form feed after the last page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Blank lines and the blanks around a line go, so indents cannot be checked with this; positions
// come from pageWords().
QStringList lines(const QString& page)
{
    QStringList result;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            result << line.trimmed();
    }
    return result;
}

// Pages count from 1. Entities in the words stay undecoded, and a failed tool gives an empty list.
QList<Word> pageWords(const QString& pdf, int page)
{
    const QString html = runTool(
        "pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    QList<Word> words;
    auto it = word.globalMatch(html);
    while (it.hasNext()) {
        const auto match = it.next();
        // Groups follow the order of the attributes: 1 is xMin, 2 yMin, 3 xMax and 4 the word,
        // while Word takes the text first and yMin last.
        words.append({match.captured(4), match.captured(1).toDouble(), match.captured(3).toDouble(),
                      match.captured(2).toDouble()});
    }
    return words;
}

} // namespace

class TestLogPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useProgramFonts(); }
    void init();

    void threeLogsStartOnTheirOwnPages();
    void wideLineContinuesOnTheNextLine();
    void longLogStartsNewPages();
    void onlyTheFirstValueLinePrints();
    void errorBlockKeepsTitleMarkup();
    void wideLogNameMovesRight();
    void deepTreeAlwaysMakesProgress();
    void fittingLength_data();
    void fittingLength();
    void framePainted();
    void fontsResolve();
    void printerThatCannotBegin();
    void progressAndCancel_data();
    void progressAndCancel();

private:
    /** Prints \a sources into a PDF file and returns its path. */
    QString printToPdf(const QList<CLogSource*>& sources);

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test function and every data row. Replacing the pointer deletes the former
// folder, so the print.pdf of one row cannot be mistaken for that of the next, and
// progressAndCancel() may list the whole folder.
void TestLogPrinter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Every call writes to the same path, so a second print within one test replaces the first. A null
// string stands for a failed print.
QString TestLogPrinter::printToPdf(const QList<CLogSource*>& sources)
{
    const QString path = m_dir->filePath(QStringLiteral("print.pdf"));
    CLogPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    for (CLogSource* source : sources)
        printer.addSource(source);
    if (!printer.print())
        return QString();
    return path;
}

void TestLogPrinter::threeLogsStartOnTheirOwnPages()
{
    CReportFixture report;
    report.mobileLog.content()->setValid(true);
    report.mobileLog.content()->addItem({}, new CLogItem("Phone model", "T-900"));
    report.pcLog.content()->setValid(true);
    report.updexLog.content()->setValid(true);
    report.updexLog.content()->setDocument(new QString("flash started\nflash done"));
    const QString pdf = printToPdf({&report.mobileLog, &report.pcLog, &report.updexLog});
    QVERIFY(!pdf.isEmpty());

    const QStringList pages = pageTexts(pdf);
    QCOMPARE(pages.size(), 3);
    const QStringList names{"Mobile device log", "PC log", "Updex log"};
    // Page numbers run on across the logs: the second log starts on page 2 and not again on page
    // 1. The log names check the order of the sources.
    for (int i = 0; i < 3; ++i) {
        const QStringList text = lines(pages.at(i));
        QVERIFY2(text.contains(APPLICATION_NAME), qPrintable(pages.at(i)));
        QVERIFY2(text.contains(names.at(i)), qPrintable(pages.at(i)));
        QVERIFY2(text.contains("Page " + QString::number(i + 1)), qPrintable(pages.at(i)));
    }
    QVERIFY(lines(pages.at(0)).contains("T-900"));
    QVERIFY(lines(pages.at(1)).contains("Windows version"));
    QVERIFY(lines(pages.at(2)).contains("flash done"));
}

void TestLogPrinter::wideLineContinuesOnTheNextLine()
{
    CFixedLogSource source("Updex log", false);
    // Forty numbers of three digits with a semicolon, 160 characters without a blank, so the
    // trimming in lines() loses nothing.
    QString wide;
    for (int i = 0; i < 40; ++i)
        // No hyphens: pdftotext would join the lines at them.
        wide += QStringLiteral("%1;").arg(i, 3, 10, QLatin1Char('0'));
    source.content()->setValid(true);
    source.content()->setDocument(new QString(wide + "\nafter"));
    const QString pdf = printToPdf({&source});
    const QStringList text = lines(pageTexts(pdf).value(0));
    qsizetype first = 0;
    while (first < text.size() && !text.at(first).startsWith("000;"))
        ++first;
    QVERIFY2(first < text.size(), qPrintable(text.join('\n')));
    // Cut without regard to words, continued at the same indent, nothing lost.
    QString joined;
    qsizetype i = first;
    while (i < text.size() && text.at(i) != "after")
        joined += text.at(i++);
    QVERIFY2(i - first >= 2, "the wide line was not cut");
    QCOMPARE(joined, wide);
    QVERIFY(text.at(first).size() < wide.size());
}

void TestLogPrinter::longLogStartsNewPages()
{
    CFixedLogSource source("Updex log", false);
    QStringList log;
    for (int i = 1; i <= 150; ++i)
        log << QStringLiteral("entry %1").arg(i);
    source.content()->setValid(true);
    source.content()->setDocument(new QString(log.join('\n')));
    const QString pdf = printToPdf({&source});
    const QStringList pages = pageTexts(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));

    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList text = lines(pages.at(p));
        QVERIFY(text.contains("Updex log"));
        QVERIFY(text.contains("Page " + QString::number(p + 1)));
        // Gathers the entries over all pages, leaving out names and page numbers. The comparison
        // at the end then fails on an entry lost, repeated or out of order at a page break.
        for (const QString& line : text) {
            if (line.startsWith("entry "))
                printed << line;
        }
    }
    QCOMPARE(printed, log);
}

void TestLogPrinter::onlyTheFirstValueLinePrints()
{
    CFixedLogSource source("PC log", true);
    source.content()->setValid(true);
    source.content()->addItem({"Operating system"},
                              new CLogItem("Environment", "PATH=C:\\WINDOWS\nTEMP=C:\\TEMP"));
    const QString pdf = printToPdf({&source});
    const QString page = pageTexts(pdf).value(0);
    QVERIFY2(page.contains("Operating system"), qPrintable(page));
    QVERIFY(page.contains("Environment"));
    QVERIFY(page.contains("PATH=C:\\WINDOWS"));
    QVERIFY(!page.contains("TEMP"));

    // The value sits below its name, a third of the body across (plus the body's left edge).
    const QList<Word> words = pageWords(pdf, 1);
    const Word* name = nullptr;
    const Word* value = nullptr;
    for (const Word& word : words) {
        if (word.text == "Environment")
            name = &word;
        if (word.text.startsWith("PATH="))
            value = &word;
    }
    QVERIFY(name && value);
    QVERIFY(value->yMin > name->yMin);
    // In points: A4 is 595 wide, a third of that is 198, and 100 leaves room for margins and for
    // the indent of the name.
    QVERIFY(value->xMin > name->xMin + 100);
}

void TestLogPrinter::errorBlockKeepsTitleMarkup()
{
    CMarkupTranslator translator;
    QCoreApplication::installTranslator(&translator);
    CFixedLogSource aborted("PC log", true);
    aborted.setLogStatus(RetrievalAborted);
    CFixedLogSource phone("Mobile device log", true);
    phone.setLogStatus(DeviceNotConnected);
    // The translator is gone before printing starts, so the title expected below also shows that
    // the text is fetched when the status is set.
    QCoreApplication::removeTranslator(&translator);

    const QString pdf = printToPdf({&aborted, &phone});
    const QStringList pages = pageTexts(pdf);
    QCOMPARE(pages.size(), 2);
    const QStringList first = lines(pages.at(0));
    QVERIFY2(first.contains("Error:"), qPrintable(pages.at(0)));
    // Tags in the title print as they stand; in the description, checked on the second page, they
    // must be gone.
    QVERIFY(first.contains("<i>Retrieval</i> stopped"));
    QVERIFY(first.contains("Description:"));
    QVERIFY(first.contains("Try to refresh the information."));
    // The description is cut without regard to words, so compare without blanks.
    const QString second = lines(pages.at(1)).join(QString()).remove(' ');
    QVERIFY2(second.contains("aboutthesetup.Incasethereismore"), qPrintable(second));
    QVERIFY(!second.contains("<br"));
}

void TestLogPrinter::wideLogNameMovesRight()
{
    const QString wideName = QString("Wide").repeated(30);
    CFixedLogSource source(wideName, true);
    source.content()->setValid(true);
    const QString pdf = printToPdf({&source});
    const QList<Word> words = pageWords(pdf, 1);
    const QStringList appWords = APPLICATION_NAME.split(' ');
    double appRight = -1;
    double nameLeft = -1;
    for (const Word& word : words) {
        if (word.text == appWords.last() && appRight < 0)
            appRight = word.xMax;
        if (word.text.startsWith("WideWide"))
            nameLeft = word.xMin;
    }
    QVERIFY(appRight > 0 && nameLeft > 0);
    // 35 pixels at screen resolution, in points.
    CLogPrinter printer;
    // This printer prints nothing and only gives the resolution. At 96 dpi, for example, the gap
    // would be 35 * 72 / 96 = 26.25 points; a difference of less than 3 points is allowed.
    const double gap = 35 * 72.0 / printer.resolution();
    QVERIFY2(qAbs(nameLeft - appRight - gap) < 3,
             qPrintable(QStringLiteral("%1 %2 %3").arg(appRight).arg(nameLeft).arg(gap)));
}

void TestLogPrinter::deepTreeAlwaysMakesProgress()
{
    // Indents wider than the page leave no room for one character; each still prints.
    CFixedLogSource source("PC log", true);
    source.content()->setValid(true);
    QStringList path;
    for (int depth = 0; depth < 80; ++depth)
        path << QStringLiteral("s%1").arg(depth);
    source.content()->addItem(path, new CLogItem("leaf", "v"));
    const QString pdf = printToPdf({&source});
    QVERIFY(!pdf.isEmpty());
    const QString text = pageTexts(pdf).join('\n');
    // Only names near the top of the 80 nested sections are searched for, since further in a name
    // may be cut into single characters and stand on several lines.
    QVERIFY(text.contains("s0"));
    QVERIFY(text.contains("s9"));
}

void TestLogPrinter::fittingLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    QTest::newRow("fits") << "abc" << 10000 << 3;
    // A text that is not empty gives at least one character, whatever the room: a loop that prints
    // piece by piece would otherwise not advance. Only the empty text gives 0.
    QTest::newRow("no room") << "abc" << 0 << 1;
    QTest::newRow("negative room") << "abc" << -500 << 1;
    QTest::newRow("empty") << "" << 0 << 0;
}

void TestLogPrinter::fittingLength()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, expected);
    const QFontMetrics metrics(CLogPrinter::itemFont());
    QCOMPARE(int(CLogPrinter::fittingLength(text, width, metrics)), expected);

    // Where a cut is needed it is the longest prefix that fits, however far the width of its
    // characters lies from the font's average.
    const QStringList texts{QString("iiiiWWWW").repeated(20), QString(300, 'i'), QString(300, 'W'),
                            QString(3, 'W') + QString(200, 'i'),
                            QString(200, 'i') + QString(50, 'W')};
    for (const QString& long_ : texts) {
        for (qsizetype chars : {1, 2, 5, 37, 120, 199}) {
            // The first text has 160 characters, so 199 is cut back to 160; the others are longer.
            chars = std::min(chars, long_.size());
            // The room is exactly the width of the first chars characters, so a shorter answer is
            // wrong, and so is one after which another character would still fit.
            const int room = metrics.horizontalAdvance(long_.left(chars));
            const qsizetype cut = CLogPrinter::fittingLength(long_, room, metrics);
            QVERIFY2(cut >= chars, qPrintable(QStringLiteral("%1 < %2").arg(cut).arg(chars)));
            QVERIFY(metrics.horizontalAdvance(long_.left(cut)) <= room);
            if (cut < long_.size())
                QVERIFY(metrics.horizontalAdvance(long_.left(cut + 1)) > room);
        }
    }
}

void TestLogPrinter::framePainted()
{
    // A valid log without items keeps the body empty, so nothing but the frame can be dark at half
    // height.
    CFixedLogSource source("PC log", true);
    source.content()->setValid(true);
    const QString pdf = printToPdf({&source});
    CLogPrinter printer;
    const int dpi = printer.resolution();
    const QString prefix = m_dir->filePath("page");
    // At the printer's own resolution one pixel of the image is one pixel of the layout, which
    // makes the offsets below comparable.
    QVERIFY(!runTool("pdftoppm",
                     {"-png", "-r", QString::number(dpi), "-f", "1", "-l", "1", pdf, prefix})
                 .isNull());
    const QImage image(prefix + "-1.png");
    QVERIFY(!image.isNull());
    // This second printer prints nothing. It needs the same paper as printToPdf() sets, or the
    // printable area would belong to another page size.
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QRect page = printer.pageLayout().paintRectPixels(dpi);
    // The frame's left edge, 15 pixels into the printable area, runs down the page; the
    // inside stays white, and the right edge lies 15 pixels inside the printable area too.
    const int x = page.left() + 15;
    const int midY = image.height() / 2;
    auto dark = [&](int px, int py) {
        // Looks one pixel to either side too, since rounding between PDF and image can shift the
        // line.
        for (int dx = -1; dx <= 1; ++dx) {
            // The thin frame line comes out grey at screen resolution.
            if (qGray(image.pixel(px + dx, py)) < 224)
                return true;
        }
        return false;
    };
    QVERIFY(dark(x, midY));
    QVERIFY(!dark(x + 10, midY));
    QVERIFY(dark(page.right() - 15, midY));
}

void TestLogPrinter::fontsResolve()
{
    // The faces the program carries, not whatever the machine has: the test sees no font of
    // the machine at all.
    QVERIFY(QFontInfo(CLogPrinter::documentFont()).fixedPitch());
    // QFontInfo names the font in use after matching, not the one asked for, so a missing face
    // would show up here as its substitute.
    QCOMPARE(QFontInfo(CLogPrinter::documentFont()).family(), QStringLiteral("Liberation Mono"));
    QVERIFY(!QFontInfo(CLogPrinter::itemFont()).fixedPitch());
    QCOMPARE(QFontInfo(CLogPrinter::itemFont()).family(), QStringLiteral("Liberation Sans"));
    QVERIFY(QFontInfo(CLogPrinter::logNameFont()).bold());
    QVERIFY(QFontInfo(CLogPrinter::pageNumberFont()).italic());
    QCOMPARE(CLogPrinter::errorFont().pointSize(), 13);
}

void TestLogPrinter::printerThatCannotBegin()
{
    CFixedLogSource source("PC log", true);
    CLogPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir->filePath("missing/folder/print.pdf"));
    printer.addSource(&source);
    // Has to stand before print(), and fails the test if no such warning comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QPainter::begin.*"));
    QVERIFY(!printer.print());
}

void TestLogPrinter::progressAndCancel_data()
{
    QTest::addColumn<bool>("oldFile");
    // The progress call that answers stop; -1: none.
    QTest::addColumn<int>("stopAt");
    QTest::newRow("printed over nothing") << false << -1;
    QTest::newRow("printed over an old file") << true << -1;
    // Progress calls count from zero: 0 stops at the first call, before any work, and 40 at the
    // 41st.
    QTest::newRow("cancelled at the start") << false << 0;
    QTest::newRow("cancelled midway") << false << 40;
    QTest::newRow("cancelled midway over an old file") << true << 40;
}

void TestLogPrinter::progressAndCancel()
{
    QFETCH(bool, oldFile);
    QFETCH(int, stopAt);
    CFixedLogSource tree("Mobile device log", true);
    tree.content()->setValid(true);
    for (int i = 0; i < 1500; ++i)
        tree.content()->addItem(
            {QStringLiteral("Section %1").arg(i / 50)},
            new CLogItem(QStringLiteral("Item %1").arg(i), QStringLiteral("v")));
    CFixedLogSource document("Updex log", false);
    document.content()->setValid(true);
    // 499 line breaks make 500 lines, the last of them empty; the expected total counts that one
    // as well.
    document.content()->setDocument(new QString(QStringLiteral("a line\n").repeated(499)));
    CFixedLogSource failed("PC log", true);
    failed.content()->setStatus(RetrievalAborted);

    const QString path = m_dir->filePath(QStringLiteral("print.pdf"));
    const QByteArray old = "an older report that must stay whole";
    if (oldFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    CLogPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.addSource(&tree);
    printer.addSource(&document);
    printer.addSource(&failed);
    QList<QPair<qint64, qint64>> calls;
    const CLogPrinter::Result result = printer.print([&](qint64 done, qint64 total) {
        calls.append({done, total});
        // True means go on. The list already holds this call, so its size minus one is the index;
        // with stopAt at -1 the two never match.
        return calls.size() - 1 != stopAt;
    });

    // Every node of the tree (with its root and sections), every document line, one error.
    const qint64 work = 1 + 30 + 1500 + 500 + 1;
    QVERIFY(!calls.isEmpty());
    // The total is 2032 and known before the first step: 1 root, 1500 / 50 = 30 sections, 1500
    // items, 500 lines and 1 error. The first call comes before any of them is done.
    QCOMPARE(calls.first(), qMakePair(qint64(0), work));
    for (qsizetype i = 1; i < calls.size(); ++i) {
        QCOMPARE(calls.at(i).second, work);
        QVERIFY(calls.at(i).first >= calls.at(i - 1).first);
    }
    // Only what is left to show leaves the folder: the report, or the old file, nothing else.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    if (stopAt < 0) {
        QCOMPARE(result, CLogPrinter::Result::Printed);
        QCOMPARE(calls.last(), qMakePair(work, work));
        QVERIFY(calls.size() >= 100); // the bar moves by small steps
        QCOMPARE(left, QStringList{QStringLiteral("print.pdf")});
        const QStringList pages = pageTexts(path);
        QVERIFY(pages.size() > 3);
        QVERIFY(pages.join(QString()).contains(QStringLiteral("Item 1499")));
        QVERIFY(pages.last().contains(QStringLiteral("Log retrieval aborted")));
        return;
    }
    QCOMPARE(result, CLogPrinter::Result::Cancelled);
    // A stop ends the calls at once: with stopAt at 40 there are 41 and no closing one.
    QCOMPARE(calls.size(), stopAt + 1);
    QVERIFY(calls.last().first < work);
    if (oldFile) {
        QCOMPARE(left, QStringList{QStringLiteral("print.pdf")});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte the old text, so a cancelled print must leave the target as it found it.
        QCOMPARE(file.readAll(), old);
    } else {
        // Neither part of a report nor a temporary file may stay; the listing includes hidden
        // files.
        QCOMPARE(left, QStringList());
    }
}

// Fonts, metrics and painting need a GUI application object, so the variant without one would not
// do here.
QTEST_MAIN(TestLogPrinter)
#include "tst_logprinter.moc"
