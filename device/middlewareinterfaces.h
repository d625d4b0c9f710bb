#pragma once

#include "middleware/api/middlewareapi.h"

#include <QObject>

// The middleware's notification interfaces, known to the meta-object system so that a cast
// request by their names finds the interface part of the objects that implement them.
Q_DECLARE_INTERFACE(IDMAPIDeviceNotify, "IDMAPIDeviceNotify")
Q_DECLARE_INTERFACE(IFSAPINotify, "IFSAPINotify")
