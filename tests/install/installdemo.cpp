// diagnova-install-demo: the installer and the phone picture on the substitute middleware, for
// looking at them under a virtual X server. Not a test; run by hand on the demo phones (the
// environment of the README's run command):
//
//   diagnova-install-demo [install|error]

#include "base/core/appidentity.h"
#include "base/gui/appfonts.h"
#include "base/gui/appstylesheet.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "device/icons/cdeviceiconasyncprovider.h"
#include "install/cdiagnovasisinstaller.h"
#include "twin/dialogs/cprogressdialog.h"
#include "twin/style/ctwinstyle.h"
#include "twin/window/ctwinwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Qt reads this setting while the application object is built, so it has to be set before
    // that.
    QApplication::setDesktopSettingsAware(false);
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1, QStringLiteral("install"));
    // /dev/null is not a folder, so no temporary file can be created beneath it. Any other
    // argument, or none, leaves the variable alone and runs as "install".
    if (mode == QLatin1String("error"))
        qputenv("TMPDIR", "/dev/null");
    installApplicationFonts();
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new CTwinStyle);
    app.setStyleSheet(applicationStyleSheet());

    CSyncoraClient client;
    if (!client.open()) {
        std::fprintf(stderr, "no middleware\n");
        return 1;
    }
    CSyncoraConnector* connector = client.connector();
    CDeviceIconAsyncProvider icons(connector,
                                   QPixmap(QStringLiteral(":/graphics/mcpic_generic.png")),
                                   QPixmap(QStringLiteral(":/graphics/mcpic_generic_off.png")));
    icons.start(QThread::InheritPriority);

    CTwinWindow window(APPLICATION_NAME, false, true, nullptr);
    auto* body = new QWidget;
    auto* layout = new QHBoxLayout(body);
    auto* picture = new QLabel;
    picture->setPixmap(icons.currentIcon());
    auto* status = new QLabel(QStringLiteral("Waiting for a phone..."));
    layout->addWidget(picture);
    layout->addWidget(status);
    window.setContentWidget(body);
    window.resize(420, 200);
    window.show();

    CDiagnovaSisInstaller installer(connector);
    CProgressDialog progress(&window, 0);
    // The bar's range comes from the installer's own step count, so it has to be set before the
    // first progressChanged arrives.
    progress.setMaxProgress(installer.stepCount());
    progress.setActionTitle(QStringLiteral("Installing the Diagnova application..."));
    QObject::connect(&installer, &CProgressReporter::progressChanged, &progress,
                     &CProgressDialog::setProgress);
    QObject::connect(&icons, &CDeviceIconAsyncProvider::iconAvailable, picture, &QLabel::setPixmap);

    // Limits the run to one installation. The lambda below holds it and the other locals by
    // reference, which works because they live in main until the event loop has ended.
    bool started = false;
    QObject::connect(
        connector, &CSyncoraConnector::deviceSelected, &window,
        [&](CSyncoraDeviceSelection selection) {
            // The generic picture shows at once; the phone's own follows through iconAvailable
            // when the provider has it. An update is requested for an invalid selection too,
            // before the early return.
            if (selection.isValid())
                picture->setPixmap(icons.genericPicture(true));
            icons.requestUpdate();
            if (!selection.isValid() || started)
                return;
            // Set before install is called, so a selection reported while it is still running
            // cannot start a second one. It is never reset: a failed installation is not tried
            // again when the phone is reconnected.
            started = true;
            status->setText(selection.serialNumber());
            progress.show();
            const bool ok = installer.install(QStringLiteral(":/sis/Diagnova.sis"), &window);
            progress.hide();
            status->setText(ok ? QStringLiteral("Installed") : QStringLiteral("Not installed"));
        });
    // The timer fires only once exec runs the event loop, by which time the window is shown and
    // the connections above are in place to receive the selection.
    QTimer::singleShot(200, connector, &CSyncoraConnector::refresh);
    const int result = app.exec();
    client.close();
    return result;
}
