/*
 * Checks names and files that come from outside, and writes files so that only a complete one
 * takes the final name. Steps that depend on the system go through FileSafetyOs. A CReplacingFile
 * is used in the order open(), writes to device(), commit(). The temporary file held in Private
 * marks the object as open, and dropping it deletes that file from the disk, which is how a failed
 * commit() leaves the old file in place.
 */
#include "app/base/filesafety.h"

#include "app/base/filesafety_os.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace FileSafety {

bool isSafeFileNamePart(const QString& name)
{
    // The length counts UTF-16 units: 128 pass, 129 are refused. Two dots are refused inside a
    // longer name too, as in "a..b".
    if (name.isEmpty() || name.size() > MaxNamePartLength || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            return false;
        switch (u) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
    // "." alone contains no ".." but names the folder itself.
    return name != QLatin1String(".");
}

bool isUserFile(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a link to its target, so a link has to be ruled out by a test of its own.
    if (info.isSymLink() || !info.exists())
        return false;
    return FileSafetyOs::isOwnedByUser(info);
}

QString privateFolderBelow(const QString& tempRoot, QString* errorMessage)
{
    const QString path = QDir(tempRoot).filePath(QStringLiteral("diagnova-") +
                                                 FileSafetyOs::userTag());
    QString error;
    if (!FileSafetyOs::makePrivateFolder(path, &error)) {
        if (errorMessage)
            *errorMessage = error;
        return QString();
    }
    return path;
}

QString privateTempFolder(QString* errorMessage)
{
    return privateFolderBelow(QDir::tempPath(), errorMessage);
}

struct CReplacingFile::Private
{
    std::unique_ptr<QTemporaryFile> file;
};

// The path is made absolute here, so a later change of the working directory cannot move the
// target.
CReplacingFile::CReplacingFile(const QString& path)
    : d(new Private)
    , m_path(QFileInfo(path).absoluteFilePath())
{
}

CReplacingFile::~CReplacingFile()
{
    cancel();
}

bool CReplacingFile::open()
{
    // Opening again first drops an unfinished earlier file.
    cancel();
    const QFileInfo target(m_path);
    if (!target.dir().exists()) {
        m_error = QStringLiteral("The folder %1 does not exist.").arg(target.absolutePath());
        return false;
    }
    // QTemporaryFile creates its file exclusively (never through an existing name or link).
    auto file = std::make_unique<QTemporaryFile>(target.dir().filePath(
        QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!file->open()) {
        m_error = file->errorString();
        return false;
    }
    d->file = std::move(file);
    return true;
}

QIODevice* CReplacingFile::device() const
{
    return d->file.get();
}

bool CReplacingFile::commit()
{
    if (!d->file) {
        m_error = QStringLiteral("Not open.");
        return false;
    }
    QTemporaryFile& file = *d->file;
    // The file buffers too: a full disk shows only when the last bytes go out.
    const bool written = file.flush() && file.error() == QFileDevice::NoError &&
                         FileSafetyOs::syncToDisk(file);
    const QString temporaryPath = file.fileName();
    if (!written) {
        m_error = file.errorString();
        cancel();
        return false;
    }
    // QTemporaryFile creates its file for the owner alone and a rename keeps permissions, so read
    // access for others is set before the file takes its final name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    file.close();
    if (!FileSafetyOs::renameOver(temporaryPath, m_path, &m_error)) {
        cancel();
        return false;
    }
    // The temporary name is gone after the rename, so the object must not try to remove it when it
    // is destroyed.
    file.setAutoRemove(false);
    d->file.reset();
    return true;
}

void CReplacingFile::cancel()
{
    d->file.reset(); // QTemporaryFile removes its file
}

} // namespace FileSafety
