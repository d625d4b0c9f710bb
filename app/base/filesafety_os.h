#pragma once

#include <QString>

class QFileDevice;
class QFileInfo;

/** What the file-safety rules need of the operating system; one realisation per system
 *  (filesafety_unix.cpp, filesafety_win.cpp). */
namespace FileSafetyOs {

/** Whether the file belongs to the user running the program (true where files have no
 *  owners the program can check). */
bool isOwnedByUser(const QFileInfo& info);
/** A short text naming the user, for the private folder's name. */
QString userTag();
/** Creates \a path for the user alone, or accepts an existing folder that is no link, is the
 *  user's own and grants nobody else access. */
bool makePrivateFolder(const QString& path, QString* error);
/** Writes the file's buffered bytes through to the disk. */
bool syncToDisk(QFileDevice& file);
/** Renames \a from over \a to, replacing (never following) whatever stands at \a to. */
bool renameOver(const QString& from, const QString& to, QString* error);

} // namespace FileSafetyOs
