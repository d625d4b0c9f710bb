#include "twin/style/cplatformlook.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {

const char* const platformLookProperty = "twinPlatformLook";

QString colourName(const QPalette& palette, QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return palette.color(group, role).name();
}

} // namespace

void CPlatformLook::apply(QWidget* window)
{
    if (!window)
        return;
    window->setProperty(platformLookProperty, true);
    // The application's sheet gives every widget white text; a sheet of the window's own
    // comes first for it and everything below it, popups included.
    const QPalette palette = QApplication::palette();
    window->setPalette(palette);
    window->setStyleSheet(QStringLiteral("* { color: %1 } *:disabled { color: %2 }"
                                         "QToolTip { color: %3 }")
                              .arg(colourName(palette, QPalette::Active, QPalette::WindowText),
                                   colourName(palette, QPalette::Disabled, QPalette::WindowText),
                                   colourName(palette, QPalette::Active, QPalette::ToolTipText)));
}

bool CPlatformLook::isPlatformLook(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(platformLookProperty).toBool())
            return true;
    return false;
}
