#pragma once

#include <QProcess>
#include <QString>

/** A D-Bus session bus of its own (dbus-daemon --session) for a test that needs the desktop's
 *  services, such as the bridge to assistive technology; the daemon, and every service it
 *  started, ends with the object. */
class CSessionBus
{
public:
    CSessionBus();
    ~CSessionBus();
    CSessionBus(const CSessionBus&) = delete;
    CSessionBus& operator=(const CSessionBus&) = delete;

    bool isValid() const { return !m_address.isEmpty(); }
    /** The address to put in DBUS_SESSION_BUS_ADDRESS. */
    QString address() const { return m_address; }
    /** Starts the service \a name through the bus (by asking it for its peer's ID); false
     *  when it did not answer. */
    bool activate(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
};
