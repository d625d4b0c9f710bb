#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class CSystemRoot;

/** What Debian's package database (dpkg) says: the versions of installed packages, from its
 *  status file, and which package a file belongs to, from the file lists of its info folder.
 *  Both are plain files, read with limits that a real database never reaches; a damaged
 *  entry is skipped. Plain value object. */
class CDpkgDatabase
{
public:
    static constexpr qint64 MaxStatusBytes = 256 * 1024 * 1024;
    static constexpr int MaxStatusLineBytes = 256 * 1024;
    static constexpr qint64 MaxListBytes = 64 * 1024 * 1024;
    static constexpr int MaxListFiles = 100000;

    explicit CDpkgDatabase(const CSystemRoot& system);

    /** Whether the status file could be read. */
    bool isReadable() const;
    /** The version of each of \a packages that is installed, by name; the first installed
     *  architecture's where there are several. Packages not installed are left out. */
    QHash<QString, QString> installedVersions(const QStringList& packages) const;
    /** The package whose file list holds a file of \a systemPaths (the names of one file:
     *  a link and its target), also under the other name that merged /usr gives /bin, /sbin
     *  and /lib; empty when none does. */
    QString owner(const QStringList& systemPaths) const;

private:
    QString m_statusPath;
    QString m_infoFolder;
};
