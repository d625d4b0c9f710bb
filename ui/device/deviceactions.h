#pragma once

#include "device/csyncoraconnector.h"

#include <QList>
#include <QString>

class QAction;
class QIcon;
class QWidget;

/** The name of a connection type, "Unknown" for others. */
QString connectionTypeName(int connectionType);
/** The application-wide icon of a connection type; null for serial and unknown types. */
const QIcon* connectionTypeIcon(int connectionType);
/** One action per connection of every device, in serial number order, each holding its
 *  selection as data; one disabled "No devices connected" action when there are none. The
 *  actions belong to \a parent. */
QList<QAction*> buildDeviceActions(const CSyncoraDeviceMap& devices, QWidget* parent);
/** Makes the device actions checkable and checks the one of \a current (a selection of any
 *  connection marks the device's first entry); the others are unchecked. Returns the checked
 *  action, null when \a current names none of them. */
QAction* markCurrentDevice(const QList<QAction*>& actions, const CSyncoraDeviceSelection& current);
