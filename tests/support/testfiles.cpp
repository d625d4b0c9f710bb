/*
 * Writes test files and sets their modification times, reporting failure as false.
 */
#include "tests/support/testfiles.h"

#include <QFile>

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    // ReadWrite keeps the contents; WriteOnly alone would empty the file.
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}
