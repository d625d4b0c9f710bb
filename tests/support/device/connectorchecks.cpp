/*
 * Gives tests a printable form of a selection and a probe of the connector's lock.
 */
#include "tests/support/device/connectorchecks.h"

#include "device/csyncoraconnector.h"
#include "device/csyncoradeviceselection.h"

#include <QReadWriteLock>
#include <QThread>

#include <memory>

QString describe(const CSyncoraDeviceSelection& selection)
{
    if (!selection.isValid())
        return QStringLiteral("invalid");
    return selection.serialNumber() + QLatin1Char('/') +
           QString::number(selection.connectionType());
}

bool otherThreadCanRead(CSyncoraConnector* connector)
{
    bool locked = false;
    // A thread of its own asks, since the caller may hold the lock itself. It unlocks what it
    // locked, and wait() makes the result ready before it is read.
    std::unique_ptr<QThread> probe(QThread::create([&] {
        QReadWriteLock* lock = nullptr;
        connector->tryCurrentSelection(&lock, &locked);
        if (locked)
            lock->unlock();
    }));
    probe->start();
    probe->wait();
    return locked;
}
