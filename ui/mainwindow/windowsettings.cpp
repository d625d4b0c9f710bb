/*
 * Reads and writes each setting through a short-lived QSettings object, so no value is cached
 * here. That object finds its store by the organization and application names, which must be set
 * before the first call.
 */
#include "ui/mainwindow/windowsettings.h"

#include <QSettings>

namespace WindowSettings {

namespace {

// Values are stored under these keys between runs; renaming one loses what was saved under it.
const char* const geometryKey = "mainWindow/geometry";
const char* const nameColumnKey = "mainWindow/nameColumn";
const char* const askKey = "askBeforeRefresh";
const char* const exportFolderKey = "exportFolder";

} // namespace

QByteArray geometry()
{
    return QSettings().value(QLatin1String(geometryKey)).toByteArray();
}

void setGeometry(const QByteArray& geometry)
{
    QSettings().setValue(QLatin1String(geometryKey), geometry);
}

double nameColumn()
{
    bool ok = false;
    // A missing value fails the conversion and ends as -1, as 0 and 1 do; 0.35 is passed on.
    const double share = QSettings().value(QLatin1String(nameColumnKey)).toDouble(&ok);
    // A value edited by hand outside the range leaves the default in place.
    return ok && share > 0.0 && share < 1.0 ? share : -1.0;
}

void setNameColumn(double share)
{
    // A share outside the range is ignored, and the stored one stays.
    if (share > 0.0 && share < 1.0)
        QSettings().setValue(QLatin1String(nameColumnKey), share);
}

bool askBeforeRefresh()
{
    return QSettings().value(QLatin1String(askKey), true).toBool();
}

void setAskBeforeRefresh(bool ask)
{
    QSettings().setValue(QLatin1String(askKey), ask);
}

QString exportFolder()
{
    return QSettings().value(QLatin1String(exportFolderKey)).toString();
}

void setExportFolder(const QString& folder)
{
    QSettings().setValue(QLatin1String(exportFolderKey), folder);
}

} // namespace WindowSettings
