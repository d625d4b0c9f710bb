// The PC view with the Linux PC log of a prepared laptop (the table test's: phones on the bus,
// a Bluetooth adapter, BlueZ on a private bus), for looking at long device names and values by
// hand:
//
//   diagnova-linuxpc-demo [page]      page 0 operating system, 1 hardware, 2 installed software

#include "base/core/appidentity.h"
#include "base/gui/appfonts.h"
#include "base/gui/appstylesheet.h"
#include "log/clogcontent.h"
#include "log/sources/pc/clinuxenvlogsource.h"
#include "tests/support/bluez/cfakebluez.h"
#include "tests/support/log/clinuxsystemfixture.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/style/ctwinstyle.h"
#include "ui/dialogs/ctextdisplaydialog.h"
#include "ui/views/clogitemview.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    AppIdentity::applyIdentity();
    QApplication app(argc, argv);
    installApplicationFonts();
    QApplication::setStyle(new CTwinStyle);
    app.setStyleSheet(applicationStyleSheet());

    CLinuxSystemFixture system;
    if (!system.isValid() || !system.prepareLaptop()) {
        std::fprintf(stderr, "diagnova-linuxpc-demo: cannot prepare the laptop\n");
        return 1;
    }
    const CFakeBluez bluez(
        system.filePath(CLinuxSystemFixture::busSocket()),
        {QStringLiteral("--adapter"), QStringLiteral("hci0,00:1A:7D:DA:71:13,mira-laptop,pa")});
    if (!bluez.isValid())
        std::fprintf(stderr, "diagnova-linuxpc-demo: no BlueZ: %s\n", qPrintable(bluez.error()));
    CLinuxEnvLogSource source;
    source.retrieve();

    CLogItemView view(nullptr);
    QObject::connect(&view, &CLogItemView::displayLogDetailRequested, &view,
                     [&view](const QString& text) {
                         CTextDisplayDialog dialog(text, &view);
                         dialog.centerWindow();
                         dialog.exec();
                     });
    view.setLogContent(source.content());
    view.resize(760, 560);
    view.move(20, 20);
    view.show();
    view.updateView(true);
    view.initLayout();
    const int page = app.arguments().value(1).toInt();
    if (page > 0 && page < view.toolBox()->count())
        view.toolBox()->setCurrentIndex(page);
    return QApplication::exec();
}
