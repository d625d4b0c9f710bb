#include "app/shell/startupframe.h"

#include "app/shell/ccommandline.h"
#include "app/shell/creportcommand.h"
#include "app/shell/installeddefaults.h"
#include "app/shell/startupsequence.h"
#include "base/core/appidentity.h"
#include "base/core/installlayout.h"
#include "base/core/printabletext.h"
#include "base/gui/appfonts.h"
#include "base/gui/appstylesheet.h"
#include "base/gui/connectionicons.h"
#include "platform/arguments.h"

#include <QApplication>
#include <QBitmap>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSettings>
#include <QSplashScreen>
#include <QTranslator>

#include <cstdio>

namespace {

// The name of the desktop entry and of the program's icons.
constexpr char desktopFileName[] = "com.trovane.Diagnova";

// The arguments with every byte kept: a report file named in another encoding is written
// under that very name.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (const std::u16string& argument : Platform::programArguments(argc, argv))
        arguments.append(QString::fromStdU16String(argument));
    return arguments;
}

void installTranslation(QTranslator& translator)
{
    if (translator.load(QLocale(), QStringLiteral("diagnova"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&translator);
}

QString programName()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name.isEmpty() ? QStringLiteral("diagnova") : name;
}

/** Makes sure that reading the settings cannot hold the start; a line on stderr when their
 *  files are unusable. */
void checkSettingsFiles()
{
    const QString message = AppIdentity::keepSettingsReadable();
    if (!message.isEmpty())
        std::fprintf(stderr, "%s\n",
                     PrintableText::escaped(programName() + QStringLiteral(": ") + message)
                         .toLocal8Bit()
                         .constData());
}

/** Everything the command line can ask for besides the window; needs an application object. */
int runCommand(const CCommandLine& commandLine)
{
    switch (commandLine.action()) {
    case CCommandLine::Action::ShowHelp:
        std::fputs(CCommandLine::helpText(programName()).toLocal8Bit().constData(), stdout);
        return ExitStatus::Ok;
    case CCommandLine::Action::ShowVersion:
        std::fputs(CCommandLine::versionText().toLocal8Bit().constData(), stdout);
        return ExitStatus::Ok;
    case CCommandLine::Action::WriteReport: {
        // The middleware's failures go to the debug output, which would bury the one line
        // that says what happened; QT_LOGGING_RULES still brings it back.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        CStartupSequence::registerTypes();
        CReportCommand command(commandLine.reportFile(), commandLine.deviceSerial());
        command.setHidePersonalDetails(commandLine.hidesPersonalDetails());
        command.setFormat(commandLine.reportFormat());
        return command.run();
    }
    case CCommandLine::Action::Fail:
    case CCommandLine::Action::RunWindow:
        break;
    }
    // The arguments are wrong (the window never comes here).
    const QString program = programName();
    // The error may quote an argument: nothing in it may steer the terminal.
    std::fprintf(stderr, "%s: %s\n%s\n", PrintableText::escaped(program).toLocal8Bit().constData(),
                 PrintableText::escaped(commandLine.errorText()).toLocal8Bit().constData(),
                 PrintableText::escaped(
                     QCoreApplication::translate("CCommandLine", "Try '%1 --help'.").arg(program))
                     .toLocal8Bit()
                     .constData());
    return ExitStatus::Usage;
}

/** The help, the version and the report need no window system: a display may be missing. */
int runWithoutWindow(int argc, char* argv[], const CCommandLine& commandLine)
{
    QCoreApplication app(argc, argv);
    QTranslator translator;
    installTranslation(translator);
    checkSettingsFiles();
    return runCommand(commandLine);
}

} // namespace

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
    const CCommandLine commandLine(argumentsOf(argc, argv));
    // Before any thread exists: it may set the process's environment. The command line's
    // choice of phones comes before the user's setting.
    QString middleware = commandLine.middleware();
    if (middleware.isEmpty() && commandLine.action() != CCommandLine::Action::Fail)
        middleware = QSettings().value(QLatin1String(AppIdentity::middlewareKey)).toString();
    InstalledDefaults::apply(InstallLayout::dataFolder(InstallLayout::executableFolder()),
                             InstalledDefaults::middlewareFrom(middleware));
    if (commandLine.runsWithoutWindow())
        return runWithoutWindow(argc, argv, commandLine);

    QApplication::setDesktopSettingsAware(false);
    QGuiApplication::setDesktopFileName(QLatin1String(desktopFileName));

    QApplication app(argc, argv);

    QTranslator translator;
    installTranslation(translator);
    checkSettingsFiles();

    CStartupSequence::registerTypes();

    const QPixmap splashPicture(QStringLiteral(":/graphics/splash.png"));
    QSplashScreen splash;
    shapeSplashScreen(splash, splashPicture);
    splash.show();
    splash.activateWindow();
    QCoreApplication::processEvents();

    loadConnectionIcons();

    installApplicationFonts();
    installFixedPitchFont();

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
