#include "common/link/tcptransport.h"

#include <QTimer>

#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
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

namespace {

// Bytes the system has not yet seen acknowledged by the peer (sent or not).
int unacknowledged(qintptr fd) {
    int pending = 0;
    return fd >= 0 && ::ioctl(int(fd), SIOCOUTQ, &pending) == 0 ? pending : 0;
}

// A closed connection whose last bytes are still on their way: the socket's queue goes to
// the system, the system's end of the stream follows them, and once the peer has
// acknowledged everything (or the bound is reached) the connection goes. What the peer
// sends meanwhile is read and dropped, so that closing does not reset the connection.
class SocketDrain : public QObject {
public:
    explicit SocketDrain(QTcpSocket* socket) : m_socket(socket) {
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_socket->readAll(); });
        connect(m_socket, &QTcpSocket::disconnected, this, &SocketDrain::finish);
        connect(m_socket, &QTcpSocket::errorOccurred, this, &SocketDrain::finish);
        connect(&m_check, &QTimer::timeout, this, &SocketDrain::check);
        m_check.start(10);
        QTimer::singleShot(TcpTransport::kCloseDrainMs, this, &SocketDrain::finish);
        check();
    }

private:
    void check() {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            finish();
            return;
        }
        m_socket->readAll();
        if (m_socket->bytesToWrite() > 0) {
            m_socket->flush();
            return;
        }
        if (!m_shut) {
            m_shut = true;
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        }
        if (unacknowledged(m_socket->socketDescriptor()) == 0)
            finish();
    }
    void finish() {
        if (m_done)
            return;
        m_done = true;
        m_check.stop();
        m_socket->disconnect(this);
        m_socket->abort();
        deleteLater();
    }

    QTcpSocket* m_socket;
    QTimer m_check;
    bool m_shut = false;
    bool m_done = false;
};

} // namespace

TcpTransport::TcpTransport(QObject* parent) : QObject(parent) {
    wire();
}

void TcpTransport::wire() {
    m_socket = std::make_unique<QTcpSocket>();
    QTcpSocket* socket = m_socket.get();
    connect(socket, &QTcpSocket::readyRead, this, &TcpTransport::readAvailable);
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        // One small packet at a time, each awaited: batching only adds delay.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        reportConnected();
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError) { reportError(socket->errorString()); });
}

TcpTransport::~TcpTransport() {
    m_socket->disconnect(this);
    m_socket->abort();
}

bool TcpTransport::open() {
    if (m_host.isEmpty()) {
        setErrorString(QStringLiteral("No IP address is set"));
        return false;
    }
    m_socket->abort();
    m_socket->connectToHost(m_host, m_port);
    return true;
}

bool TcpTransport::isOpen() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TcpTransport::write(QByteArrayView bytes) {
    if (!isOpen())
        return false;
    // Out now: the peer waits for exactly these bytes.
    return writeNow(*m_socket, bytes);
}

void TcpTransport::close() {
    // Closing is deliberate: no error report for the teardown itself.
    m_socket->disconnect(this);
    const bool pending = isOpen() && (m_socket->bytesToWrite() > 0 ||
                                      unacknowledged(m_socket->socketDescriptor()) > 0);
    QTcpSocket* old = m_socket.release();
    if (pending) {
        new SocketDrain(old);
    } else {
        // Possibly inside one of the socket's own signals: it goes from the loop.
        old->abort();
        old->deleteLater();
    }
    wire();
}

void TcpTransport::readAvailable() {
    // Everything waiting is read now, however much it is; the receiver needs only the order.
    const QByteArray chunk = m_socket->readAll();
    if (!chunk.isEmpty())
        deliver(chunk);
}

std::unique_ptr<TcpTransport> tcpLinkTo(const QString& host, quint16 port) {
    auto t = std::make_unique<TcpTransport>();
    t->setAddress(host, port);
    return t;
}

} // namespace signlink
