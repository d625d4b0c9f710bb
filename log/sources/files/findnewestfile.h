#pragma once

#include <QDir>
#include <QString>

/** The absolute path of the entry of \a dir's current listing (with its own filters and
 *  sorting) that was modified last, or an empty string for an empty listing. Among equally
 *  new entries the first in the listing wins, or the last one when \a laterWinsTies is set. */
QString findNewestFile(const QDir& dir, bool laterWinsTies);
