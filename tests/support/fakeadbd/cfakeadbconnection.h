#pragma once

#include "tests/support/fakeadbd/cfakeadbmessage.h"
#include "tests/support/fakeadbd/cfakeadbphone.h"
#include "tests/support/fakeadbd/cfakeadbservice.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class QTcpSocket;

/** One connection of the adb server to a fake phone: the handshake as the phone's mode says
 *  (a device answers CNXN; an unauthorised phone asks for a key it never accepts until its
 *  mode becomes "device"; an offline phone keeps silent) and the service streams on it, with
 *  the protocol's flow control (one WRTE in flight per stream until the server's OKAY).
 *
 *  Threads: the fake's main thread. Owns its socket; deletes itself when it closes. */
class CFakeAdbConnection : public QObject
{
    Q_OBJECT

public:
    CFakeAdbConnection(QTcpSocket* socket, const CFakeAdbPhone& phone, QObject* parent);
    ~CFakeAdbConnection() override;

private:
    struct Stream
    {
        std::uint32_t remoteId = 0;
        std::unique_ptr<CFakeAdbService> service;
        QByteArray pending;
        CFakeAdbService::End end = CFakeAdbService::KeepOpen;
        bool awaitingOkay = false;
    };

    void readMessages();
    void handle(const CFakeAdbMessage& message);
    void send(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1,
              const QByteArray& payload = {});
    void sendConnect();
    void sendToken();
    void checkAuthorisation();
    void openStream(std::uint32_t remoteId, const QByteArray& name);
    void queue(std::uint32_t localId, const CFakeAdbService::Reply& reply);
    void flush(std::uint32_t localId);
    void closeStream(std::uint32_t localId, bool tellServer);
    void drop();

    QTcpSocket* m_socket;
    const CFakeAdbPhone& m_phone;
    QByteArray m_buffer;
    bool m_online = false;
    std::uint32_t m_maxPayload = CFakeAdbMessage::MaxPayload;
    std::uint32_t m_nextId = 1;
    std::map<std::uint32_t, Stream> m_streams;
    // While a key waits for the user's consent: whether the phone's mode became "device".
    QTimer m_consentTimer;
};
