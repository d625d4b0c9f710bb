#include "app/shell/startupsequence.h"

#include <QSplashScreen>

CStartupSequence::~CStartupSequence() = default;

void CStartupSequence::registerTypes()
{
    // Start-up hook: the device selection value type is registered here once devices exist.
}

void CStartupSequence::installStyle()
{
    // Start-up hook: the skinned application style is installed here once it exists.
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
