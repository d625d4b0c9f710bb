#pragma once

#include <QDateTime>
#include <QString>

/** The texts of the window's status line: which phone is connected, and when the logs were
 *  last refreshed. Translated in the context CDiagnovaMainWin. */
namespace StatusTexts {

/** "<name> connected via <connection>", or "No mobile device connected" without \a connected;
 *  a phone without a name shows its serial number \a serial. */
QString connection(bool connected, const QString& name, const QString& serial,
                   int connectionType);

/** "Last refreshed: <time>" (with the date unless it is \a now's day), or "Not refreshed yet"
 *  for an invalid \a refreshed. */
QString lastRefreshed(const QDateTime& refreshed, const QDateTime& now);

} // namespace StatusTexts
