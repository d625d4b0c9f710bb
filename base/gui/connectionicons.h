#pragma once

#include <QIcon>

/** Application-wide pictures of the connection types, filled by loadConnectionIcons(). */
extern QIcon usbConnectionIcon;
extern QIcon bluetoothConnectionIcon;
extern QIcon infraredConnectionIcon;

/** Loads the three connection-type icons from the resources. */
void loadConnectionIcons();
