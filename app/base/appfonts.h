#pragma once

#include <QString>

#include <functional>

/** Registers a font file with the font database and returns the id it gave (negative on failure).
 */
using FontRegistrar = std::function<int(const QString& path)>;

/** Registers ":/fonts/" + \a fileName, retrying up to 10 times and processing pending events
 *  after every attempt. Returns the last id obtained: 0 or more on success, negative when all
 *  attempts failed. \a registrar stands in for the font database in tests. */
int loadApplicationFont(const QString& fileName, const FontRegistrar& registrar = {});

/** Registers the four embedded fonts and, when the bold one registered, makes its family the
 *  application font at 11 pixels with antialiasing. Returns the bold font's id. */
int installApplicationFonts(const FontRegistrar& registrar = {});
