/*
 * Plays the phone's side of the ADB protocol on one TCP socket. Incoming bytes collect in
 * m_buffer, are cut into messages and go to handle(), which serves streams only after the
 * handshake has set m_online. Each stream pairs the peer's ID with a local one and has a service
 * that produces its replies. Output passes through queue() and flush(), with one unacknowledged
 * chunk per stream at a time. The object deletes itself when the socket disconnects or drop() is
 * called.
 */
#include "tests/support/fakeadbd/cfakeadbconnection.h"

#include <QRandomGenerator>
#include <QTcpSocket>

CFakeAdbConnection::CFakeAdbConnection(QTcpSocket* socket, const CFakeAdbPhone& phone,
                                       QObject* parent)
    : QObject(parent), m_socket(socket), m_phone(phone)
{
    // The connection takes over the socket, which is then destroyed together with it.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &CFakeAdbConnection::readMessages);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_consentTimer.setInterval(100);
    connect(&m_consentTimer, &QTimer::timeout, this, &CFakeAdbConnection::checkAuthorisation);
}

CFakeAdbConnection::~CFakeAdbConnection() = default;

void CFakeAdbConnection::readMessages()
{
    // TCP keeps no message boundaries, so an incomplete message stays in the buffer until more
    // bytes arrive.
    m_buffer += m_socket->readAll();
    CFakeAdbMessage message;
    bool broken = false;
    while (CFakeAdbMessage::take(m_buffer, message, broken)) {
        handle(message);
        // handle() may have dropped the connection; the messages still buffered must not be
        // answered then. The object itself lives on until the event loop runs its deleteLater().
        if (!m_socket->isOpen()) {
            return;
        }
    }
    if (broken) {
        drop();
    }
}

void CFakeAdbConnection::send(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1,
                              const QByteArray& payload)
{
    CFakeAdbMessage message;
    message.command = command;
    message.arg0 = arg0;
    message.arg1 = arg1;
    message.payload = payload;
    m_socket->write(message.encode());
}

void CFakeAdbConnection::sendConnect()
{
    // The feature list is left empty, so the peer is offered no optional protocol features.
    const QByteArray banner = "device::ro.product.name=" + m_phone.property("ro.product.name") +
                              ";ro.product.model=" + m_phone.property("ro.product.model") +
                              ";ro.product.device=" + m_phone.property("ro.product.device") +
                              ";features=";
    send(CFakeAdbMessage::Connect, CFakeAdbMessage::Version, CFakeAdbMessage::MaxPayload, banner);
    m_online = true;
    // Without this the timer would send the banner again every 100 ms.
    m_consentTimer.stop();
}

void CFakeAdbConnection::sendToken()
{
    QByteArray token(20, '\0');
    for (char& c : token) {
        c = char(QRandomGenerator::global()->bounded(256));
    }
    send(CFakeAdbMessage::Auth, CFakeAdbMessage::AuthToken, 0, token);
}

// Runs on each tick after the peer has offered its public key, until the phone's mode becomes
// Device.
void CFakeAdbConnection::checkAuthorisation()
{
    if (m_phone.mode() == CFakeAdbPhone::Device) {
        sendConnect();
    }
}

