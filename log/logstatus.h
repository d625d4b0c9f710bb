#pragma once

#include <QString>

/** Codes of the log status table: why a log shows a status instead of its payload. */
enum LogStatusCode
{
    DeviceNotConnected = 1,
    RetrievalAborted = 2,
    UpdexLogMissing = 3,
    LogFileHasErrors = 4,
    LogFileNotRetrieved = 5,
};

/** One row of the log status table; the texts are untranslated source texts of the context
 *  "QObject". */
struct LogStatusRow
{
    int code;
    const char* title;
    const char* description;
};

/** The log status table, ended by a row with code 0. */
extern const LogStatusRow logStatusTable[];
