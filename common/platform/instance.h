#pragma once
// The single-instance and activation channel. Each running program listens on a local
// socket named from its application title (compared without regard to case) and the
// settings folder, in the user's private runtime folder; "bring to front" is a message on
// that socket. Both ends trust a peer only when it runs under the caller's user id.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace platform {

// The socket path of an application title: the same for titles that differ only in case.
// Empty when there is no private runtime folder (the program then runs without a channel).
QString instanceServerName(const QString& title);

// True when the far end of a connected local socket runs under this process's user id.
bool isSameUserPeer(const QLocalSocket& socket);

// Asks a running program with this title to come to the front. True when one answered;
// false at once when none listens. Waits at most timeoutMs for the answer.
bool activateRunningInstance(const QString& title, int timeoutMs = 1000);

// True when a program with this title is listening.
bool isInstanceRunning(const QString& title);

// Hands a request (a kind such as "open" and its payload) to a running program and waits
// at most timeoutMs for its reply. nullopt when none listens or none answered in time.
std::optional<QByteArray> requestRunningInstance(const QString& title, const QByteArray& kind,
                                                 const QByteArray& payload, int timeoutMs = 2000);

// The listening side, owned by a running program.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening under title (a stale socket left by a crashed program, or one held
    // by another user, is removed). False when another live program of this user already
    // holds the title, or when there is no private runtime folder.
    bool listen(const QString& title);
    const QString& title() const { return m_title; }
    bool isListening() const;

    // Answers requests of requestRunningInstance(); without a handler they get an empty
    // reply.
    using RequestHandler =
        std::function<QByteArray(const QByteArray& kind, const QByteArray& payload)>;
    void setRequestHandler(RequestHandler handler) { m_onRequest = std::move(handler); }

signals:
    // Another start or a Tools menu asked this program to come to the front.
    void activationRequested();

private:
    void onNewConnection();

    QLocalServer* m_server = nullptr;
    QString m_title;
    RequestHandler m_onRequest;
};

} // namespace platform
