#include "log/sources/files/findnewestfile.h"

#include <QDateTime>
#include <QFileInfo>

QString findNewestFile(const QDir& dir, bool laterWinsTies)
{
    QString bestName;
    QDateTime bestTime;
    // A QDir keeps the listing it read first; the folder may have changed since.
    dir.refresh();
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        const QDateTime modified = entry.lastModified();
        if (bestName.isEmpty() || bestTime < modified || (laterWinsTies && modified == bestTime)) {
            bestName = entry.fileName();
            bestTime = modified;
        }
    }
    return bestName.isEmpty() ? QString() : dir.absoluteFilePath(bestName);
}
