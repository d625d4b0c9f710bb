#pragma once

#include <QString>

class CSyncoraConnector;
class CSyncoraDeviceSelection;

/** "serial/connection type" of a valid selection, "invalid" otherwise. */
QString describe(const CSyncoraDeviceSelection& selection);

/** Can a thread that holds no lock read the connector's selection right now? */
bool otherThreadCanRead(CSyncoraConnector* connector);
