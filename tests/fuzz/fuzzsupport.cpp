/*
 * Gives the fuzz targets their shared helpers: muting Qt, turning raw input into a byte array or a
 * scratch file, and aborting the process when a check fails.
 */
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
}

} // namespace

void silenceMessages()
{
    qInstallMessageHandler(dropMessage);
}

QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString writeScratchFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    // One folder serves the whole process, so a second call with the same name replaces the
    // earlier file.
    static QTemporaryDir folder;
    if (!folder.isValid())
        return QString();
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}

void check(bool holds, const char* what)
{
    if (holds)
        return;
    // Printed before the abort, as nothing after it runs.
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace FuzzSupport
