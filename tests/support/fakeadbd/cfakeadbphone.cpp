/*
 * Answers each question about a phone by reading its folder again, with nothing cached but the
 * path, so an edit takes effect at the next call. The line-based files all go through readPairs(),
 * which treats a missing file as an empty one; the callers then supply the defaults. Phone paths
 * are mapped below the folder's fs directory by hostPath().
 */
#include "tests/support/fakeadbd/cfakeadbphone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray readSmallFile(const QString& path, bool& found)
{
    QFile file(path);
    // Tells a missing file from an empty one, which both give no text. At most 1 MiB is read.
    found = file.open(QIODevice::ReadOnly);
    return found ? file.read(1024 * 1024) : QByteArray();
}

QList<QPair<QString, QString>> readPairs(const QString& path, char separator)
{
    bool found = false;
    const QByteArray text = readSmallFile(path, found);
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Only the first separator splits, so "a = b=c" gives "a" and "b=c". A position of 0 or -1
        // means no name or no separator, and the line is skipped.
        const qsizetype at = trimmed.indexOf(separator);
        if (trimmed.isEmpty() || trimmed.startsWith('#') || at <= 0) {
            continue;
        }
        pairs.append({QString::fromUtf8(trimmed.left(at).trimmed()),
                      QString::fromUtf8(trimmed.mid(at + 1).trimmed())});
    }
    return pairs;
}

} // namespace

CFakeAdbPhone::CFakeAdbPhone(const QString& folder) : m_folder(folder) {}

QString CFakeAdbPhone::name() const
{
    return QFileInfo(m_folder).fileName();
}

QMap<QString, QString> CFakeAdbPhone::readConf() const
{
    QMap<QString, QString> values;
    for (const auto& pair : readPairs(m_folder + QStringLiteral("/phone.conf"), '=')) {
        // A later line replaces an earlier one of the same name, unlike in property(), setting()
        // and fault(), where the first match wins.
        values.insert(pair.first, pair.second);
    }
    return values;
}

CFakeAdbPhone::Mode CFakeAdbPhone::mode() const
{
    const QString mode = readConf().value(QStringLiteral("mode"));
    if (mode == QLatin1String("unauthorized")) {
        return Unauthorized;
    }
    if (mode == QLatin1String("offline")) {
        return Offline;
    }
    // A missing file, a missing line and an unknown word all mean an ordinary, authorised phone.
    return Device;
}

bool CFakeAdbPhone::pluggedAtStart() const
{
    // Only the exact word "no" keeps a phone unconnected; without the line it is plugged in.
    return readConf().value(QStringLiteral("plugged")) != QLatin1String("no");
}

QList<QPair<QByteArray, QByteArray>> CFakeAdbPhone::properties() const
{
    // A list and not a map, since a map would sort the names and lose the file's order.
    QList<QPair<QByteArray, QByteArray>> result;
    for (const auto& pair : readPairs(m_folder + QStringLiteral("/props"), '=')) {
        result.append({pair.first.toUtf8(), pair.second.toUtf8()});
    }
    return result;
}

QByteArray CFakeAdbPhone::property(const QByteArray& name) const
{
    for (const auto& pair : properties()) {
        if (pair.first == name) {
            return pair.second;
        }
    }
    return QByteArray();
}

QByteArray CFakeAdbPhone::setting(const QByteArray& name) const
{
    for (const auto& pair : readPairs(m_folder + QStringLiteral("/settings"), '=')) {
        if (pair.first.toUtf8() == name) {
            return pair.second.toUtf8();
        }
    }
    return QByteArray();
}

QByteArray CFakeAdbPhone::batteryText() const
{
    bool found = false;
    const QByteArray text = readSmallFile(m_folder + QStringLiteral("/battery"), found);
    // An empty file counts as found, so a test can make the phone print nothing.
    if (found) {
        return text;
    }
    return QByteArrayLiteral("Current Battery Service state:\n"
                             "  AC powered: false\n"
                             "  USB powered: true\n"
                             "  Wireless powered: false\n"
                             "  Max charging current: 500000\n"
                             "  Charge counter: 2766000\n"
                             "  status: 2\n"
                             "  health: 2\n"
                             "  present: true\n"
                             "  level: 81\n"
                             "  scale: 100\n"
                             "  voltage: 4120\n"
                             "  temperature: 275\n"
                             "  technology: Li-ion\n");
}

QByteArray CFakeAdbPhone::dfText() const
{
    bool found = false;
    const QByteArray text = readSmallFile(m_folder + QStringLiteral("/df"), found);
    if (found) {
        return text;
    }
    return QByteArrayLiteral(
        "Filesystem      1K-blocks    Used Available Use% Mounted on\n"
        "/dev/block/dm-8 115249236 5240628 110008608   5% /data\n");
}

QString CFakeAdbPhone::fault(const QString& what) const
{
    for (const auto& pair : readPairs(m_folder + QStringLiteral("/faults"), '=')) {
        if (pair.first == what) {
            return pair.second;
        }
    }
    // No line for this work means that it goes normally.
    return QString();
}

QString CFakeAdbPhone::hostPath(const QByteArray& path) const
{
    if (!path.startsWith('/')) {
        return QString();
    }
    QStringList parts;
    // Empty parts and "." drop out, so "/sdcard//./x" becomes fs/sdcard/x, and "/" alone gives the
    // fs folder itself.
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // Refused even where the path would stay inside, as in "/sdcard/../x", so no parent
            // step ever has to be resolved.
            return QString();
        }
        parts.append(QString::fromUtf8(part));
    }
    return m_folder + QStringLiteral("/fs/") + parts.join(QLatin1Char('/'));
}

bool CFakeAdbPhone::recordInstall(const QString& hostFile) const
{
    const QString target = m_folder + QStringLiteral("/installed/");
    QDir().mkpath(target);
    const QString copy = target + QFileInfo(hostFile).fileName();
    // QFile::copy() does not overwrite, so a second install of the same file name would fail
    // without this.
    QFile::remove(copy);
    return QFile::copy(hostFile, copy);
}
