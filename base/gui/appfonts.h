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

/** Registers the fixed-pitch font the program carries, with the retries of
 *  loadApplicationFont(). Returns its id (negative on failure). */
int installFixedPitchFont(const FontRegistrar& registrar = {});

/** The family of the sans-serif faces the program carries: the application font, and the face
 *  of printed pages. Code that names a family names this one, so that no text falls back to
 *  whatever the machine has. */
QString sansSerifFontFamily();

/** The family of the fixed-pitch face the program carries, for reports shown or printed as
 *  plain text. */
QString fixedPitchFontFamily();
