#include "resources/resourcelist.h"

namespace DiagnovaResources {

QStringList fontFiles()
{
    // Regular, bold italic, italic, bold: the family name is taken from the last one.
    return {QStringLiteral("QAVRG.TTF"), QStringLiteral("QAVBI.TTF"), QStringLiteral("QAVIT.TTF"),
            QStringLiteral("QAVBD.TTF")};
}

QString fixedPitchFontFile()
{
    return QStringLiteral("QAVMN.TTF");
}

QString sisPackagePath()
{
    return QStringLiteral(":/sis/Diagnova.sis");
}

} // namespace DiagnovaResources
