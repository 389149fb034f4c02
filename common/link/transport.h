#pragma once
// The link below the packet protocol: a byte pipe that opens, writes, delivers received
// chunks and reports errors. Serial ports, TCP connections and in-memory pairs (tests, the
// in-process virtual sign) all look the same to the transfer engine.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "common/platform/clock.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace signlink {

class Transport {
public:
    using ReceiveHandler = std::function<void(QByteArrayView)>;
    using ErrorHandler = std::function<void(const QString&)>;
    using ConnectedHandler = std::function<void()>;
    using LostHandler = std::function<void()>;

    virtual ~Transport() = default;

    // Starts opening. False when it failed at once (errorString() says why). A transport that
    // connects in the background (TCP) returns true and reports through the connected or
    // error handler; isOpen() tells whether it can carry bytes now.
    virtual bool open() = 0;
    // True while bytes can be written.
    virtual bool isOpen() const = 0;
    // Writes the bytes; false (nothing written) when the link is not open.
    virtual bool write(QByteArrayView bytes) = 0;
    // Closes the link; pending received bytes are dropped. Safe when already closed.
    virtual void close() = 0;
    // The last error in the words of the component (the OS or Qt), for the message box.
    virtual QString errorString() const { return m_error; }
    // True when the link went away by itself (a serial device unplugged, its far end gone):
    // the transport has closed and reported it once through the error handler. Cleared by
    // the next successful open().
    bool lost() const { return m_lost; }

    // Received chunks, in order, on the thread that owns the transport.
    void setReceiveHandler(ReceiveHandler h) { m_onReceive = std::move(h); }
    // A failure after open() returned (socket error, port lost).
    void setErrorHandler(ErrorHandler h) { m_onError = std::move(h); }
    // The background connection came up.
    void setConnectedHandler(ConnectedHandler h) { m_onConnected = std::move(h); }
    // The link went away by itself (after the error handler heard why): for whoever keeps
    // the line, to open it again.
    void setLostHandler(LostHandler h) { m_onLost = std::move(h); }

protected:
    void deliver(QByteArrayView bytes) {
        if (m_onReceive)
            m_onReceive(bytes);
    }
    void reportError(const QString& text) {
        m_error = text;
        if (m_onError)
            m_onError(text);
    }
    void reportConnected() {
        if (m_onConnected)
            m_onConnected();
    }
    void setErrorString(const QString& text) { m_error = text; }
    // The link is gone: closed already, reported once with text.
    void reportLost(const QString& text) {
        m_lost = true;
        reportError(text);
        if (m_lost && m_onLost)
            m_onLost();
    }
    void clearLost() { m_lost = false; }

private:
    ReceiveHandler m_onReceive;
    ErrorHandler m_onError;
    ConnectedHandler m_onConnected;
    LostHandler m_onLost;
    QString m_error;
    bool m_lost = false;
};

// One end of an in-memory link. Bytes written on one end arrive at the other end's receive
// handler at once (synchronously), unless the pair is set to deliver through a queue, which
// pumpAll() empties. Records everything written for inspection.
class MemoryTransport : public Transport {
public:
    ~MemoryTransport() override;
    bool open() override;
    bool isOpen() const override { return m_open; }
    bool write(QByteArrayView bytes) override;
    void close() override { m_open = false; }

    // Every write made on this end, in order.
    const std::vector<QByteArray>& writes() const { return m_writes; }
    // All written bytes concatenated.
    QByteArray written() const;
    void clearWrites() { m_writes.clear(); }
    // Lets open() fail with this text (empty = succeed).
    void failOpenWith(const QString& text) { m_failOpen = text; }
    // Makes open() start a background connection (as TCP does) that completes only when
    // completeConnect() is called.
    void setConnectInBackground(bool on) { m_background = on; }
    void completeConnect() {
        m_open = true;
        reportConnected();
    }
    // How often open() was called.
    int openCount() const { return m_openCount; }
    // Hands bytes to this end's receive handler, as if the peer had sent them.
    void inject(QByteArrayView bytes) { deliver(bytes); }
    // Raises the error handler, as a socket error would.
    void raiseError(const QString& text) { reportError(text); }
    // The device goes away: the end closes and reports the loss, as an unplugged port does.
    void loseLink(const QString& text) {
        m_open = false;
        reportLost(text);
    }
    // The other end, or nullptr for a lone end that only records.
    MemoryTransport* peer() const { return m_peer; }
    // When true, writes reach the peer only while the peer is open; by default a peer
    // always listens (a sign is always on the line).
    void setPeerMustBeOpen(bool on) { m_peerMustBeOpen = on; }
    // Delivers written bytes to the peer from a clock callback (0 ms) instead of inside
    // write(), as a real link would; nullptr = at once.
    void setDeliveryClock(platform::Clock* clock) { m_clock = clock; }

    // Two connected ends.
    static std::pair<std::unique_ptr<MemoryTransport>, std::unique_ptr<MemoryTransport>> pair();

private:
    MemoryTransport* m_peer = nullptr;
    platform::Clock* m_clock = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_open = false;
    bool m_peerMustBeOpen = false;
    bool m_background = false;
    int m_openCount = 0;
    QString m_failOpen;
    std::vector<QByteArray> m_writes;
};

} // namespace signlink
