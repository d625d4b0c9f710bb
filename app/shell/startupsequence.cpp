#include "app/shell/startupsequence.h"

#include "device/csyncoradeviceselection.h"
#include "twin/ctwinstyle.h"

#include <QApplication>
#include <QSplashScreen>

CStartupSequence::~CStartupSequence() = default;

void CStartupSequence::registerTypes()
{
    registerDeviceSelectionType();
}

void CStartupSequence::installStyle()
{
    // The application takes ownership of the style.
    QApplication::setStyle(new CTwinStyle);
}

std::optional<int> CStartupSequence::run(int argc, char* argv[], QSplashScreen& splash)
{
    // Start-up hook: middleware binding, first-time-run wizard, object graph and main window
    // come here. Until then the splash stays up and the event loop runs.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    Q_UNUSED(splash);
    return std::nullopt;
}
