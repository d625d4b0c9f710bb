#include "log/export/clogprinter.h"

#include "app/base/appfonts.h"
#include "app/base/appidentity.h"
#include "app/base/textfitting.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/clogsource.h"
#include "log/export/striptags.h"
#include "log/privacy/cpersonaldetailsmasker.h"

#include <QCoreApplication>
#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int FrameInsetX = 15;
constexpr int FrameInsetY = 20;
constexpr int BandPadding = 10;
constexpr int TextMargin = 5;
constexpr int LogNameGap = 35;
constexpr int BodyInset = 25;
constexpr int IndentPerDepth = 15;
constexpr double ValueColumn = 0.33;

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
    if (!m_painter.begin(this) || !m_painter.isActive())
        return false;
    m_pageNumber = 1;
    // One masker for the whole job, so that one phone reads the same on every page.
    if (m_hidePersonalDetails) {
        m_masker = std::make_unique<CPersonalDetailsMasker>();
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
        printPageFrame(!first);
        first = false;
        if (!content->isValid()) {
            m_painter.setFont(errorFont());
            printError(printedText(content->statusTitle()),
                       printedText(content->statusDescription()));
        } else if (content->isDocument()) {
            m_painter.setFont(documentFont());
            if (content->document())
                printText(printedText(*content->document()), 0);
        } else {
            m_painter.setFont(itemFont());
            if (content->rootItem())
                printItem(content->rootItem(), 0, true);
        }
    }
    m_painter.end();
    m_masker.reset();
    return true;
}

QString CLogPrinter::printedText(const QString& text)
{
    return m_masker ? m_masker->mask(text) : text;
}

void CLogPrinter::printPageFrame(bool newPage)
{
    if (newPage)
        QPrinter::newPage();
    // The painter's origin is the printable area's corner, so the page is taken from there;
    // with the margins added once more the frame would run off the printable area.
    const QRect page(QPoint(0, 0), pageLayout().paintRectPixels(resolution()).size());
    const QRect frame(QPoint(page.left() + FrameInsetX, page.top() + FrameInsetY),
                      QPoint(page.right() - FrameInsetX, page.bottom() - FrameInsetY));
    const QFont saved = m_painter.font();
    m_painter.setPen(Qt::black);
    m_painter.drawRect(frame);

    const QFont appFont = applicationNameFont();
    const QFont nameFont = logNameFont();
    const QFont numberFont = pageNumberFont();
    const QFontMetrics appMetrics(appFont, this);
    const QFontMetrics nameMetrics(nameFont, this);
    const QFontMetrics numberMetrics(numberFont, this);
    const QString pageText = QCoreApplication::translate("QObject", "Page") + QLatin1Char(' ') +
                             QString::number(m_pageNumber);
    const int appWidth = appMetrics.horizontalAdvance(APPLICATION_NAME);
    const int nameWidth = nameMetrics.horizontalAdvance(m_logName);
    const int numberWidth = numberMetrics.horizontalAdvance(pageText);

    const int band =
        std::max({appMetrics.height(), nameMetrics.height(), numberMetrics.height()}) + BandPadding;
    const int top = frame.top();
    const QRect appRect(frame.left() + TextMargin, top + (band - appMetrics.height()) / 2, appWidth,
                        appMetrics.height());
    const QRect numberRect(frame.right() - TextMargin - numberWidth,
                           top + (band - numberMetrics.height()) / 2, numberWidth,
                           numberMetrics.height());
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

void CLogPrinter::printLine(const QString& text, int indent)
{
    QString rest = text;
    // A loop rather than the call on the rest, so that a long text cannot deepen the stack.
    for (;;) {
        const QFontMetrics metrics(m_painter.font(), this);
        const int lineHeight = metrics.height();
        if (m_body.bottom() - m_body.top() - m_lineOffset + 1 < lineHeight)
            printPageFrame(true);
        const int available = m_body.width() - indent;
        const qsizetype fits = fittingLength(rest, available, metrics);
        const QString shown = rest.left(fits);
        const QRect lineRect(QPoint(m_body.left() + indent, m_body.top() + m_lineOffset),
                             QPoint(m_body.right(), m_body.top() + m_lineOffset + lineHeight - 1));
        m_painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, shown);
        m_lineOffset += lineHeight;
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
        int childDepth = current.depth;
        if (!current.isTop) {
            const int nameIndent = IndentPerDepth * current.depth;
            const int valueIndent =
                int((m_body.right() - m_body.left() + 1) * ValueColumn + m_body.left());
            QFont font = m_painter.font();
            font.setWeight(QFont::Bold);
            m_painter.setFont(font);
            printText(printedText(current.node->name()), nameIndent);
            font.setWeight(QFont::Normal);
            m_painter.setFont(font);
            if (current.node->hasValue()) {
                const QString value =
                    m_masker ? m_masker->maskValue(current.node->name(), current.node->value())
                             : current.node->value();
                printText(value.section(QLatin1Char('\n'), 0, 0), valueIndent);
            } else
                printLine(QString(), 0);
            childDepth = current.depth + 1;
        }
        const QList<CLogItem*> children = current.node->children();
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            stack.append({children.at(i), childDepth, false});
    }
}
