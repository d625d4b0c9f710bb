#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdio>

class CLogProcessor;
class CReportFormat;
class CSyncoraConnector;

/** The report from the command line: gathers the three logs as a refresh of the window does
 *  (the only connected phone, or the named one) and writes the report through the window's
 *  own export into a file, without any window. Runs on the main thread of a
 *  QCoreApplication; the device client's and the retrieval's threads come and go inside
 *  run(). Messages go to the message stream (one line each, the last one saying where the
 *  report went), and a progress bar too when it is a terminal; the stream is not owned. */
class CReportCommand
{
    Q_DECLARE_TR_FUNCTIONS(CReportCommand)

public:
    /** The report into \a file (relative to the working folder; "-" is standard output) about
     *  the phone \a serial (empty: the only connected one). The name keeps its bytes as
     *  FileSafety::fileNameFromBytes made them. */
    CReportCommand(const QString& file, const QString& serial, std::FILE* messages = stderr);

    /** With true the report hides the personal details, as the window's File > Hide personal
     *  details in reports does; off by default. */
    void setHidePersonalDetails(bool hide) { m_hidePersonal = hide; }
    /** The report's format; the plain-text report by default. */
    void setFormat(const CReportFormat& format) { m_format = &format; }

    /** Does it all; returns the exit status (ExitStatus). */
    int run();

private:
    /** Why the report cannot go to the file, before anything is gathered; empty when it can. */
    QString whyNotWritable() const;
    /** Reads the device list and selects the phone to report on; the connector to gather the
     *  phone's log through (null: none) and the status for a phone that is not there. */
    CSyncoraConnector* choosePhone(CSyncoraConnector* connector, int* status, QString* why);
    /** Writes the report to the file or to standard output; false when that failed. */
    bool writeReport(CLogProcessor* processor) const;
    bool toStandardOutput() const;
    /** The report's place in a sentence: "the report %1 was written ...". */
    QString placeShown() const;
    /** One line on the message stream, with every control character escaped. */
    void message(const QString& text) const;

    QString m_file;
    QString m_serial;
    std::FILE* m_messages;
    bool m_hidePersonal = false;
    const CReportFormat* m_format;
};
