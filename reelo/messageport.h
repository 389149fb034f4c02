#pragma once
// The player's answer to the window message 1129 (user message base 1024 + 105). Window
// messages do not exist here; the message is a line "1129" on a local socket named after the
// player's instance channel with "-wm" appended, and the answer is the line "999". Other
// message numbers are answered "0". Nothing else happens.
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace reelo {

class MessagePort : public QObject {
    Q_OBJECT
public:
    // answer1129 gives the window's result for message 1129.
    MessagePort(std::function<int()> answer1129, QObject* parent = nullptr);
    // Starts listening for title's messages; false when the name is taken.
    bool listen(const QString& title);
    // The socket name used for title.
    static QString serverName(const QString& title);
    // The answer line for one request line (without line end).
    QByteArray answer(const QByteArray& request) const;

private:
    std::function<int()> m_answer1129;
    QLocalServer* m_server = nullptr;
};

} // namespace reelo
