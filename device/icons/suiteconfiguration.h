#pragma once

#include <QByteArray>
#include <QString>

/** The two files the phone suite keeps on the PC for every phone, read for the phone picture:
 *  the per-device file names the folder on the phone, the per-model file the icon file. */
namespace SuiteConfiguration {

/** Suite files larger than this are not read; real ones are a few kilobytes. The stream reader
 *  compares every attribute of a start tag with every other, so the limit also bounds that
 *  time (a megabyte of attributes took it half a minute). */
constexpr qint64 MaxFileSize = 64 * 1024;

/** "Conf_CO" + serial + ".xml", else "ConfSTmp" + serial + ".xml" in \a directory: the phone
 *  folder its suite settings name. Empty when the serial is no safe file name part, no file
 *  can be read or none names a folder. */
QString findDeviceFolder(const QString& directory, const QString& serial);
/** manufacturer + ";SuiteConf;" + model + ";" + serial + ".xml" in \a directory: the value of
 *  the first "DEV" property of its phone. Empty when a name part is unsafe or nothing fits. */
QString findIconFileName(const QString& directory, const QString& manufacturer,
                         const QString& model, const QString& serial);

/** The folder an "XVal" text names: what follows "File=", cut before its last backslash when
 *  a dot follows that backslash (the value names a file). Empty when the text does not start
 *  with "File=". */
QString folderOfFileValue(const QString& xval);

/** Whether \a folder (a phone folder such as "C:\Data\Syncora") and \a fileName name one file
 *  in that folder: both present, the name a safe file name part, no "." or ".." step in the
 *  folder. */
bool isPlainPhonePath(const QString& folder, const QString& fileName);

/** The folder named in a per-device file's \a xml; empty when it names none, cannot be
 *  parsed or declares entities beyond XmlEntityBudget. */
QString deviceFolderOf(const QByteArray& xml);
/** The icon file named in a per-model file's \a xml; empty when none, or as for
 *  deviceFolderOf. */
QString iconFileNameOf(const QByteArray& xml);

} // namespace SuiteConfiguration
