#pragma once

#include "tests/support/fakeadbd/cfakeadbphone.h"

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <QTcpServer>

#include <memory>
#include <vector>

/** The fake phones of one test and the real adb server that drives them: one listener on
 *  127.0.0.1 per phone folder below DIR/phones, Debian's adb server on a free port of its own
 *  (started as our child, "adb nodaemon server", with a home below DIR so its keys and logs
 *  stay there, and killed by the kernel if we die), each phone connected to it as a user does
 *  ("adb connect 127.0.0.1:PORT"). When all of that stands it writes DIR/fakeadbd.env:
 *
 *      ANDROID_ADB_SERVER_PORT=40123
 *      phone.<folder>=127.0.0.1:40125
 *
 *  and again after each plug() and unplug().
 *
 *  Threads: the main thread. */
class CFakeAdbDaemon : public QObject
{
    Q_OBJECT

public:
    explicit CFakeAdbDaemon(const QString& dir, QObject* parent = nullptr);
    ~CFakeAdbDaemon() override;

    /** Listens, starts the server and connects the phones; false with \a error. */
    bool start(QString& error);

    /** Connects the phone folder \a name (new or not) as a user does; the error, or empty
     *  once the server lists it. */
    QString plug(const QString& name);
    /** Disconnects the phone \a name and closes its port; the error, or empty once the
     *  server no longer lists it. */
    QString unplug(const QString& name);
    /** "fault NAME WHAT HOW..." or "mode NAME MODE": changes the phone's folder; the error. */
    QString change(const QString& command);

private:
    struct Phone
    {
        std::unique_ptr<CFakeAdbPhone> phone;
        std::unique_ptr<QTcpServer> listener;
    };

    bool listen(QString& error);
    Phone* addPhone(const QString& name);
    Phone* findPhone(const QString& name) const;
    static QString address(const Phone* entry);
    bool connectAndWait(const std::vector<Phone*>& phones);
    bool waitForList(const QByteArrayList& present, const QByteArrayList& absent);
    QProcess* runAdb(const QStringList& arguments);
    bool startServer(QString& error);
    bool connectPhones(QString& error);
    bool writeEnvironment(QString& error);
    QProcessEnvironment serverEnvironment() const;
    /** One host request to the server and its answer ("OKAY" and what follows). */
    QByteArray hostQuery(const QByteArray& service) const;

    QString m_dir;
    std::uint16_t m_serverPort = 0;
    QProcess m_server;
    std::vector<std::unique_ptr<Phone>> m_phones;
};
