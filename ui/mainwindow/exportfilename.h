#pragma once

#include <QString>

class CReportFormat;
class QDir;

/** Where File > Export puts the report and what the file is called. */
namespace ExportFileName {

/** "diagnova_log_pc" + "_" + \a serial + ".txt", or "diagnova_log_pc.txt" without a serial.
 *  A serial that may not stand in a file name (FileSafety::isSafeFileNamePart) is left out
 *  rather than rewritten, so the phone can never choose another folder. */
QString forSerial(const QString& serial);

/** \a name, as forSerial() makes it, with the extension of \a format in place of the text
 *  report's: "diagnova_log_pc_1.txt" becomes "diagnova_log_pc_1.json". Empty stays empty. */
QString inFormat(const QString& name, const CReportFormat& format);

/** The "Desktop" folder inside \a home, or \a home itself when it has none. */
QDir exportDirectory(const QDir& home);

} // namespace ExportFileName
