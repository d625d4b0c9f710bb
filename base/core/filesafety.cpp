/*
 * Screens names and files that come from outside the program, and writes output so that a
 * half-made file does not stand under its final name. Reading goes through readOutsideFile, which
 * opens a checked file under the caller's rules and passes its content on in pieces; the
 * QByteArray overload gathers them. Writing goes through CReplacingFile in the order open, device,
 * commit, and the object holds the new file and its temporary path until commit or cancel clears
 * both.
 */
#include "base/core/filesafety.h"

#include "platform/native/nativetext.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <vector>

namespace FileSafety {

namespace {

constexpr qsizetype PieceSize = 64 * 1024;
// Names tried for the new file before giving up: each is random, so a clash means someone
// fills the folder on purpose.
constexpr int NameAttempts = 64;

// The UTF-16 units are copied unchanged, so the unpaired surrogates that stand for malformed bytes
// reach the platform calls intact.
std::u16string nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdU16String();
}

QString errorText(int error)
{
    return QString::fromStdU16String(Platform::systemErrorText(error));
}

} // namespace

bool isSafeFileNamePart(const QString& name)
{
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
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

// Splits "/tmp/a.txt" at index 4 and returns "/tmp". "/a.txt" has its slash at index 0 and gives
// "/"; "C:/a.txt" has it at index 2 after a colon and gives "C:/".
QString folderPart(const QString& path)
{
    const qsizetype slash = QDir::fromNativeSeparators(path).lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    // The root, of the file system or of a drive ("C:\\"), keeps its separator.
    if (slash == 0 || (slash == 2 && path.at(1) == u':'))
        return path.left(slash + 1);
    return path.left(slash);
}

QString namePart(const QString& path)
{
    // Without a separator the index is -1, so the cut starts at 0 and the whole path is the name.
    const qsizetype slash = QDir::fromNativeSeparators(path).lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1);
}

bool isUserFile(const QString& path)
{
    // A status that cannot be had and a name where nothing stands both count as not the user's.
    Platform::FileStatus status;
    return Platform::fileStatus(nativePath(path), status) &&
           status.kind != Platform::FileKind::Missing && status.kind != Platform::FileKind::Link &&
           status.ownedByUser;
}

QString fileNameFromBytes(const QByteArray& bytes)
{
    return QString::fromStdU16String(
        Platform::fileNameText(std::string_view(bytes.constData(), bytes.size())));
}

QByteArray fileNameToBytes(const QString& name)
{
    const std::string bytes = Platform::fileNameBytes(name.toStdU16String());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

ReadRules inTemporaryFolder(qint64 maxSize)
{
    return ReadRules{maxSize, Platform::OwnerRule::User, false};
}

ReadRules inSharedData(qint64 maxSize)
{
    return ReadRules{maxSize, Platform::OwnerRule::UserWhereShared, false};
}

QString refusalText(Platform::FileRefusal refusal)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a refusal is added.
    switch (refusal) {
    case Platform::FileRefusal::None:
        return QStringLiteral("read");
    case Platform::FileRefusal::Missing:
        return QStringLiteral("not there");
    case Platform::FileRefusal::Link:
        return QStringLiteral("a symbolic link");
    case Platform::FileRefusal::NotRegular:
        return QStringLiteral("not a regular file");
    case Platform::FileRefusal::OtherOwner:
        return QStringLiteral("another user's file");
    case Platform::FileRefusal::TooLarge:
        return QStringLiteral("too large");
    case Platform::FileRefusal::Unreadable:
        return QStringLiteral("unreadable");
    }
    return QString();
}

