/*
 * Lets a second start find a running program of the same title and talk to it over a local socket
 * in newline-ended lines. The client functions connect through connectToInstance, which drops any
 * peer not under this user id before anything is written. They then send either the activate line
 * or "request KIND BASE64" and, for a request, wait for one base64 reply line. InstanceChannel is
 * the other end: listen claims the name, clearing an old socket only when no program answers on
 * it, and onNewConnection reads each complete line and either emits activationRequested or hands
 * kind and decoded payload to the request handler and writes its reply back.
 */
#include "common/platform/instance.h"

#include "common/platform/paths.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kRequest = QByteArrayLiteral("request ");
// A request line carries its payload in base64; a sign text of 16 KiB fits many times.
constexpr qint64 kMaxRequestLine = 1 << 20;

// Connects s to the channel of title; false (and nothing sent) when none listens or the
// listener is not this user's.
bool connectToInstance(QLocalSocket& s, const QString& title, int timeoutMs) {
    const QString name = instanceServerName(title);
    // An empty name means there is no private runtime folder, so the socket is never touched.
    if (name.isEmpty())
        return false;
    s.connectToServer(name);
    if (!s.waitForConnected(timeoutMs))
        return false;
    // The credential check comes after connecting but before any write, so nothing reaches a
    // listener of another user.
    if (isSameUserPeer(s))
        return true;
    s.abort();
    return false;
}

} // namespace

QString instanceServerName(const QString& title) {
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    // The settings folder is part of the name, so suites with separate settings (and tests
    // with temporary ones) never find each other's programs.
    const QByteArray key = title.toLower().toUtf8() + '\n' + settingsFolder().toUtf8();
    // The title is lower-cased before hashing, so "Editor" and "EDITOR" give one key; the name is
    // the runtime folder, "/signsuite-" and the first 16 hex digits of the SHA-1 of the key.
    return folder + QStringLiteral("/signsuite-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool isSameUserPeer(const QLocalSocket& socket) {
    ucred cred{};
    socklen_t size = sizeof cred;
    const qintptr fd = socket.socketDescriptor();
    // A descriptor below zero means the socket is not connected, and the size check makes sure the
    // kernel filled the whole credential record.
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
           size == sizeof cred && cred.uid == ::geteuid();
}

bool isInstanceRunning(const QString& title) {
    QLocalSocket s;
    const bool up = connectToInstance(s, title, 1000);
    s.abort();
    return up;
}

bool activateRunningInstance(const QString& title, int timeoutMs) {
    QLocalSocket s;
    if (!connectToInstance(s, title, timeoutMs))
        return false;
    s.write(kActivate);
    // True only when the line left within timeoutMs; no reply is awaited for an activation.
    const bool sent = s.waitForBytesWritten(timeoutMs);
    s.disconnectFromServer();
    return sent;
}

std::optional<QByteArray> requestRunningInstance(const QString& title, const QByteArray& kind,
                                                 const QByteArray& payload, int timeoutMs) {
    QLocalSocket s;
    if (!connectToInstance(s, title, timeoutMs))
        return std::nullopt;
    // The payload goes as base64 so blanks or newlines inside it cannot split the line or move the
    // boundary between kind and payload.
    s.write(kRequest + kind + ' ' + payload.toBase64() + '\n');
    if (!s.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    while (!s.canReadLine()) {
        // Each wait is given the full timeoutMs again, and a partial line keeps the loop waiting.
        if (!s.waitForReadyRead(timeoutMs))
            return std::nullopt;
    }
    const QByteArray line = s.readLine(kMaxRequestLine).trimmed();
    s.disconnectFromServer();
    // An empty reply line decodes to an empty array, which is still a value and so differs from
    // nullopt.
    return QByteArray::fromBase64(line);
}

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(const QString& title) {
    // A second call closes and replaces the earlier server, so one channel holds at most one name.
    if (isListening())
        m_server->close();
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = instanceServerName(title);
    if (name.isEmpty())
        return false;
    if (!m_server->listen(name)) {
        // The name is taken: when a program of this user answers on it the title is busy;
        // otherwise the socket file is removed and listening is tried once more.
        if (isInstanceRunning(title))
            return false;
        // Left behind by a program that did not end cleanly, or not this user's.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name))
            return false;
    }
    // The title and the connection are set only after listening succeeded.
    m_title = title;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    return true;
}

bool InstanceChannel::isListening() const {
    return m_server && m_server->isListening();
}

void InstanceChannel::onNewConnection() {
    // Several connections can queue before the slot runs, so all pending ones are taken in one
    // pass.
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (!isSameUserPeer(*s)) {
            s->abort();
            continue;
        }
        // Only complete lines are handled; a partial line stays buffered until the next readyRead,
        // and lines that are neither activate nor request are read and dropped.
        auto check = [this, s] {
            while (s->canReadLine()) {
                const QByteArray line = s->readLine(kMaxRequestLine);
                if (line == kActivate) {
                    emit activationRequested();
                } else if (line.startsWith(kRequest)) {
                    // For "request open aGk=\n" the body is "open aGk=", the kind "open" and the
                    // payload the decoded "aGk="; a body without a blank is all kind with an empty
                    // payload.
                    const QByteArray body = line.mid(kRequest.size()).trimmed();
                    const qsizetype blank = body.indexOf(' ');
                    const QByteArray kind = blank < 0 ? body : body.left(blank);
                    const QByteArray payload =
                        blank < 0 ? QByteArray() : QByteArray::fromBase64(body.mid(blank + 1));
                    const QByteArray reply =
                        m_onRequest ? m_onRequest(kind, payload) : QByteArray();
                    // Every request gets one reply line, an empty one when no handler is set.
                    s->write(reply.toBase64() + '\n');
                }
            }
            // More than kMaxRequestLine bytes buffered without a complete line means the peer does
            // not speak this protocol.
            if (s->bytesAvailable() > kMaxRequestLine) // not a peer of ours
                s->abort();
        };
        connect(s, &QLocalSocket::readyRead, this, check);
        // Data may already be buffered before readyRead was connected, so the socket is checked
        // once straight away.
        check();
    }
}

} // namespace platform
