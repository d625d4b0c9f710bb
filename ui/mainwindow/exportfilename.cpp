#include "ui/mainwindow/exportfilename.h"

#include "app/base/filesafety.h"

#include <QDir>

namespace ExportFileName {

QString forSerial(const QString& serial)
{
    QString name = QStringLiteral("diagnova_log_pc");
    if (!serial.isEmpty() && FileSafety::isSafeFileNamePart(serial))
        name += QLatin1Char('_') + serial;
    return name + QStringLiteral(".txt");
}

QDir exportDirectory(const QDir& home)
{
    QDir directory = home;
    // A home without a desktop still takes the report, so the export never fails for that.
    if (!directory.cd(QStringLiteral("Desktop")))
        directory = home;
    return directory;
}

} // namespace ExportFileName
