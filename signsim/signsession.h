#pragma once
// One link to the sign (a TCP connection or a terminal line): bytes in, answers out. It
// sorts the received stream into packets, sign text commands and the "F" poll, carries out
// what they ask on the shared sign state, and writes the sign's answers through the writer,
// always from a clock callback, never from inside receive().
#include "common/link/packet.h"
#include "common/platform/clock.h"
#include "signsim/modemfront.h"
#include "signsim/signcore.h"
#include "signsim/signtextparser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QSaveFile>

#include <functional>
#include <memory>
#include <set>

namespace signsim {

class SignSession {
public:
    using Writer = std::function<void(const QByteArray&)>;

    // write sends bytes on the link; drop, when given, closes the link (the drop fault).
    SignSession(SignCore& core, Writer write, std::function<void()> drop = {});
    ~SignSession();
    SignSession(const SignSession&) = delete;
    SignSession& operator=(const SignSession&) = delete;

    // Takes a chunk received on the link.
    void receive(QByteArrayView chunk);
    // Answers go out at once instead of on the next turn of the event loop: for real links,
    // where the PC reads them only when its own loop runs again. (In-process links deliver
    // at once, and an answer written inside the PC's write would reach it re-entered.)
    void setAnswerAtOnce(bool atOnce) { m_answerAtOnce = atOnce; }

    // The largest LEN the sign takes: a full data block with its offset.
    static constexpr int maxLen = signlink::kBlockSize + 4;
    // A packet or command that stalls this long is forgotten.
    static constexpr std::int64_t staleMs = 1000;
    // After a drop, the link is deaf until it has been quiet this long.
    static constexpr std::int64_t deafQuietMs = 2000;

private:
    void onByte(char c);
    void onPacketEvent(signlink::Receiver::Event ev, const signlink::Packet& p);
    void onPacket(const signlink::Packet& p);
    void onHeader(const signlink::Packet& p);
    void onData(const signlink::Packet& p);
    void onEnd();
    void onCommand(const signlink::Packet& p);
    void onTextCommand(const SignTextParser::Command& cmd);
    void finishTextMessage();

    void startOutgoing(std::unique_ptr<QIODevice> src, const QString& name,
                       const QDateTime& modified, qint64 size);
    void sendNextBlock();
    void abortIncoming(const QString& why);

    void answer(std::uint8_t type, std::uint8_t status);
    void sendPacket(std::uint8_t type, QByteArrayView payload);
    void writeLater(QByteArray bytes, std::int64_t delayMs = 0);
    void dropLink();

    SignCore& m_core;
    Writer m_write;
    bool m_answerAtOnce = false;
    std::function<void()> m_drop;
    std::unique_ptr<ModemFront> m_modem;
    signlink::Receiver m_receiver;
    signlink::Receiver::Handler m_handler;
    SignTextParser m_parser;
    std::set<platform::TimerId> m_pending;
    std::int64_t m_lastRx;
    bool m_deaf = false;

    struct Incoming {
        std::unique_ptr<QSaveFile> file;
        QString name;
        qint64 size = 0;
        qint64 received = 0;
        bool lastBlock = false;
    };
    std::unique_ptr<Incoming> m_in;

    struct Outgoing {
        std::unique_ptr<QIODevice> src;
        QString name;
        std::uint32_t sent = 0;
        bool started = false; // the PC accepted the header
        bool lastBlock = false;
        bool endSent = false;
        QByteArray lastPayload;
        std::uint8_t lastType = 0;
    };
    std::unique_ptr<Outgoing> m_out;

    struct TextMessage {
        bool active = false;
        QString file;
        QByteArray content;
    };
    TextMessage m_text;
};

} // namespace signsim
