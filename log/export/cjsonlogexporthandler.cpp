/*
 * Turns the sequence of export calls into one JSON object, writing each piece at once and
 * remembering only what the next separator or bracket depends on. Between header and footer, each
 * log runs from beginLog through writeLogState to its payload or error and then endLog.
 * writeLogState must come before writeError and endLog, which read the state it keeps. Items and
 * sections both start through beginEntry, and the depth and m_hasEntries stand in for a stack of
 * open lists.
 */
#include "log/export/cjsonlogexporthandler.h"

#include "base/core/appidentity.h"
#include "log/export/striptags.h"
#include "log/export/textpieces.h"

#include <QDateTime>
#include <QTextStream>

namespace {

// The blanks before a log's own fields and before an entry of its top-level list; each open
// section adds two, up to MaxIndentedDepth sections: deeper entries stand at that depth's
// indentation, so that a deep tree costs output in proportion to its entries only.
constexpr int LogFieldIndent = 6;
constexpr int EntryIndent = 8;
constexpr int MaxIndentedDepth = 64;

/** \a text as a JSON string: the characters JSON leaves as they are go out in long runs. */
void writeString(QTextStream& stream, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    stream << '"';
    qsizetype runStart = 0;
    // Characters are collected into a run until one needs escaping: for a"b the run a goes out,
    // then the escaped quote, and the rest b after the loop.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        TextPieces::write(stream, text.mid(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
        case u'"':
            stream << "\\\"";
            break;
        case u'\\':
            stream << "\\\\";
            break;
        case u'\n':
            stream << "\\n";
            break;
        case u'\r':
            stream << "\\r";
            break;
        case u'\t':
            stream << "\\t";
            break;
        case u'\b':
            stream << "\\b";
            break;
        case u'\f':
            stream << "\\f";
            break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf], '\0'};
            stream << escape;
        }
        }
    }
    TextPieces::write(stream, text.mid(runStart));
    stream << '"';
}

const char* boolean(bool value)
{
    return value ? "true" : "false";
}

/** The local time with its offset from UTC, so that reports made in other zones compare. */
QString exportTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Qt::ISODate prints no offset for a plain local time, so the time is first converted to one
    // with a fixed offset.
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

void CJsonLogExportHandler::writeHeader(QTextStream& stream)
{
    m_logs = 0;
    stream << "{\n"
           << "  \"format\": \"diagnova-report\",\n"
           << "  \"formatVersion\": " << FormatVersion << ",\n"
           << "  \"application\": ";
    writeString(stream, APPLICATION_NAME);
    stream << ",\n  \"version\": ";
    writeString(stream, QStringLiteral(DIAGNOVA_VERSION));
    stream << ",\n  \"exported\": ";
    writeString(stream, exportTime());
    stream << ",\n  \"logs\": [";
}

void CJsonLogExportHandler::writeFooter(QTextStream& stream)
{
    // With no logs the bracket closes on the line that opened it, giving [].
    stream << (m_logs > 0 ? "\n  ]\n}\n" : "]\n}\n");
}

void CJsonLogExportHandler::beginLog(QTextStream& stream, const QString& logName)
{
    // One handler writes many logs, so everything kept per log starts afresh here; only m_logs
    // runs on, to place the commas between logs.
    m_state = LogState();
    m_itemsOpen = false;
    m_documentWritten = false;
    m_depth = 0;
    m_hasEntries = false;
    stream << (m_logs++ > 0 ? ",\n" : "\n") << "    {\n      \"name\": ";
    writeString(stream, logName);
}

void CJsonLogExportHandler::writeLogState(QTextStream& stream, const LogState& state)
{
    m_state = state;
    stream << ",\n      \"kind\": \"" << (state.document ? "document" : "items") << "\""
           << ",\n      \"valid\": " << boolean(state.valid)
           << ",\n      \"empty\": " << boolean(state.empty);
}

void CJsonLogExportHandler::endLog(QTextStream& stream, const QString& logName)
{
    // Closes sections the caller left open, or the brackets would not match. The name passed is
    // ignored, and each call lowers m_depth, so the loop ends.
    while (m_depth > 0)
        endSection(stream, logName);
    // A valid log always has its payload, even an empty one, so that readers need not guess.
    if (m_itemsOpen) {
        if (m_hasEntries)
            stream << "\n" << QString(LogFieldIndent, QLatin1Char(' '));
        stream << "]";
    } else if (m_state.valid && !m_state.document) {
        stream << ",\n      \"items\": []";
    } else if (m_state.valid && !m_documentWritten) {
        stream << ",\n      \"document\": \"\"";
    }
    stream << "\n    }";
}

void CJsonLogExportHandler::beginSection(QTextStream& stream, const QString& sectionName)
{
    beginEntry(stream);
    stream << "{\"name\": ";
    writeString(stream, sectionName);
    stream << ", \"items\": [";
    ++m_depth;
    // The section's own list starts empty, so its first entry gets no comma before it.
    m_hasEntries = false;
}

void CJsonLogExportHandler::endSection(QTextStream& stream, const QString&)
{
    if (m_depth <= 0)
        return;
    // Lowered before indenting, so that the closing bracket lines up with the section's opening
    // line.
    --m_depth;
    if (m_hasEntries)
        stream << "\n" << indentation();
    stream << "]}";
    // The section just closed is itself an entry of the list around it. That list therefore has
    // one for certain, and its earlier flag need not be saved.
    m_hasEntries = true;
}

void CJsonLogExportHandler::writeDocument(QTextStream& stream, const QString& document)
{
    stream << ",\n      \"document\": ";
    writeString(stream, document);
    m_documentWritten = true;
}

void CJsonLogExportHandler::writeItem(QTextStream& stream, const QString& name,
                                      const QString& value)
{
    beginEntry(stream);
    stream << "{\"name\": ";
    writeString(stream, name);
    stream << ", \"value\": ";
    writeString(stream, value);
    stream << "}";
    m_hasEntries = true;
}

void CJsonLogExportHandler::writeError(QTextStream& stream, const QString& title,
                                       const QString& description)
{
    // The code comes from the state kept by writeLogState, as this call passes only the texts.
    stream << ",\n      \"status\": {\"code\": " << m_state.statusCode << ", \"title\": ";
    writeString(stream, stripTags(title));
    stream << ", \"description\": ";
    writeString(stream, stripTags(description));
    stream << "}";
}

void CJsonLogExportHandler::beginEntry(QTextStream& stream)
{
    // The list is opened lazily, so a log without entries leaves it to endLog to decide whether an
    // empty one is written.
    if (!m_itemsOpen) {
        stream << ",\n      \"items\": [";
        m_itemsOpen = true;
        m_hasEntries = false;
    }
    stream << (m_hasEntries ? ",\n" : "\n") << indentation();
}

QStringView CJsonLogExportHandler::indentation()
{
    // At depth 0 this gives 8 blanks, at depth 2 it gives 12, and from depth 64 on it stays at
    // 136.
    const qsizetype size = EntryIndent + 2 * qMin(m_depth, MaxIndentedDepth);
    // Filled once at the full 136 blanks; later calls return views into the same string, which is
    // not reallocated again.
    if (m_blanks.size() < size)
        m_blanks = QString(EntryIndent + 2 * MaxIndentedDepth, QLatin1Char(' '));
    return QStringView(m_blanks).left(size);
}
