#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

/** Writes \a data as the whole file \a path. Returns false unless all of it was written. */
bool writeFile(const QString& path, const QByteArray& data);

/** Gives the file \a path the modification time \a time. */
bool setModified(const QString& path, const QDateTime& time);
