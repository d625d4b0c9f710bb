#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

/** What the fuzz targets share. A fuzz target runs one input at a time on one thread. */
namespace FuzzSupport {

/** Drops Qt's messages: a parser that names every damaged input it refuses would spend the
 *  run printing. */
void silenceMessages();

/** The input as the program holds a file it read: a byte array of its own. */
QByteArray bytes(const std::uint8_t* data, std::size_t size);

/** Writes the input as the file \a name in a private folder that lives as long as the
 *  process, and returns its path; empty when it could not be written. */
QString writeScratchFile(const QString& name, const std::uint8_t* data, std::size_t size);

/** Ends the run as a finding when \a holds is false: a parser broke a promise of its own. */
void check(bool holds, const char* what);

} // namespace FuzzSupport
