#pragma once

#include <QString>
#include <QTemporaryDir>

/** A private copy of a folder below tests/data, so that a test may change or break its files.
 *  The copy goes away with the object. */
class CTestDataDir
{
public:
    /** Copies tests/data/\a subFolder (or nothing, for an empty folder) into a new temporary
     *  folder. */
    explicit CTestDataDir(const QString& subFolder = QString());

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    /** Absolute path of \a relative inside the copy. */
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

    /** Path of the committed test data folder itself (read-only use). */
    static QString sourcePath(const QString& relative = QString());

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

/** Copies the folder tree \a from into \a to (which must exist). Returns false on any failure. */
bool copyFolderTree(const QString& from, const QString& to);
