/*
 * Answers numbered requests over a local socket. listen opens a user-only server named from the
 * instance channel with "-wm" appended. It serves each same-user connection line by line through
 * answer(), which returns the callback's number for "1129" and "0" for any other line. Connections
 * from another user are aborted at once.
 */
#include "reelo/messageport.h"

#include "common/platform/instance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace reelo {

MessagePort::MessagePort(std::function<int()> answer1129, QObject* parent)
    : QObject(parent), m_answer1129(std::move(answer1129)) {}

QString MessagePort::serverName(const QString& title) {
    const QString channel = platform::instanceServerName(title);
    // An empty channel name gives an empty server name, which makes listen return false.
    return channel.isEmpty() ? QString() : channel + QStringLiteral("-wm");
}

QByteArray MessagePort::answer(const QByteArray& request) const {
    // Trimming lets "1129\r\n" or padded lines match.
    return QByteArray::number(request.trimmed() == "1129" ? m_answer1129() : 0);
}

bool MessagePort::listen(const QString& title) {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(title);
    if (name.isEmpty())
        return false;
    if (!m_server->listen(name)) {
        // A stale socket name is removed and the listen is tried exactly once more.
        QLocalServer::removeServer(name); // left behind by a player that did not end cleanly
        if (!m_server->listen(name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (!platform::isSameUserPeer(*s)) {
                s->abort();
                continue;
            }
            auto serve = [this, s] {
                while (s->canReadLine())
                    s->write(answer(s->readLine(32)) + '\n');
                if (s->bytesAvailable() > 32) // not a message of ours
                    s->abort();
            };
            connect(s, &QLocalSocket::readyRead, this, serve);
            // Called once at once to serve data that arrived before readyRead was connected.
            serve();
        }
    });
    return true;
}

} // namespace reelo