void CFakeAdbConnection::handle(const CFakeAdbMessage& message)
{
    switch (message.command) {
    case CFakeAdbMessage::Connect:
        // Chunks must suit both sides, so the smaller of the two limits counts.
        m_maxPayload = qMin<std::uint32_t>(message.arg1, CFakeAdbMessage::MaxPayload);
        switch (m_phone.mode()) {
        case CFakeAdbPhone::Device:
            sendConnect();
            break;
        case CFakeAdbPhone::Unauthorized:
            sendToken();
            break;
        case CFakeAdbPhone::Offline:
            // An offline phone does not answer, which leaves the peer waiting.
            break;
        }
        return;
    case CFakeAdbMessage::Auth:
        if (message.arg0 == CFakeAdbMessage::AuthSignature) {
            // No signature is good enough: ask for the key.
            sendToken();
        } else if (message.arg0 == CFakeAdbMessage::AuthPublicKey) {
            // The phone shows its dialog now; the test answers it by changing the mode.
            m_consentTimer.start();
        }
        return;
    default:
        break;
    }
    // Stream messages that arrive before the handshake is complete are ignored.
    if (!m_online) {
        return;
    }
    switch (message.command) {
    case CFakeAdbMessage::Open: {
        QByteArray name = message.payload;
        // The service name arrives with a terminating zero byte, which is not part of the name.
        if (name.endsWith('\0')) {
            name.chop(1);
        }
        openStream(message.arg0, name);
        return;
    }
    case CFakeAdbMessage::Okay: {
        // The peer puts its own ID in arg0 and the receiver's in arg1, so arg1 is the local ID
        // here. A late message for a stream already closed finds nothing and is ignored.
        const auto found = m_streams.find(message.arg1);
        if (found != m_streams.end()) {
            found->second.awaitingOkay = false;
            flush(message.arg1);
        }
        return;
    }
    case CFakeAdbMessage::Write: {
        const auto found = m_streams.find(message.arg1);
        if (found == m_streams.end()) {
            return;
        }
        // Acknowledged before the reply is queued, because queue() can close the stream or drop
        // the connection, and found is invalid after that.
        send(CFakeAdbMessage::Okay, message.arg1, found->second.remoteId);
        queue(message.arg1, found->second.service->received(message.payload));
        return;
    }
    case CFakeAdbMessage::Close:
        closeStream(message.arg1, false);
        return;
    default:
        return;
    }
}

void CFakeAdbConnection::openStream(std::uint32_t remoteId, const QByteArray& name)
{
    std::unique_ptr<CFakeAdbService> service = CFakeAdbService::create(name, m_phone);
    if (!service) {
        // A local ID of 0 tells the peer that the stream was refused.
        send(CFakeAdbMessage::Close, 0, remoteId);
        return;
    }
    const std::uint32_t localId = m_nextId++;
    Stream& stream = m_streams[localId];
    stream.remoteId = remoteId;
    stream.service = std::move(service);
    // The peer learns the local ID from this message, so it has to precede any data.
    send(CFakeAdbMessage::Okay, localId, remoteId);
    queue(localId, stream.service->opened());
}

void CFakeAdbConnection::queue(std::uint32_t localId, const CFakeAdbService::Reply& reply)
{
    const auto found = m_streams.find(localId);
    if (found == m_streams.end()) {
        return;
    }
    found->second.pending += reply.data;
    // KeepOpen does not cancel an end that an earlier reply asked for.
    if (reply.end != CFakeAdbService::KeepOpen) {
        found->second.end = reply.end;
    }
    flush(localId);
}

void CFakeAdbConnection::flush(std::uint32_t localId)
{
    const auto found = m_streams.find(localId);
    if (found == m_streams.end()) {
        return;
    }
    Stream& stream = found->second;
    if (stream.awaitingOkay) {
        return;
    }
    if (!stream.pending.isEmpty()) {
        // With a limit of 4096, 10000 pending bytes leave as 4096, 4096 and 1808, each after the
        // OKAY for the one before. The stream's end is acted on only after the last OKAY, so no
        // data is cut off.
        const QByteArray chunk = stream.pending.left(m_maxPayload);
        stream.pending.remove(0, chunk.size());
        stream.awaitingOkay = true;
        send(CFakeAdbMessage::Write, localId, stream.remoteId, chunk);
        return;
    }
    switch (stream.end) {
    case CFakeAdbService::KeepOpen:
    // A stalled stream stays open and silent, so the peer's own time limit has to end the wait.
    case CFakeAdbService::Stall:
        return;
    case CFakeAdbService::CloseStream:
        closeStream(localId, true);
        return;
    case CFakeAdbService::DropConnection:
        drop();
        return;
    }
}

void CFakeAdbConnection::closeStream(std::uint32_t localId, bool tellServer)
{
    const auto found = m_streams.find(localId);
    if (found == m_streams.end()) {
        return;
    }
    if (tellServer) {
        // Sent before the erase, which destroys the entry holding the remote ID.
        send(CFakeAdbMessage::Close, localId, found->second.remoteId);
    }
    m_streams.erase(found);
}

void CFakeAdbConnection::drop()
{
    m_streams.clear();
    m_socket->abort();
    // Deletion is deferred because readMessages() may still be running further up the call stack
    // and looks at m_socket afterwards.
    deleteLater();
}
