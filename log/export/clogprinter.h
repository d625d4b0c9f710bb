#pragma once

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPrinter>
#include <QRect>
#include <QString>

#include <memory>

class CLogItem;
class CLogSource;
class CPersonalDetailsMasker;

/** Prints the three logs: every log on pages of its own, each page framed with a header band
 *  of the program's name, the log's name and the page number; item trees as indented bold
 *  names over their values, documents in a fixed-pitch font, invalid logs as an error block.
 *  It is the printer itself, so the user can set it up before print(); all lengths are pixels
 *  at screen resolution. GUI thread only; the sources are not owned. */
class CLogPrinter : public QPrinter
{
public:
    CLogPrinter();
    ~CLogPrinter() override;

    void addSource(CLogSource* source);

    /** Prints every source's log; false when painting on the printer cannot begin. */
    bool print();

    /** With true every later printout hides the personal details of all logs, as the report
     *  does; off by default. */
    void setHidePersonalDetails(bool hide) { m_hidePersonalDetails = hide; }
    bool hidesPersonalDetails() const { return m_hidePersonalDetails; }

    /** The fonts of the page parts. */
    static QFont applicationNameFont();
    static QFont logNameFont();
    static QFont pageNumberFont();
    static QFont errorFont();
    static QFont itemFont();
    static QFont documentFont();

    /** How many leading characters of \a text fit into \a width with \a metrics: at least one
     *  of a non-empty text, so that cutting a line always makes progress. */
    static qsizetype fittingLength(const QString& text, int width, const QFontMetrics& metrics);

private:
    void printPageFrame(bool newPage);
    void printLine(const QString& text, int indent);
    void printText(const QString& text, int indent);
    void printError(const QString& title, const QString& description);
    void printItem(CLogItem* node, int depth, bool isTop);
    /** \a text as printed: masked while a print job hides personal details. */
    QString printedText(const QString& text);

    QPainter m_painter;
    QList<CLogSource*> m_sources;
    QRect m_body;
    int m_lineOffset = 0;
    QString m_logName;
    int m_pageNumber = 1;
    bool m_hidePersonalDetails = false;
    // Lives for one print job that hides personal details.
    std::unique_ptr<CPersonalDetailsMasker> m_masker;
};
