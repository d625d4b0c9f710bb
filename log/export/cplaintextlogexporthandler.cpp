/*
 * Writes the report as indented plain text straight into the stream it is given. The one state
 * between calls is the number of open sections: beginSection() raises it, endSection() lowers it,
 * and indentation() turns it into blanks for section names and items. Calls must therefore be
 * paired within a log, while beginLog() starts again from zero.
 */
#include "log/export/cplaintextlogexporthandler.h"

#include "base/core/appidentity.h"
#include "log/export/striptags.h"
#include "log/export/textpieces.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

namespace {

const QString& bannerRule()
{
    static const QString rule(80, QLatin1Char('*'));
    return rule;
}

} // namespace

void CPlainTextLogExportHandler::writeHeader(QTextStream& stream)
{
    stream << "\n"
           << APPLICATION_NAME << QCoreApplication::translate("QObject", " Log") << "\n"
           << "  " << QCoreApplication::translate("QObject", "exported") << " "
           << QDateTime::currentDateTime().toString(Qt::ISODate) << "\n\n\n";
}

void CPlainTextLogExportHandler::writeFooter(QTextStream&)
{
}

void CPlainTextLogExportHandler::beginLog(QTextStream& stream, const QString& logName)
{
    // A section left open in one log cannot shift the next.
    m_depth = 0;
    stream << bannerRule() << "\n"
           << "*\n"
           << "*  " << logName << "\n"
           << "*\n"
           << bannerRule() << "\n\n";
}

void CPlainTextLogExportHandler::endLog(QTextStream& stream, const QString&)
{
    stream << "\n\n";
}

void CPlainTextLogExportHandler::beginSection(QTextStream& stream, const QString& sectionName)
{
    // The name is written before the depth grows, so it stands two blanks left of what the section
    // holds.
    stream << indentation() << sectionName << ":\n";
    ++m_depth;
}

void CPlainTextLogExportHandler::endSection(QTextStream&, const QString&)
{
    --m_depth;
}

void CPlainTextLogExportHandler::writeDocument(QTextStream& stream, const QString& document)
{
    TextPieces::write(stream, document);
    stream << "\n";
}

void CPlainTextLogExportHandler::writeItem(QTextStream& stream, const QString& name,
                                           const QString& value)
{
    const QString indent = indentation();
    // The value follows on the same line. At depth 1 the name "Key" takes 2 + 3 + 2 = 7 columns,
    // so the later lines of its value start with 7 blanks.
    stream << indent << name << ": ";
    // Continuation lines start under the first character of the value; each line is written
    // as it stands, so that many lines cost no more than one long one.
    const QString continuation = indent + QString(name.length() + 2, QLatin1Char(' '));
    QStringView rest(value);
    for (qsizetype lineFeed = rest.indexOf(QLatin1Char('\n')); lineFeed >= 0;
         lineFeed = rest.indexOf(QLatin1Char('\n'))) {
        // The piece includes its line feed, so the continuation blanks land on the new line.
        TextPieces::write(stream, rest.left(lineFeed + 1));
        stream << continuation;
        rest = rest.mid(lineFeed + 1);
    }
    // What follows the last line feed, or the whole value if it has none.
    TextPieces::write(stream, rest);
    stream << "\n";
}

void CPlainTextLogExportHandler::writeError(QTextStream& stream, const QString& title,
                                            const QString& description)
{
    stream << "* " << QCoreApplication::translate("QObject", "Error") << ": " << stripTags(title)
           << "\n"
           << "* " << stripTags(description) << "\n";
}

QString CPlainTextLogExportHandler::indentation() const
{
    // A depth below zero counts as no indent.
    return QString(2 * qMax(m_depth, 0), QLatin1Char(' '));
}
