/*
 * Copies a folder of test data into a temporary one, entry by entry, and makes the copied files
 * writable. The constructor copies at once and keeps the outcome in m_valid, so a test checks
 * isValid() before it uses the paths.
 */
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool copyFolderTree(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists())
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // With from "data/a", the entry "data/a/b/c.txt" becomes "b/c.txt" below the target.
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(entry);
        // QFile::copy takes the source's permissions along, so they are set anew to let a test
        // change copies of read-only files.
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QDir().mkpath(QFileInfo(target).absolutePath()) ||
                   !QFile::copy(entry, target) ||
                   !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ReadGroup | QFile::ReadOther)) {
            return false;
        }
    }
    return true;
}

CTestDataDir::CTestDataDir(const QString& subFolder)
{
    m_valid = m_dir.isValid() &&
              (subFolder.isEmpty() || copyFolderTree(sourcePath(subFolder), m_dir.path()));
}

QString CTestDataDir::sourcePath(const QString& relative)
{
    const QString root = QStringLiteral(DIAGNOVA_TEST_DATA_DIR);
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}
