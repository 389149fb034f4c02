#include "common/platform/instance.h"

#include "common/platform/paths.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace platform {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");

} // namespace

QString instanceServerName(const QString& title) {
    // The settings folder is part of the name, so suites with separate settings (and tests
    // with temporary ones) never find each other's programs.
    const QByteArray key = title.toLower().toUtf8() + '\n' + settingsFolder().toUtf8();
    return QStringLiteral("signsuite-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

bool isInstanceRunning(const QString& title) {
    QLocalSocket s;
    s.connectToServer(instanceServerName(title));
    const bool up = s.waitForConnected(1000);
    s.abort();
    return up;
}

bool activateRunningInstance(const QString& title, int timeoutMs) {
    QLocalSocket s;
    s.connectToServer(instanceServerName(title));
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(kActivate);
    const bool sent = s.waitForBytesWritten(timeoutMs);
    s.disconnectFromServer();
    return sent;
}

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(const QString& title) {
    if (isListening())
        m_server->close();
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = instanceServerName(title);
    if (!m_server->listen(name)) {
        if (isInstanceRunning(title))
            return false;
        // Left behind by a program that did not end cleanly.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name))
            return false;
    }
    m_title = title;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    return true;
}

bool InstanceChannel::isListening() const {
    return m_server && m_server->isListening();
}

void InstanceChannel::onNewConnection() {
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        auto check = [this, s] {
            while (s->canReadLine())
                if (s->readLine(64) == kActivate)
                    emit activationRequested();
            if (s->bytesAvailable() > 64) // not a peer of ours
                s->abort();
        };
        connect(s, &QLocalSocket::readyRead, this, check);
        check();
    }
}

} // namespace platform
