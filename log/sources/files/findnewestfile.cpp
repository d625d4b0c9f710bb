/*
 * Finds the most recently modified files of a folder, either one winner or a short ranked list.
 * findNewestFile walks a QDir listing, while newestFilesFirst takes entries from a
 * Platform::listFolder callback, filters them by matchesWildcard and file kind, and keeps the best
 * in a vector sorted by before(). Nothing is kept between calls.
 */
#include "log/sources/files/findnewestfile.h"

#include "platform/filesystem.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <vector>

QString findNewestFile(const QDir& dir, bool laterWinsTies)
{
    QString bestName;
    QDateTime bestTime;
    // A QDir keeps the listing it read first; the folder may have changed since.
    dir.refresh();
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        const QDateTime modified = entry.lastModified();
        // The strict comparison leaves the earlier entry in place on a tie; only laterWinsTies
        // lets an equally new one replace it.
        if (bestName.isEmpty() || bestTime < modified || (laterWinsTies && modified == bestTime)) {
            bestName = entry.fileName();
            bestTime = modified;
        }
    }
    return bestName.isEmpty() ? QString() : dir.absoluteFilePath(bestName);
}

bool matchesWildcard(QStringView name, QStringView pattern)
{
    // The classic walk with one remembered star: at most length(name) * length(pattern)
    // steps, and names are short.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern.at(p) == u'?' || pattern.at(p).toCaseFolded() ==
                                                                       name.at(n).toCaseFolded())) {
            ++p;
            ++n;
        } else if (star >= 0) {
            // A mismatch after a star makes that star swallow one more character and tries the
            // rest again. For "abac" and "a*c", the star takes "b", then "ba", and "c" matches at
            // index 3.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "log*" accepts "log".
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

namespace {

struct Candidate
{
    QString name;
    std::int64_t modified;
};

/** Whether \a a comes before \a b: newer first, then by name as the listing sorts it. */
bool before(const Candidate& a, const Candidate& b, bool laterWinsTies)
{
    if (a.modified != b.modified)
        return a.modified > b.modified;
    int order = a.name.compare(b.name, Qt::CaseInsensitive);
    if (order == 0)
        order = a.name.compare(b.name, Qt::CaseSensitive);
    // Identical names give false both ways, which keeps this a strict order as std::upper_bound
    // requires.
    return laterWinsTies ? order > 0 : order < 0;
}

QString kindText(Platform::FileKind kind)
{
    switch (kind) {
    case Platform::FileKind::Folder:
        return QStringLiteral("a folder");
    case Platform::FileKind::Link:
        return QStringLiteral("a symbolic link");
    default:
        return QStringLiteral("not a regular file");
    }
}

} // namespace

QStringList newestFilesFirst(const QString& folder, const QString& pattern, bool laterWinsTies,
                             int count)
{
    QStringList paths;
    if (count <= 0)
        return paths;
    // The best few only: a folder of a million logs costs one pass and no more memory.
    std::vector<Candidate> best;
    const auto order = [laterWinsTies](const Candidate& a, const Candidate& b) {
        return before(a, b, laterWinsTies);
    };
    const bool listed = Platform::listFolder(
        QDir::toNativeSeparators(folder).toStdU16String(), [&](const Platform::FolderEntry& entry) {
            const QString name = QString::fromStdU16String(entry.name);
            if (!matchesWildcard(name, pattern))
                return;
            if (entry.status.kind != Platform::FileKind::Regular) {
                qDebug().noquote()
                    << "Skipped"
                    << QDir::toNativeSeparators(folder + u'/' + name) + QLatin1Char(':')
                    << kindText(entry.status.kind);
                return;
            }
            Candidate candidate{name, entry.status.modified};
            // The list is sorted, so back() is the weakest one kept; count is above zero here, so
            // a full list is never empty.
            if (int(best.size()) == count && !order(candidate, best.back()))
                return;
            // std::move is only a cast here, so the search still sees the whole candidate
            // whichever argument is evaluated first.
            best.insert(std::upper_bound(best.begin(), best.end(), candidate, order),
                        std::move(candidate));
            // With count 2 and times 30 and 10 kept, a file of time 20 gives 30, 20, 10, and 10
            // drops out.
            if (int(best.size()) > count)
                best.pop_back();
        });
    if (!listed)
        return paths;
    for (const Candidate& candidate : best)
        paths.append(folder + u'/' + candidate.name);
    return paths;
}
