#pragma once

#include <QHash>
#include <QString>

/** The user's folders as xdg-user-dirs records them in user-dirs.dirs of the user's
 *  configuration folder (XDG_CONFIG_HOME, else ~/.config): lines XDG_DESKTOP_DIR="$HOME/Desktop"
 *  whose value is "$HOME/..." or an absolute path. Plain value object. */
class CUserDirs
{
public:
    static constexpr qint64 MaxBytes = 64 * 1024;

    /** Reads the file of the user whose home is \a home and whose configuration folder is
     *  \a configHome (empty: \a home/.config). False when it cannot be read. */
    bool read(const QString& home, const QString& configHome);
    /** Reads the file at \a path, with "$HOME" standing for \a home. */
    bool readFile(const QString& path, const QString& home);

    /** The path set for \a key ("XDG_DESKTOP_DIR"); empty when none is set. */
    QString path(const QString& key) const { return m_paths.value(key); }
    /** Where the file is looked for. */
    static QString filePath(const QString& home, const QString& configHome);

private:
    QHash<QString, QString> m_paths;
};
