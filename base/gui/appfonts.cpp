/*
 * Registers the embedded fonts and derives the application font from the last one registered. Both
 * installers go through loadApplicationFont(), which retries and can be given a registrar in place
 * of the Qt font database.
 */
#include "base/gui/appfonts.h"

#include "resources/resourcelist.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {
constexpr int maxFontAttempts = 10;
}

int loadApplicationFont(const QString& fileName, const FontRegistrar& registrar)
{
    const QString path = QStringLiteral(":/fonts/") + fileName;
    int id = -1;
    for (int attempt = 0; attempt < maxFontAttempts; ++attempt) {
        id = registrar ? registrar(path) : QFontDatabase::addApplicationFont(path);
        // Pending events are handled here, even after a success, so other handlers may run before
        // this call returns.
        QCoreApplication::processEvents();
        if (id >= 0)
            break;
    }
    return id;
}

int installApplicationFonts(const FontRegistrar& registrar)
{
    int boldId = -1;
    // Only the last file's id survives the loop, so the order of fontFiles() decides which family
    // becomes the application font.
    for (const QString& file : DiagnovaResources::fontFiles())
        boldId = loadApplicationFont(file, registrar);
    if (boldId < 0)
        return boldId;

    const QStringList families = QFontDatabase::applicationFontFamilies(boldId);
    if (families.isEmpty())
        return boldId;
    QFont font(families.first());
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::PreferAntialias);
    QGuiApplication::setFont(font);
    return boldId;
}

int installFixedPitchFont(const FontRegistrar& registrar)
{
    return loadApplicationFont(DiagnovaResources::fixedPitchFontFile(), registrar);
}

QString sansSerifFontFamily()
{
    return QStringLiteral("Liberation Sans");
}

QString fixedPitchFontFamily()
{
    return QStringLiteral("Liberation Mono");
}
