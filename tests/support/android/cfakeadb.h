#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>

/** The fake Android phones a test got from its fixture (diagnova_use_fake_adb): the adb
 *  server's port, each phone's address and folder, and the means to change a phone while it is
 *  connected (its faults, its mode) or to plug and unplug it as a user does with "adb connect"
 *  and "adb disconnect". */
class CFakeAdb
{
public:
    /** Reads the fixture named by DIAGNOVA_FAKE_ADB_DIR. */
    CFakeAdb();

    bool isValid() const { return m_port != 0; }
    QString dir() const { return m_dir; }
    std::uint16_t serverPort() const { return m_port; }
    /** The server's name for the phone folder \a phone ("127.0.0.1:40125"). */
    QString serial(const QString& phone) const { return m_addresses.value(phone); }
    QString phoneFolder(const QString& phone) const;
    /** The host path of the phone's file \a path ("/sdcard/x"). */
    QString phoneFile(const QString& phone, const QString& path) const;

    /** Makes the phone play \a how for \a what (a line of its faults file); empty \a how
     *  takes the fault away. */
    bool setFault(const QString& phone, const QString& what, const QString& how);
    bool clearFaults(const QString& phone);
    /** "device", "unauthorized" or "offline". */
    bool setMode(const QString& phone, const QString& mode);

    /** "adb connect" / "adb disconnect" with the real tool on the fixture's server. */
    bool plug(const QString& phone) const;
    bool unplug(const QString& phone) const;
    /** Runs the real adb tool on the fixture's server; its output in \a output. */
    bool runAdb(const QStringList& arguments, QByteArray* output = nullptr) const;

    /** Remembers a server a test started on \a port, so that the fixture's clean-up ends it
     *  even when the test does not get that far. */
    bool rememberServer(std::uint16_t port) const;

private:
    QString m_dir;
    std::uint16_t m_port = 0;
    QMap<QString, QString> m_addresses;
};