Platform::FileRefusal readOutsideFile(const QString& path, const ReadRules& rules,
                                      const std::function<void(const char*, qsizetype)>& piece,
                                      qint64* sizeHint)
{
    Platform::FileRules checked;
    // A negative limit becomes 0; converted directly it would wrap round to an enormous unsigned
    // one.
    checked.maxSize = rules.maxSize > 0 ? std::uint64_t(rules.maxSize) : 0;
    checked.owner = rules.owner;
    checked.followLink = rules.followLink;
    Platform::CCheckedFile file;
    Platform::FileRefusal refusal = file.open(nativePath(path), checked);
    if (refusal == Platform::FileRefusal::None) {
        // Set before the first piece goes out, because the QByteArray overload reserves its memory
        // from this value inside the callback.
        if (sizeHint)
            *sizeHint = qint64(file.size());
        std::vector<char> buffer(PieceSize);
        for (;;) {
            std::size_t count = 0;
            refusal = file.read(buffer.data(), buffer.size(), count);
            // A count of 0 without a refusal is the end of the file. A refusal halfway stops here
            // too, and pieces already handed over cannot be taken back.
            if (refusal != Platform::FileRefusal::None || count == 0)
                break;
            piece(buffer.data(), qsizetype(count));
        }
    }
    // A missing file gets no debug line; the caller learns of it from the return value.
    if (refusal != Platform::FileRefusal::None && refusal != Platform::FileRefusal::Missing)
        qDebug().noquote() << "Skipped" << QDir::toNativeSeparators(path) + QLatin1Char(':')
                           << refusalText(refusal);
    return refusal;
}

Platform::FileRefusal readOutsideFile(const QString& path, const ReadRules& rules, QByteArray& data)
{
    data.clear();
    qint64 size = 0;
    const Platform::FileRefusal refusal = readOutsideFile(
        path, rules,
        [&data, &size](const char* bytes, qsizetype count) {
            // Pieces hold at least one byte, so the array is empty just for the first one and the
            // memory is reserved once.
            if (data.isEmpty())
                data.reserve(qsizetype(size));
            data.append(bytes, count);
        },
        &size);
    // Drops what arrived before a refusal in the middle of the file, so the caller does not take a
    // partial file for a whole one.
    if (refusal != Platform::FileRefusal::None)
        data.clear();
    return refusal;
}

QString privateFolderBelow(const QString& tempRoot, QString* errorMessage)
{
    const QString path = QDir(tempRoot).filePath(QStringLiteral("diagnova-") +
                                                 QString::fromStdU16String(Platform::userTag()));
    int error = 0;
    QString why;
    // The call both creates the folder and judges an existing one; error is used for the message
    // in the NotCreated case alone.
    switch (Platform::makePrivateFolder(nativePath(path), error)) {
    case Platform::PrivateFolder::Ready:
        return path;
    case Platform::PrivateFolder::NotCreated:
        why = QStringLiteral("%1 could not be created: %2").arg(path, errorText(error));
        break;
    case Platform::PrivateFolder::NotFolder:
        why = QStringLiteral("%1 is not a folder.").arg(path);
        break;
    case Platform::PrivateFolder::OtherOwner:
        why = QStringLiteral("%1 belongs to another user.").arg(path);
        break;
    case Platform::PrivateFolder::OpenToOthers:
        why = QStringLiteral("%1 may be used by other users.").arg(path);
        break;
    }
    if (errorMessage)
        *errorMessage = why;
    return QString();
}

QString privateTempFolder(QString* errorMessage)
{
    return privateFolderBelow(QDir::tempPath(), errorMessage);
}

// A non-null file means open: cancel, commit and device go by it, and temporaryPath has a meaning
// only while it is set.
struct CReplacingFile::Private
{
    std::unique_ptr<QFile> file;
    QString temporaryPath;
};

CReplacingFile::CReplacingFile(const QString& path, Access access)
    : d(new Private)
    , m_path(path)
    , m_access(access)
{
}

// Removes a file that was not committed; after a successful commit there is nothing left to
// cancel.
CReplacingFile::~CReplacingFile()
{
    cancel();
}

// Asked by open and again by commit. A free name passes with permissions 0, which commit takes as
// nothing to carry over. For the user's own regular file the mask keeps the nine access bits, so
// 04755 becomes 0755.
QString CReplacingFile::whyNotReplaceable(std::uint32_t* keptPermissions) const
{
    *keptPermissions = 0;
    Platform::FileStatus status;
    if (!Platform::fileStatus(nativePath(m_path), status))
        return QStringLiteral("%1 cannot be looked at.").arg(QDir::toNativeSeparators(m_path));
    if (status.kind == Platform::FileKind::Folder)
        return QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(m_path));
    // Without this setting a link or device passes, since the rename replaces the name itself and
    // does not open what stands there.
    if (m_onlyFiles && status.kind != Platform::FileKind::Missing &&
        status.kind != Platform::FileKind::Regular)
        return QStringLiteral("%1 is not a regular file.").arg(QDir::toNativeSeparators(m_path));
    // Only the user's own file passes its access on: someone else's file at the name must not
    // choose who reads the user's report.
    if (status.kind == Platform::FileKind::Regular && status.ownedByUser)
        *keptPermissions = status.permissions & 0777;
    return QString();
}

