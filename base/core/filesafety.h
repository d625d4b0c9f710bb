#pragma once

#include "platform/filesystem.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

/** The rules that keep outside data from choosing where the program reads or writes files.
 *  Names made from device data (serial number, manufacturer, model) and the file names built
 *  from them pass isSafeFileNamePart; files the program leaves for the user or for dragging
 *  go into privateTempFolder() and replace an older file only through CReplacingFile; files
 *  read from folders that other users or programs may write to (the temporary folder, the
 *  common application data, the settings) are read only through readOutsideFile, under the
 *  rules of their place. Paths may hold names that are not UTF-8 (see fileNameFromBytes): they
 *  are opened under their own bytes here, so they must not go through QFile. */
namespace FileSafety {

/** The longest name part accepted; real serial numbers and model names are far shorter. */
constexpr int MaxNamePartLength = 128;

/** The largest log file read (the updater's logs, the suite's logs): far above a real one, and
 *  small enough that reading it costs no more than a few times its size. */
constexpr qint64 MaxLogFileSize = 64 * 1024 * 1024;

/** Whether \a name can stand as one file name, or part of one, in any folder: not empty, not
 *  "." or "..", no "..", no path separator, none of the characters Windows refuses in a file
 *  name (a report written here may be copied there), no control character, at most
 *  MaxNamePartLength characters. Device data that fails is refused, never rewritten. */
bool isSafeFileNamePart(const QString& name);

/** The folder part of \a path as written ("." for a bare name, "/" for a name in the root),
 *  and its last part (empty when it ends in a separator). Neither looks at the disk or at
 *  the working folder, so the bytes of a name that is not UTF-8 stay as they are. */
QString folderPart(const QString& path);
QString namePart(const QString& path);

/** Whether \a path is no symbolic link and, where files have owners, belongs to the user
 *  running the program. */
bool isUserFile(const QString& path);

/** A file name's bytes as the system gave them (a Linux name need not be UTF-8) as a path that
 *  keeps them all: UTF-8 as QFile::decodeName reads it, each byte of a malformed sequence as
 *  the unpaired surrogate U+DC00 + byte. fileNameToBytes gives the same bytes back; QFile would
 *  not (it writes U+FFFD), so such a path is opened only through this module. */
QString fileNameFromBytes(const QByteArray& bytes);
/** The bytes of a name that fileNameFromBytes made. */
QByteArray fileNameToBytes(const QString& name);

/** What a file read from outside must be besides a regular file and no link: at most
 *  \a maxSize bytes, and whose. */
struct ReadRules
{
    qint64 maxSize = 0;
    Platform::OwnerRule owner = Platform::OwnerRule::Anyone;
    /** A link at the name is followed to a regular file: only for files that the user or the
     *  administrator place (the settings, the registry stand-in). */
    bool followLink = false;
};

/** A file in the shared temporary folder: the user's own only. */
ReadRules inTemporaryFolder(qint64 maxSize);
/** A file of the common application data or another folder programs share: where the folder
 *  is open to others, only the user's, the folder owner's or the administrator's file. */
ReadRules inSharedData(qint64 maxSize);

/** Reads the file at \a path under \a rules in pieces of at most 64 KiB, handing each to
 *  \a piece in order; \a sizeHint (may be null) gets the size found first, before any piece.
 *  Refuses, with one debug line saying why, a link, anything but a regular file, a file of
 *  the wrong owner and a file larger than the rules allow (also one that grows past it while
 *  read: the pieces so far were handed over, and the caller drops them). Never waits. */
Platform::FileRefusal readOutsideFile(const QString& path, const ReadRules& rules,
                                      const std::function<void(const char*, qsizetype)>& piece,
                                      qint64* sizeHint = nullptr);
/** The whole file into \a data (empty when refused). */
Platform::FileRefusal readOutsideFile(const QString& path, const ReadRules& rules,
                                      QByteArray& data);

/** A few words saying why a file was refused, for debug lines. */
QString refusalText(Platform::FileRefusal refusal);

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
 *  opened; with setOnlyReplacingFiles a name that holds anything but a regular file (a
 *  device, a FIFO, a link) is refused instead. The new file keeps the permissions of the
 *  user's own file it replaces; a new name gets the access the caller asks for, the umask
 *  applied. Without commit() (or when it fails) the new file is removed and the old one stays. */
class CReplacingFile
{
public:
    /** Who may read a file at a name that held none of the user's files before. */
    enum class Access
    {
        /** The user alone (0600, less what the umask takes): a report holds personal details. */
        UserOnly,
        /** Whom the umask lets (0666 less the umask). */
        AsUmask,
    };

    explicit CReplacingFile(const QString& path, Access access = Access::UserOnly);
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    /** Refuses, at open() and again at commit(), a name that holds anything but a regular
     *  file. */
    void setOnlyReplacingFiles(bool only) { m_onlyFiles = only; }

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
    /** Why the name cannot be replaced (empty: it can); sets the permissions to keep. */
    QString whyNotReplaceable(std::uint32_t* keptPermissions) const;

    struct Private;
    std::unique_ptr<Private> d;
    QString m_path;
    Access m_access;
    bool m_onlyFiles = false;
    QString m_error;
};

} // namespace FileSafety
