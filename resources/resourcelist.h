#pragma once

#include <QString>
#include <QStringList>

/** Names of the embedded resources that more than one part of the program refers to. */
namespace DiagnovaResources {

/** The four font files below ":/fonts/", in the order they are registered. */
QStringList fontFiles();

/** Path of the phone-side application package. */
QString sisPackagePath();

} // namespace DiagnovaResources