bool CReplacingFile::open()
{
    // Opening again discards an unfinished file from an earlier open, which would otherwise stay
    // behind in the folder.
    cancel();
    const QString folder = folderPart(m_path);
    Platform::FileStatus folderStatus;
    if (!Platform::fileStatus(nativePath(folder), folderStatus, true) ||
        folderStatus.kind != Platform::FileKind::Folder) {
        m_error =
            QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Only the refusal matters here; commit asks for the permissions afresh.
    std::uint32_t kept = 0;
    m_error = whyNotReplaceable(&kept);
    if (!m_error.isEmpty())
        return false;

    // For "/tmp/report.html" the new file is "/tmp/.report.html." plus a random part. It has to be
    // in the same folder, as a rename replaces a file in one step only within one file system.
    const QString stem = QStringLiteral("/.") + namePart(m_path) + QLatin1Char('.');
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        // The mask keeps 48 random bits, which take at most 10 characters in base 36.
        const QString candidate =
            folder + stem +
            QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36);
        bool exists = false;
        int error = 0;
        const int descriptor = Platform::createNewFile(nativePath(candidate),
                                                       m_access == Access::UserOnly, exists, error);
        if (descriptor < 0) {
            // Only a name clash is worth another try; a failure such as a folder without write
            // access would come back for the next name too.
            if (exists)
                continue;
            m_error = errorText(error);
            return false;
        }
        auto file = std::make_unique<QFile>();
        if (!file->open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            m_error = file->errorString();
            // Removed by hand, because cancel does not know the file until d holds it.
            Platform::removeFile(nativePath(candidate));
            return false;
        }
        d->file = std::move(file);
        d->temporaryPath = candidate;
        return true;
    }
    m_error =
        QStringLiteral("No new file could be made in %1.").arg(QDir::toNativeSeparators(folder));
    return false;
}

QIODevice* CReplacingFile::device() const
{
    return d->file.get();
}

bool CReplacingFile::commit()
{
    // The steps run in a fixed order: flush, sync, check the name, set permissions, close, rename.
    // A failure in one of them ends in cancel, which leaves the old file in place.
    if (!d->file) {
        m_error = QStringLiteral("Not open.");
        return false;
    }
    QFile& file = *d->file;
    int error = 0;
    // The file buffers too: a full disk shows only when the last bytes go out.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // The message is copied before cancel, which destroys the object that file refers to.
        m_error = file.errorString();
        cancel();
        return false;
    }
    // Synced before the rename, so that after a crash the name does not stand for content that
    // never reached the disk.
    if (!Platform::syncFile(file.handle(), error)) {
        m_error = errorText(error);
        cancel();
        return false;
    }
    // Looked at again: the name may have changed while the report was made.
    std::uint32_t kept = 0;
    m_error = whyNotReplaceable(&kept);
    if (!m_error.isEmpty()) {
        cancel();
        return false;
    }
    // Done on the open handle before the rename, so the file already has its final access when it
    // appears under the name.
    if (kept != 0 && !Platform::setPermissions(file.handle(), kept, error)) {
        m_error = errorText(error);
        cancel();
        return false;
    }
    // Closed before the rename, as some systems refuse to rename an open file.
    file.close();
    if (!Platform::renameOver(nativePath(d->temporaryPath), nativePath(m_path), error)) {
        m_error = errorText(error);
        cancel();
        return false;
    }
    // The temporary name no longer exists; clearing both fields keeps a later cancel or the
    // destructor from trying to remove it.
    d->file.reset();
    d->temporaryPath.clear();
    return true;
}

void CReplacingFile::cancel()
{
    // Makes repeated calls harmless, and calls after a successful commit.
    if (!d->file)
        return;
    // Closed before removal, since Windows may refuse to delete a file that is still open. m_error
    // is left as it is, so a caller can still read why commit failed.
    d->file->close();
    d->file.reset();
    Platform::removeFile(nativePath(d->temporaryPath));
    d->temporaryPath.clear();
}

} // namespace FileSafety
