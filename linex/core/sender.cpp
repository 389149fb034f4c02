/*
 * Runs a send to a sign on a platform::Clock. SendController turns the Send button into a pending
 * request, either opening a TCP socket or marking the serial link ready. Its job tick then hands a
 * ready, requested send to the host's beginSending. The host runs a MessageSender, which counts
 * the file's records, writes one per timer callback after a fixed gap, and reports one Result. The
 * host's sendingEnded call drops the socket, clears the flags and restarts the tick.
 */
#include "linex/core/sender.h"

#include "common/link/transferengine.h"
#include "common/link/transport.h"
#include "linex/core/message.h"

#include <QFile>

#include <utility>

namespace linex {

// %.4lld zero-pads each count to four digits, so 12 of 3456 gives "[0012/3456]"; longer counts
// print in full.
QString progressText(qint64 done, qint64 total) {
    return QString::asprintf("[%.4lld/%.4lld]", static_cast<long long>(done),
                             static_cast<long long>(total));
}

QString timeLeftText(int records) {
    // Rounded up to whole seconds: 5 records are 750 ms, and (750 + 999) / 1000 = 1 gives "0:01".
    // 24000 records are exactly 3600 s, which takes the h:mm:ss form "1:00:00".
    const long long s = (static_cast<long long>(std::max(records, 0)) * kRecordGapMs + 999) / 1000;
    if (s < 3600)
        return QString::asprintf("Time left: %lld:%02lld", s / 60, s % 60);
    return QString::asprintf("Time left: %lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

MessageSender::~MessageSender() {
    if (m_timer)
        m_clock.cancel(m_timer);
}

// State is reset before any early return, so a failed start still ends through finish with 0
// written, and onFinished fires before start returns.
void MessageSender::start(const QString& path, signlink::Transport& link) {
    m_link = &link;
    m_stop = false;
    m_running = true;
    m_written = 0;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        finish(Result{Outcome::NoFile, 0, false, QString::fromLatin1(kNoMessageFile)});
        return;
    }
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        finish(Result{Outcome::EmptyFile, 0, false, QString::fromLatin1(kEmptyMessageFile)});
        return;
    }
    {
        // A first pass counts whole records for recordsLeft(); a truncated tail is not counted,
        // just as step never writes it.
        SendMsgReader count(bytes);
        QByteArray record;
        m_records = 0;
        while (count.next(record))
            ++m_records;
    }
    m_reader = std::make_unique<SendMsgReader>(std::move(bytes));
    // The first record goes out from the loop, after the dialog is on screen.
    m_timer = m_clock.callAfter(0, [this] {
        m_timer = 0;
        step();
    });
}

// Takes one record, reports progress and arms the gap timer; that callback writes the record and
// calls step again, so the stack never grows with the record count.
void MessageSender::step() {
    if (m_stop) {
        finish(Result{Outcome::Cancelled, m_written, false, {}});
        return;
    }
    QByteArray record;
    if (!m_reader->next(record)) {
        // Running out of records is Completed even at a truncated record; the flag then makes
        // Result::ok() false.
        finish(Result{Outcome::Completed, m_written, m_reader->truncated(), {}});
        return;
    }
    if (onProgress)
        onProgress(m_reader->done(), m_reader->total());
    // The record is captured by value; it is written only after the gap, and m_written counts it
    // only once the write succeeds.
    m_timer = m_clock.callAfter(kRecordGapMs, [this, record] {
        m_timer = 0;
        // A failed write ends the send with the count so far; a blank error string is replaced so
        // the warning is never empty.
        if (!m_link->write(record)) {
            QString why = m_link->errorString();
            if (why.isEmpty())
                why = QStringLiteral("The link to the sign is closed.");
            finish(Result{Outcome::LinkFailed, m_written, false, why});
            return;
        }
        ++m_written;
        step();
    });
}

void MessageSender::finish(Result r) {
    m_running = false;
    m_reader.reset();
    if (onFinished)
        onFinished(r);
}

SendController::SendController(platform::Clock& clock, Host& host, TcpFactory makeTcp)
    : m_clock(clock), m_host(host), m_makeTcp(std::move(makeTcp)) {}

// Deferred callbacks hold weak copies of m_alive and do nothing once it is destroyed with the
// controller; only the two stored timer ids can be cancelled here.
SendController::~SendController() {
    *m_alive = false;
    if (m_timer)
        m_clock.cancel(m_timer);
    if (m_connectTimer)
        m_clock.cancel(m_connectTimer);
}

void SendController::start() {
    if (!m_timer)
        scheduleTick();
}

void SendController::scheduleTick() {
    m_timer = m_clock.callAfter(kJobTickMs, [this] {
        m_timer = 0;
        tick();
    });
}

bool SendController::requestSend(int signCount, const QString& ipCell) {
    if (!m_tcp) {
        m_linkReady = true;
    } else {
        // One socket or one send at a time: a second Send while either exists is refused as busy.
        if (m_socket || m_sending) {
            m_host.warn(QString::fromLatin1(kSystemBusy));
            return false;
        }
        if (signCount <= 0) {
            m_host.warn(QString::fromLatin1(kSignTableEmpty));
            return false;
        }
        if (ipCell.trimmed().isEmpty()) {
            m_host.warn(QString::fromLatin1(kIpNotSet));
            return false;
        }
        const SignAddress address = signAddress(ipCell);
        m_socket = m_makeTcp(address.host, address.port);
        const std::weak_ptr<bool> alive = m_alive;
        m_socket->setConnectedHandler([this, alive] {
            if (alive.expired())
                return;
            m_linkReady = true;
            if (m_connectTimer)
                m_clock.cancel(std::exchange(m_connectTimer, 0));
        });
        m_socket->setErrorHandler([this, alive](const QString& text) {
            if (alive.expired())
                return;
            if (m_sending)
                return; // the sender reports a failed write itself
            if (m_linkReady) {
                // The sign hung up: back to idle.
                m_linkReady = false;
                m_sendRequested = false;
                // The drop is deferred so the socket is not closed from inside its own error
                // handler; the callback re-checks that no send started meanwhile.
                m_clock.callAfter(0, [this, alive] {
                    if (!alive.expired() && !m_sending)
                        dropSocket();
                });
                return;
            }
            // The connection failed: said in the link's words; the request stays pending
            // for the next connection.
            m_clock.callAfter(0, [this, alive] {
                if (!alive.expired() && !m_sending && !m_linkReady)
                    dropSocket();
            });
            m_host.linkError(text);
        });
        // When open() fails outright nothing is pending and no socket is kept, so the next Send is
        // not refused as busy.
        if (!m_socket->open()) {
            const QString why = m_socket->errorString();
            dropSocket();
            m_host.linkError(why);
            return false;
        }
        if (m_socket->isOpen()) {
            m_linkReady = true;
        } else {
            // A peer that never completes the connection would hold the socket for the
            // system's own time-out (minutes), and every Send meanwhile would be "busy".
            const QString where = QStringLiteral("%1:%2").arg(address.host).arg(address.port);
            m_connectTimer = m_clock.callAfter(
                signlink::kConnectCycles * signlink::kConnectCycleMs, [this, alive, where] {
                    if (alive.expired())
                        return;
                    m_connectTimer = 0;
                    if (m_linkReady || m_sending)
                        return;
                    dropSocket();
                    m_sendRequested = false;
                    m_host.linkError(QStringLiteral("%1: no connection to %2")
                                         .arg(signlink::kConnectFailText, where));
                });
        }
    }
    m_sendRequested = true;
    return true;
}

void SendController::tick() {
    // Without a ready link the tick only re-arms itself, polling every kJobTickMs.
    if (!m_linkReady) {
        scheduleTick();
        return;
    }
    // A ready link without a request is released like a finished send.
    if (!m_sendRequested) {
        sendingEnded();
        return;
    }
    // The tick is not re-armed: it stays off for the whole send until sendingEnded restarts it.
    m_sending = true;
    m_host.beginSending();
}

void SendController::sendingEnded() {
    m_sending = false;
    if (m_tcp)
        dropSocket();
    m_linkReady = false;
    m_sendRequested = false;
    if (!m_timer)
        scheduleTick();
}

void SendController::dropSocket() {
    if (m_connectTimer)
        m_clock.cancel(std::exchange(m_connectTimer, 0));
    if (!m_socket)
        return;
    // Cleared handlers keep later events from this socket out of the controller; moving it into
    // m_retired destroys the one retired before.
    m_socket->setErrorHandler({});
    m_socket->setConnectedHandler({});
    m_socket->close();
    // The socket may be inside one of its own handlers: it goes at the next drop or with
    // the controller.
    m_retired = std::move(m_socket);
}

} // namespace linex

#include "common/settings/linexini.h"

namespace linex {

// Port index 2 gives "COM3"; on false neither output is written.
bool serialPortSettings(const settings::Tsysinfo& info, QString* portName, int* baud) {
    const auto& speeds = settings::linexSpeeds();
    if (info.port < 0 || info.port > 3 || info.speed < 0 || info.speed >= int(speeds.size()))
        return false;
    *portName = QStringLiteral("COM%1").arg(info.port + 1);
    *baud = speeds[std::size_t(info.speed)];
    return true;
}

} // namespace linex
