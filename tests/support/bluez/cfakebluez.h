#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/** A private system bus (dbus-daemon) on a socket of the test's choosing, with BlueZ's name
 *  served by diagnova-fakebluez. Both end with the object, and on their own after at most
 *  two minutes. */
class CFakeBluez
{
public:
    /** Starts the bus listening on \a socketPath and the fake with \a arguments
     *  (diagnova-fakebluez's, without --address); with \a withService false only the bus. */
    CFakeBluez(const QString& socketPath, const QStringList& arguments, bool withService = true);
    ~CFakeBluez();
    CFakeBluez(const CFakeBluez&) = delete;
    CFakeBluez& operator=(const CFakeBluez&) = delete;

    bool isValid() const { return m_valid; }
    /** The bus address, for DBUS_SYSTEM_BUS_ADDRESS. */
    QString address() const { return m_address; }
    /** Why it could not start. */
    QString error() const { return m_error; }

    /** Whether dbus-daemon is there to be started. */
    static bool isAvailable();

private:
    bool start(const QString& socketPath, const QStringList& arguments, bool withService);

    QString m_config;
    QProcess m_bus;
    QProcess m_service;
    QString m_address;
    QString m_error;
    bool m_valid = false;
};
