#include "app/shell/startupframe.h"

#include "app/base/appfonts.h"
#include "app/base/appidentity.h"
#include "app/base/appstylesheet.h"
#include "app/base/connectionicons.h"
#include "app/shell/startupsequence.h"

#include <QApplication>
#include <QBitmap>
#include <QLocale>
#include <QPixmap>
#include <QSplashScreen>
#include <QTranslator>

void shapeSplashScreen(QSplashScreen& splash, const QPixmap& picture)
{
    splash.setPixmap(picture);
    // Without a picture there is no shape to cut; a plain splash is better than an empty mask.
    if (!picture.isNull() && picture.hasAlphaChannel())
        splash.setMask(picture.mask());
}

QIcon applicationWindowIcon()
{
    QIcon icon;
    for (const char* file : {":/graphics/icon_16x16.png", ":/graphics/icon_32x32.png",
                             ":/graphics/icon_48x48.png", ":/graphics/icon_256x256.png"})
        icon.addFile(QLatin1String(file), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

int runDiagnova(int argc, char* argv[])
{
    AppIdentity::applyIdentity();
    QApplication::setDesktopSettingsAware(false);

    QApplication app(argc, argv);

    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("diagnova"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&translator);

    CStartupSequence::registerTypes();

    const QPixmap splashPicture(QStringLiteral(":/graphics/splash.png"));
    QSplashScreen splash;
    shapeSplashScreen(splash, splashPicture);
    splash.show();
    splash.activateWindow();
    QCoreApplication::processEvents();

    loadConnectionIcons();

    installApplicationFonts();

    QCoreApplication::processEvents();

    CStartupSequence::installStyle();
    app.setStyleSheet(applicationStyleSheet());
    QCoreApplication::processEvents();

    const QIcon windowIcon = applicationWindowIcon();
    QApplication::setWindowIcon(windowIcon);

    // Declared last so that its objects go before the icon, the splash and the application.
    CStartupSequence sequence;
    if (const auto exitCode = sequence.run(argc, argv, splash))
        return *exitCode;

    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
