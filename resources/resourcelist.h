#pragma once

#include <QString>
#include <QStringList>

/** Names of the embedded resources that more than one part of the program refers to. */
namespace DiagnovaResources {

/** The four font files below ":/fonts/", in the order they are registered. */
QStringList fontFiles();

/** The fixed-pitch font file below ":/fonts/", for reports shown or printed as plain text. */
QString fixedPitchFontFile();

/** Path of the phone-side application package. */
QString sisPackagePath();

} // namespace DiagnovaResources
