#pragma once
// The TCP link: a non-blocking QTcpSocket to the sign's network interface. open() starts
// connecting and returns at once; the transfer engine's connect loop waits for the
// connected handler. Received data are read completely at each read event, in order.
#include "common/link/transport.h"

#include <QObject>
#include <QTcpSocket>

#include <memory>

namespace signlink {

// Writes the bytes to a connected socket at once. When nothing is queued in the socket they
// go straight to the kernel: QTcpSocket would queue them and switch its write notifier on
// and off around each write, two extra wake-ups of the event loop for every packet. What
// the kernel does not take, and every error, goes through the socket's own queue and
// reporting. False when the socket refused the bytes.
bool writeNow(QTcpSocket& socket, QByteArrayView bytes);

class TcpTransport : public QObject, public Transport {
    Q_OBJECT
public:
    explicit TcpTransport(QObject* parent = nullptr);
    ~TcpTransport() override;

    // Host (the current IP address) and port (default 3001); take effect at the next open().
    void setAddress(const QString& host, quint16 port) {
        m_host = host;
        m_port = port;
    }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    bool open() override;
    bool isOpen() const override;
    bool write(QByteArrayView bytes) override;
    // Closes at once for the caller; what was written still leaves: the connection is
    // handed to a drain that lets the socket's queue and the system's go out (bounded by
    // kCloseDrainMs), then disconnects.
    void close() override;

    static constexpr int kCloseDrainMs = 3000;

private:
    void readAvailable();
    void wire();

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    quint16 m_port = 3001;
};

// A TCP link to host:port, not yet open.
std::unique_ptr<TcpTransport> tcpLinkTo(const QString& host, quint16 port);

} // namespace signlink
