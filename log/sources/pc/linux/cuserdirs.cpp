/*
 * Parses user-dirs.dirs into a table of cleaned paths keyed by the XDG names. Lines that do not
 * fit are skipped, while a file that cannot be read to its end counts as a failure.
 */
#include "log/sources/pc/linux/cuserdirs.h"

#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linux/cosrelease.h"

#include <QDir>

QString CUserDirs::filePath(const QString& home, const QString& configHome)
{
    // An empty or relative configHome is passed over in favour of .config in the home folder.
    const QString config = QDir::isAbsolutePath(configHome) ? configHome
                                                            : home + QStringLiteral("/.config");
    return config + QStringLiteral("/user-dirs.dirs");
}

bool CUserDirs::read(const QString& home, const QString& configHome)
{
    return readFile(filePath(home, configHome), home);
}

bool CUserDirs::readFile(const QString& path, const QString& home)
{
    m_paths.clear();
    CBoundedFile file(path, MaxBytes);
    if (!file.open())
        return false;
    QByteArray line;
    for (CBoundedFile::LineResult result; (result = file.readLine(line)) != CBoundedFile::End;) {
        if (result != CBoundedFile::Line)
            continue;
        const QByteArray trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (trimmed.startsWith('#') || !trimmed.startsWith("XDG_") || equals <= 0)
            continue;
        // The same shell quoting as os-release.
        QString value;
        if (!COsRelease::parseValue(trimmed.mid(equals + 1), value))
            continue;
        // With home "/home/user", "$HOME/Music" loses its first 5 characters and becomes
        // "/home/user/Music"; other relative values are dropped.
        if (value == QLatin1String("$HOME"))
            value = home;
        else if (value.startsWith(QLatin1String("$HOME/")))
            value = home + value.mid(5);
        else if (!value.startsWith(QLatin1Char('/')))
            continue;
        m_paths.insert(QString::fromLatin1(trimmed.left(equals)), QDir::cleanPath(value));
    }
    // Drops what was read so far, so false never comes with half a table.
    if (file.status() != CBoundedFile::Ok) {
        m_paths.clear();
        return false;
    }
    return true;
}
