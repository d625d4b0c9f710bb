/*
 * Lays out the logs on framed pages with one painter, on the printer itself or on a PDF writer
 * that feeds a replacement file. print() counts the work, picks the device and lets printSources()
 * walk the sources; body text ends up in printLine(), which cuts it to the width and calls
 * printPageFrame() when the page is full. m_body and m_lineOffset say where the next line goes,
 * and printPageFrame() sets both, so a frame must come before the first line. advance() reports
 * progress, and its units have to match those of countWork().
 */
#include "log/export/clogprinter.h"

#include "base/core/appidentity.h"
#include "base/core/filesafety.h"
#include "base/gui/appfonts.h"
#include "base/gui/textfitting.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/clogsource.h"
#include "log/export/striptags.h"
#include "log/privacy/cpersonaldetailsmasker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QStringTokenizer>

#include <algorithm>

namespace {

constexpr int FrameInsetX = 15;
constexpr int FrameInsetY = 20;
constexpr int BandPadding = 10;
constexpr int TextMargin = 5;
constexpr int LogNameGap = 35;
constexpr int BodyInset = 25;
// Pixels per tree level: a name at depth 2 starts 30 pixels inside the body.
constexpr int IndentPerDepth = 15;
constexpr double ValueColumn = 0.33;
// The progress handler hears from a job this often, and at every step of this many in the
// whole work.
constexpr qint64 ProgressIntervalMs = 50;
constexpr qint64 ProgressSteps = 200;

QFont makeFont(const QString& family, int pointSize, int weight, bool italic = false)
{
    QFont font(family, pointSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

} // namespace

CLogPrinter::CLogPrinter()
    : QPrinter(QPrinter::ScreenResolution)
{
}

CLogPrinter::~CLogPrinter() = default;

// Sources print in the order they were added. A job uses the pointer and its content() without a
// check, so both must be non-null and live until the job is over.
void CLogPrinter::addSource(CLogSource* source)
{
    m_sources.append(source);
}

QFont CLogPrinter::applicationNameFont()
{
    return makeFont(sansSerifFontFamily(), 12, QFont::Normal);
}

QFont CLogPrinter::logNameFont()
{
    return makeFont(sansSerifFontFamily(), 12, QFont::Bold);
}

QFont CLogPrinter::pageNumberFont()
{
    return makeFont(sansSerifFontFamily(), 12, QFont::Normal, true);
}

QFont CLogPrinter::errorFont()
{
    return makeFont(sansSerifFontFamily(), 13, QFont::Normal);
}

QFont CLogPrinter::itemFont()
{
    return makeFont(sansSerifFontFamily(), 12, QFont::Normal);
}

QFont CLogPrinter::documentFont()
{
    QFont font = makeFont(fixedPitchFontFamily(), 12, QFont::Normal);
    // Where no such face exists, the fixed pitch still decides the stand-in.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

bool CLogPrinter::print()
{
    // With an empty handler advance() only counts, so this job cannot be cancelled.
    return print(ProgressHandler()) == Result::Printed;
}

CLogPrinter::Result CLogPrinter::print(const ProgressHandler& progress)
{
    // Only the address is kept, for the length of this call; finished() clears it before the
    // caller's handler can go away.
    m_progress = &progress;
    m_done = 0;
    m_lastReport = 0;
    m_nextReport = 0;
    m_cancelled = false;
    m_clock.start();
    m_total = countWork();

    // A job into a file goes into a new file beside it, which takes the name only once it is
    // complete: a cancelled or failed job leaves whatever stood there before.
    std::unique_ptr<FileSafety::CReplacingFile> file;
    // Declared after the file so that it is destroyed first on an early return, as it still writes
    // to the file's device.
    std::unique_ptr<QPdfWriter> writer;
    if (outputFormat() == QPrinter::PdfFormat && !outputFileName().isEmpty()) {
        file = std::make_unique<FileSafety::CReplacingFile>(outputFileName());
        if (file->open()) {
            writer = std::make_unique<QPdfWriter>(file->device());
            // printPageFrame() works in pixels from the printer's own resolution and layout. The
            // writer has to take both before painting begins, or the frame would not match its
            // pages.
            writer->setResolution(resolution());
            writer->setPageLayout(pageLayout());
            writer->setCreator(creator());
            writer->setTitle(docName());
            writer->setPdfVersion(pdfVersion());
            m_pages = writer.get();
        } else {
            // The printer tries the name itself and tells why it cannot.
            file.reset();
        }
    }
    // Every return below goes through here, so that device() falls back to the printer and the
    // next job starts with a masker of its own.
    const auto finished = [&](Result result) {
        m_pages = nullptr;
        m_progress = nullptr;
        m_masker.reset();
        return result;
    };
    if (!m_painter.begin(device()) || !m_painter.isActive())
        return finished(Result::Failed);

    // Zero units force a report at the start. The result can be ignored, because a refusal stays
    // in m_cancelled and stops the job at the next unit.
    advance(0);
    const bool complete = printSources();
    if (!complete) {
        // A printer that can take the job back does; the new file is dropped.
        if (!writer)
            QPrinter::abort();
        m_painter.end();
        return finished(Result::Cancelled);
    }
    // The order matters: ending the painter completes the PDF, then the writer lets go of the
    // file's device, and only then may commit() put the file under its name.
    m_painter.end();
    writer.reset();
    if (file && !file->commit())
        return finished(Result::Failed);
    if (progress)
        progress(m_total, m_total);
    return finished(Result::Printed);
}

// Painting and font metrics both have to use this device, or lines would be measured at another
// scale than they are drawn. The casts give both branches one type and lift the const of this
// method.
QPaintDevice* CLogPrinter::device() const
{
    return m_pages ? static_cast<QPaintDevice*>(m_pages)
                   : static_cast<QPaintDevice*>(const_cast<CLogPrinter*>(this));
}

qint64 CLogPrinter::countWork() const
{
    qint64 work = 0;
    for (CLogSource* source : std::as_const(m_sources)) {
        const CLogContent* content = source->content();
        if (!content->isValid()) {
            ++work;
        } else if (content->isDocument()) {
            // Counts lines as printSources() cuts them: "a\nb\n" has two line feeds and gives 3
            // units, for "a", "b" and the empty last line.
            if (content->document())
                work += content->document()->count(QLatin1Char('\n')) + 1;
        } else if (const CLogItem* root = content->rootItem()) {
            // The order of the walk does not matter for a count. The root is counted too, since
            // printItem() advances for it although it prints nothing.
            QList<const CLogItem*> pending{root};
            while (!pending.isEmpty()) {
                const CLogItem* node = pending.takeLast();
                ++work;
                for (qsizetype i = 0; i < node->childCount(); ++i)
                    pending.append(node->childAt(i));
            }
        }
    }
    return work;
}

bool CLogPrinter::advance(qint64 units)
{
    m_done += units;
    // Once cancelled, the handler is not asked again and every later call in the job answers
    // false.
    if (m_cancelled || !m_progress || !*m_progress)
        return !m_cancelled;
    const qint64 now = m_clock.elapsed();
    // A bar moves by steps of half a percent, and at least every few moments.
    if (units == 0 || m_done >= m_nextReport || now - m_lastReport >= ProgressIntervalMs) {
        m_lastReport = now;
        // With 1000 units the next report is due after 5 more; below 200 the division gives 0, and
        // the lower bound of 1 makes every unit report.
        m_nextReport = m_done + qMax<qint64>(1, m_total / ProgressSteps);
        if (!(*m_progress)(qMin(m_done, m_total), m_total))
            m_cancelled = true;
    }
    return !m_cancelled;
}

bool CLogPrinter::printSources()
{
    // Set once per job and not per log, so the numbers run on through all logs.
    m_pageNumber = 1;
    // One masker for the whole job, so that one phone reads the same on every page.
    if (m_hidePersonalDetails) {
        m_masker = std::make_unique<CPersonalDetailsMasker>();
        // The masker sees the item trees of all valid logs before any text is masked, so what a
        // later log teaches it is already known while an earlier one prints.
        for (CLogSource* source : std::as_const(m_sources)) {
            const CLogContent* content = source->content();
            if (content->isValid() && !content->isDocument())
                m_masker->learnFrom(content->rootItem());
        }
    }
    bool first = true;
    for (CLogSource* source : std::as_const(m_sources)) {
        CLogContent* content = source->content();
        m_logName = printedText(content->name());
        // Beginning the painter has already opened the first page, so only later logs ask for a
        // new one. The frame is drawn even for a log with nothing to print.
        printPageFrame(!first);
        first = false;
        if (!content->isValid()) {
            m_painter.setFont(errorFont());
            printError(printedText(content->statusTitle()),
                       printedText(content->statusDescription()));
            if (!advance())
                return false;
        } else if (content->isDocument()) {
            m_painter.setFont(documentFont());
            if (content->document()) {
                // The document is masked as a whole before it is cut. The local must outlive the
                // loop, because the lines are views into it.
                const QString text = printedText(*content->document());
                // Line by line, without a list of all the lines of a long document.
                for (const QStringView line : QStringTokenizer(text, QLatin1Char('\n'))) {
                    printLine(line.toString(), 0);
                    if (!advance())
                        return false;
                }
            }
        } else {
            m_painter.setFont(itemFont());
            if (content->rootItem()) {
                printItem(content->rootItem(), 0, true);
                // printItem() returns nothing, so the flag tells whether it stopped early.
                if (m_cancelled)
                    return false;
            }
        }
    }
    return true;
}

QString CLogPrinter::printedText(const QString& text)
{
    return m_masker ? m_masker->mask(text) : text;
}

void CLogPrinter::printPageFrame(bool newPage)
{
    if (newPage) {
        if (m_pages)
            m_pages->newPage();
        else
            QPrinter::newPage();
    }
    // The painter's origin is the printable area's corner, so the page is taken from there;
    // with the margins added once more the frame would run off the printable area.
    const QRect page(QPoint(0, 0), pageLayout().paintRectPixels(resolution()).size());
    // The right and bottom edges of a QRect are inclusive: a page 800 pixels wide spans 0 to 799,
    // and its frame 15 to 784.
    const QRect frame(QPoint(page.left() + FrameInsetX, page.top() + FrameInsetY),
                      QPoint(page.right() - FrameInsetX, page.bottom() - FrameInsetY));
    // A page can fill up in the middle of an item or a document, so the font of the running text
    // is put back at the end.
    const QFont saved = m_painter.font();
    m_painter.setPen(Qt::black);
    m_painter.drawRect(frame);

    const QFont appFont = applicationNameFont();
    const QFont nameFont = logNameFont();
    const QFont numberFont = pageNumberFont();
    const QFontMetrics appMetrics(appFont, device());
    const QFontMetrics nameMetrics(nameFont, device());
    const QFontMetrics numberMetrics(numberFont, device());
    const QString pageText = QCoreApplication::translate("QObject", "Page") + QLatin1Char(' ') +
                             QString::number(m_pageNumber);
    const int appWidth = appMetrics.horizontalAdvance(APPLICATION_NAME);
    const int nameWidth = nameMetrics.horizontalAdvance(m_logName);
    const int numberWidth = numberMetrics.horizontalAdvance(pageText);

    // The tallest of the three fonts sets the band: heights of 18, 18 and 19 give 19 + 10 = 29,
    // and each text is centred in it by its own height.
    const int band =
        std::max({appMetrics.height(), nameMetrics.height(), numberMetrics.height()}) + BandPadding;
    const int top = frame.top();
    const QRect appRect(frame.left() + TextMargin, top + (band - appMetrics.height()) / 2, appWidth,
                        appMetrics.height());
    const QRect numberRect(frame.right() - TextMargin - numberWidth,
                           top + (band - numberMetrics.height()) / 2, numberWidth,
                           numberMetrics.height());
    // The log's name is centred unless it would start over the program's name. With the centre at
    // 400, a name 600 wide would start at 100; if the program's name ends at 120, it moves to 155.
    int nameLeft = frame.center().x() - nameWidth / 2;
    if (nameLeft < appRect.right())
        nameLeft = appRect.right() + LogNameGap;
    const QRect nameRect(nameLeft, top + (band - nameMetrics.height()) / 2, nameWidth,
                         nameMetrics.height());

    m_painter.setFont(appFont);
    m_painter.drawText(appRect, Qt::AlignLeft | Qt::AlignVCenter, APPLICATION_NAME);
    m_painter.setFont(nameFont);
    m_painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, m_logName);
    m_painter.setFont(numberFont);
    m_painter.drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter, pageText);

    const int lineY = top + band;
    m_painter.drawLine(frame.left(), lineY, frame.right(), lineY);
    ++m_pageNumber;
    m_painter.setFont(saved);

    // From here on the page is empty: the next line starts at the top of the body, inside the
    // frame and below the band.
    m_body = QRect(QPoint(frame.left() + BodyInset, lineY + BodyInset),
                   QPoint(frame.right() - BodyInset, frame.bottom() - BodyInset));
    m_lineOffset = 0;
}

qsizetype CLogPrinter::fittingLength(const QString& text, int width, const QFontMetrics& metrics)
{
    if (text.isEmpty())
        return 0;
    // Where an indent leaves no room even for one character, it still goes on its own line.
    return std::max<qsizetype>(fittingPrefixLength(text, width, metrics), 1);
}

// Prints one line of text, cut into as many printed lines as it needs, all at the same indent. An
// empty text still takes one blank line, which printError() and printItem() use for spacing.
void CLogPrinter::printLine(const QString& text, int indent)
{
    QString rest = text;
    // A loop rather than the call on the rest, so that a long text cannot deepen the stack.
    for (;;) {
        const QFontMetrics metrics(m_painter.font(), device());
        const int lineHeight = metrics.height();
        if (m_body.bottom() - m_body.top() - m_lineOffset + 1 < lineHeight)
            printPageFrame(true);
        const int available = m_body.width() - indent;
        const qsizetype fits = fittingLength(rest, available, metrics);
        const QString shown = rest.left(fits);
        const QRect lineRect(QPoint(m_body.left() + indent, m_body.top() + m_lineOffset),
                             QPoint(m_body.right(), m_body.top() + m_lineOffset + lineHeight - 1));
        // Without clipping, a character wider than the room left by the indent is still drawn
        // whole.
        m_painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, shown);
        m_lineOffset += lineHeight;
        // The cut pieces add up to the text: of 25 characters with 10 fitting each time, 10, 10
        // and 5 are printed.
        if (fits >= rest.size())
            return;
        rest = rest.mid(fits);
    }
}

