#include "log/sources/pc/linux/ctimezonename.h"

#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linux/csystemroot.h"

#include <QFileInfo>

namespace {

const QString zoneFolder = QStringLiteral("zoneinfo/");

// Zone names are made of letters, digits and "/_-+"; this keeps a damaged file's text out.
bool isZoneName(const QString& name)
{
    if (name.isEmpty() || name.size() > 128 || name.startsWith(QLatin1Char('/')) ||
        name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'/' || c == u'_' || c == u'-' || c == u'+'))
            return false;
    }
    return true;
}

} // namespace

QString CTimeZoneName::fromZoneFilePath(const QString& path)
{
    const qsizetype at = path.lastIndexOf(zoneFolder);
    if (at < 0)
        return QString();
    QString name = path.mid(at + zoneFolder.size());
    // The database's copies with leap seconds and the POSIX names are the same zones.
    for (const char* prefix : {"posix/", "right/"}) {
        if (name.startsWith(QLatin1String(prefix)))
            name = name.mid(int(qstrlen(prefix)));
    }
    return isZoneName(name) ? name : QString();
}

QString CTimeZoneName::of(const CSystemRoot& system)
{
    if (qEnvironmentVariableIsSet("TZ")) {
        QString tz = qEnvironmentVariable("TZ");
        // The C library takes an empty TZ for universal time.
        if (tz.isEmpty())
            return QStringLiteral("UTC");
        if (tz.startsWith(QLatin1Char(':')))
            tz = tz.mid(1);
        if (tz.startsWith(QLatin1Char('/')))
            return fromZoneFilePath(tz);
        // A rule such as "CET-1CEST,M3.5.0,M10.5.0/3" names no zone of the database.
        return isZoneName(tz) ? tz : QString();
    }
    const QFileInfo localtime(system.filePath(QStringLiteral("/etc/localtime")));
    if (localtime.isSymLink()) {
        const QString name = fromZoneFilePath(localtime.symLinkTarget());
        if (!name.isEmpty())
            return name;
    }
    const QString named = CBoundedFile::firstLine(system.filePath(QStringLiteral("/etc/timezone")));
    return isZoneName(named) ? named : QString();
}
