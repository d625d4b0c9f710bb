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
