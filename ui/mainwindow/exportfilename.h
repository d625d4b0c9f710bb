#pragma once

#include <QString>

class QDir;

/** Where File > Export puts the report and what the file is called. */
namespace ExportFileName {

/** "diagnova_log_pc" + "_" + \a serial + ".txt", or "diagnova_log_pc.txt" without a serial.
 *  A serial that may not stand in a file name (FileSafety::isSafeFileNamePart) is left out
 *  rather than rewritten, so the phone can never choose another folder. */
QString forSerial(const QString& serial);

/** The "Desktop" folder inside \a home, or \a home itself when it has none. */
QDir exportDirectory(const QDir& home);

} // namespace ExportFileName
