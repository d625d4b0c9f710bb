#pragma once

#include <QString>

#include <memory>

class QIODevice;

/** The rules that keep outside data from choosing where the program reads or writes files.
 *  Names made from device data (serial number, manufacturer, model) and the file names built
 *  from them pass isSafeFileNamePart; files the program leaves for the user or for dragging
 *  go into privateTempFolder() and replace an older file only through CReplacingFile; files
 *  read from folders others may write to must pass isUserFile. */
namespace FileSafety {

/** The longest name part accepted; real serial numbers and model names are far shorter. */
constexpr int MaxNamePartLength = 128;

/** Whether \a name can stand as one file name, or part of one, in any folder: not empty, not
 *  "." or "..", no "..", no path separator, none of the characters Windows refuses in a file
 *  name (a report written here may be copied there), no control character, at most
 *  MaxNamePartLength characters. Device data that fails is refused, never rewritten. */
bool isSafeFileNamePart(const QString& name);

/** Whether \a path is no symbolic link and, where files have owners, belongs to the user
 *  running the program. Files in a folder that others may write to, such as the temporary
 *  folder, are read only then, so that nobody else can slip another file into the logs. */
bool isUserFile(const QString& path);

/** The user's own folder below the temporary folder ("diagnova-" + user id), created with
 *  access for the user alone. An existing one is used only when it is a real folder (no
 *  link), belongs to the user and grants nobody else access. Returns an empty string, with
 *  the reason in \a errorMessage when given, when it cannot be had. */
QString privateTempFolder(QString* errorMessage = nullptr);

/** privateTempFolder() below \a tempRoot instead of the system's temporary folder. */
QString privateFolderBelow(const QString& tempRoot, QString* errorMessage = nullptr);

/** Writes a file that replaces whatever stands at its name only once it is complete: the
 *  bytes go into a new file created exclusively in the same folder, which is flushed and then
 *  renamed over the name. A link or any other file at the name is replaced, never followed or
 *  opened. Without commit() (or when it fails) the new file is removed and the old one stays. */
class CReplacingFile
{
public:
    explicit CReplacingFile(const QString& path);
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    /** Creates the new file beside the name; false when the folder cannot take it. */
    bool open();
    /** Where to write between open() and commit(); null when not open. */
    QIODevice* device() const;
    /** Flushes, closes and renames the new file over the name. False on any failure (a full
     *  disk shows here), and then nothing at the name has changed. */
    bool commit();
    /** Drops the new file; the old one stays. */
    void cancel();

    QString errorString() const { return m_error; }

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_path;
    QString m_error;
};

} // namespace FileSafety
