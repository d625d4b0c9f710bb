#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

/** The absolute path of the entry of \a dir's current listing (with its own filters and
 *  sorting) that was modified last, or an empty string for an empty listing. Among equally
 *  new entries the first in the listing wins, or the last one when \a laterWinsTies is set. */
QString findNewestFile(const QDir& dir, bool laterWinsTies);

/** How many of a folder's newest files newestFilesFirst gives: a log is looked for among them
 *  only, whatever else lies in the folder. */
constexpr int NewestFileCandidates = 16;

/** The paths (\a folder + "/" + name) of the regular files in \a folder whose names match
 *  \a pattern ('*' and '?', without regard to letter case), newest first, at most \a count.
 *  Among equally new files the name that sorts first without regard to letter case comes
 *  first, or the last one when \a laterWinsTies is set, as findNewestFile orders them. A
 *  folder, a link or any other entry that matches is left out with a debug line, so that the
 *  file behind it is found; names that are not UTF-8 keep their bytes
 *  (FileSafety::fileNameFromBytes). Empty when the folder cannot be read. */
QStringList newestFilesFirst(const QString& folder, const QString& pattern, bool laterWinsTies,
                             int count = NewestFileCandidates);

/** Whether \a name matches the wildcard \a pattern ('*' any run, '?' one character) without
 *  regard to letter case. */
bool matchesWildcard(QStringView name, QStringView pattern);
