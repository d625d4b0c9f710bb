#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPrinter>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class CLogItem;
class CLogSource;
class CPersonalDetailsMasker;
class QPagedPaintDevice;

/** Prints the three logs: every log on pages of its own, each page framed with a header band
 *  of the program's name, the log's name and the page number; item trees as indented bold
 *  names over their values, documents in a fixed-pitch font, invalid logs as an error block.
 *  It is the printer itself, so the user can set it up before print(); all lengths are pixels
 *  at screen resolution. A print job tells how far it is and can be cancelled; a job into a
 *  file replaces the file only once it is complete. GUI thread only; the sources are not
 *  owned. */
class CLogPrinter : public QPrinter
{
public:
    CLogPrinter();
    ~CLogPrinter() override;

    void addSource(CLogSource* source);

    /** How a print job ended. */
    enum class Result
    {
        Printed,
        Failed,   // painting could not begin, or the file could not be written
        Cancelled // the progress handler said stop; a file at the output name stays as it was
    };
    /** Called now and then while a job runs (at least at its start and its end) with the work
     *  done and the whole work; answering false cancels the job. */
    using ProgressHandler = std::function<bool(qint64 done, qint64 total)>;

    /** Prints every source's log; false when painting on the printer cannot begin. */
    bool print();
    /** As print(), telling \a progress (may be empty) how far it is. */
    Result print(const ProgressHandler& progress);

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
    /** The work of printing every source: a unit per node, document line and error block. */
    qint64 countWork() const;
    /** One unit of work done; tells the progress handler now and then. False once cancelled. */
    bool advance(qint64 units = 1);
    /** The job's pages: the printer itself, or the PDF writer of a job into a file. */
    QPaintDevice* device() const;
    bool printSources();

    QPainter m_painter;
    QList<CLogSource*> m_sources;
    QRect m_body;
    int m_lineOffset = 0;
    QString m_logName;
    int m_pageNumber = 1;
    bool m_hidePersonalDetails = false;
    // Lives for one print job that hides personal details.
    std::unique_ptr<CPersonalDetailsMasker> m_masker;
    // For one job: where the pages go when not onto the printer itself, and the progress.
    QPagedPaintDevice* m_pages = nullptr;
    const ProgressHandler* m_progress = nullptr;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_lastReport = 0;
    qint64 m_nextReport = 0;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
};
