#include "common/link/tcptransport.h"

#include <cerrno>
#include <sys/socket.h>

namespace signlink {

bool writeNow(QTcpSocket& socket, QByteArrayView bytes) {
    qsizetype sent = 0;
    const qintptr fd = socket.socketDescriptor();
    if (fd >= 0 && socket.bytesToWrite() == 0) {
        while (sent < bytes.size()) {
            const ssize_t n = ::send(int(fd), bytes.data() + sent, size_t(bytes.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }
    if (sent == bytes.size())
        return true;
    const QByteArrayView rest = bytes.sliced(sent);
    if (socket.write(rest.data(), rest.size()) != rest.size())
        return false;
    socket.flush();
    return true;
}

TcpTransport::TcpTransport(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpTransport::readAvailable);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        // One small packet at a time, each awaited: batching only adds delay.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        reportConnected();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { reportError(m_socket.errorString()); });
}

TcpTransport::~TcpTransport() {
    m_socket.disconnect(this);
    m_socket.abort();
}

bool TcpTransport::open() {
    if (m_host.isEmpty()) {
        setErrorString(QStringLiteral("No IP address is set"));
        return false;
    }
    m_socket.abort();
    m_socket.connectToHost(m_host, m_port);
    return true;
}

bool TcpTransport::isOpen() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool TcpTransport::write(QByteArrayView bytes) {
    if (!isOpen())
        return false;
    // Out now: the peer waits for exactly these bytes.
    return writeNow(m_socket, bytes);
}

void TcpTransport::close() {
    // Closing is deliberate: no error report for the teardown itself.
    const QSignalBlocker block(m_socket);
    m_socket.abort();
}

void TcpTransport::readAvailable() {
    // Everything waiting is read now, however much it is; the receiver needs only the order.
    const QByteArray chunk = m_socket.readAll();
    if (!chunk.isEmpty())
        deliver(chunk);
}

} // namespace signlink