void CLogPrinter::printText(const QString& text, int indent)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        printLine(line, indent);
}

// Switches only the weight of the font the caller has set, bold for the captions and normal for
// the texts. The caller masks both texts and counts the block as one unit.
void CLogPrinter::printError(const QString& title, const QString& description)
{
    QFont font = m_painter.font();
    font.setBold(true);
    m_painter.setFont(font);
    printLine(QString(), 0);
    printLine(QCoreApplication::translate("QObject", "Error:"), 0);
    font.setBold(false);
    m_painter.setFont(font);
    printLine(title, 0);
    font.setBold(true);
    m_painter.setFont(font);
    printLine(QString(), 0);
    printLine(QCoreApplication::translate("QObject", "Description:"), 0);
    font.setBold(false);
    m_painter.setFont(font);
    printLine(stripTags(description), 0);
}

// Prints a node before its children and siblings in their order. The top node prints nothing and
// its children keep its depth, so the first visible level starts without indent.
void CLogPrinter::printItem(CLogItem* root, int rootDepth, bool isTop)
{
    // Walks the tree with a stack of its own: a deep log cannot exhaust the call stack.
    struct Pending
    {
        CLogItem* node;
        int depth;
        bool isTop;
    };
    QList<Pending> stack{{root, rootDepth, isTop}};
    while (!stack.isEmpty()) {
        const Pending current = stack.takeLast();
        // One unit per node taken, as in countWork(); on a cancel the rest of the stack is
        // dropped.
        if (!advance())
            return;
        int childDepth = current.depth;
        if (!current.isTop) {
            const int nameIndent = IndentPerDepth * current.depth;
            // Does not depend on the depth, so the values of all levels line up in one column.
            const int valueIndent =
                int((m_body.right() - m_body.left() + 1) * ValueColumn + m_body.left());
            QFont font = m_painter.font();
            font.setWeight(QFont::Bold);
            m_painter.setFont(font);
            printText(printedText(current.node->name()), nameIndent);
            font.setWeight(QFont::Normal);
            m_painter.setFont(font);
            // The value goes below its name, or a blank line where there is none. The masker gets
            // the unmasked name along with the whole value; only then is the text up to the first
            // line feed taken for print.
            if (current.node->hasValue()) {
                const QString value =
                    m_masker ? m_masker->maskValue(current.node->name(), current.node->value())
                             : current.node->value();
                printText(value.section(QLatin1Char('\n'), 0, 0), valueIndent);
            } else
                printLine(QString(), 0);
            childDepth = current.depth + 1;
        }
        // Pushed from last to first, because the stack hands out its end: for A, B, C it yields A,
        // and A's own children come before B.
        const QList<CLogItem*> children = current.node->children();
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            stack.append({children.at(i), childDepth, false});
    }
}
