/*
 * Defines the shared connection icons, which stay null and draw nothing until
 * loadConnectionIcons() adds their image files.
 */
#include "base/gui/connectionicons.h"

QIcon usbConnectionIcon;
QIcon bluetoothConnectionIcon;
QIcon infraredConnectionIcon;

void loadConnectionIcons()
{
    usbConnectionIcon.addFile(QStringLiteral(":/graphics/conn_usb.png"));
    bluetoothConnectionIcon.addFile(QStringLiteral(":/graphics/conn_bt.png"));
    infraredConnectionIcon.addFile(QStringLiteral(":/graphics/conn_ir.png"));
}
