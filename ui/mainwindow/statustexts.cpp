/*
 * Forms the two status texts from values passed in, the current time included, so nothing here
 * reads the clock.
 */
#include "ui/mainwindow/statustexts.h"

#include "ui/device/deviceactions.h"

#include <QCoreApplication>
#include <QLocale>

namespace StatusTexts {

QString connection(bool connected, const QString& name, const QString& serial, int connectionType)
{
    if (!connected)
        return QCoreApplication::translate("CDiagnovaMainWin", "No mobile device connected");
    // A name of blanks alone counts as none, but any other name is shown with its own spaces.
    const QString shown = name.trimmed().isEmpty() ? serial : name;
    // Both values go in with one arg() call, so a phone name containing "%2" is not taken for a
    // placeholder.
    return QCoreApplication::translate("CDiagnovaMainWin", "%1 connected via %2").arg(shown, connectionTypeName(connectionType));
}

QString lastRefreshed(const QDateTime& refreshed, const QDateTime& now)
{
    if (!refreshed.isValid())
        return QCoreApplication::translate("CDiagnovaMainWin", "Not refreshed yet");
    const QLocale locale;
    // Only the dates are compared, so a refresh at 23:59 shows its date two minutes later.
    const QString when = refreshed.date() == now.date()
                             ? locale.toString(refreshed.time(), QLocale::ShortFormat)
                             : locale.toString(refreshed, QLocale::ShortFormat);
    return QCoreApplication::translate("CDiagnovaMainWin", "Last refreshed: %1").arg(when);
}

} // namespace StatusTexts
