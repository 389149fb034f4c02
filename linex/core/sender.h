#pragma once
// Sending a message to a sign: the request (serial at once, TCP after the connection comes
// up), the job tick that starts a pending send, and the sender that writes the message
// file's records one by one, 150 ms before each, without waiting for any answer. Everything
// runs on platform::Clock in the caller's thread, so tests drive it in virtual time.
#include "linex/core/sendmsg.h"

#include "common/platform/clock.h"

#include <QString>

#include <functional>
#include <memory>

namespace signlink {
class Transport;
}

namespace linex {

inline constexpr char kSystemBusy[] = "System is busy. Please try again later!";
inline constexpr char kSignTableEmpty[] = "Sign table is empty. Please fill in first!";
inline constexpr char kIpNotSet[] = "IP address is not set!";
inline constexpr char kSerialSetupError[] = "Serial Port setup error!";
inline constexpr char kNoMessageFile[] = "File open error(File does not exist) !!";
inline constexpr char kEmptyMessageFile[] = "Message file is empty !!";
inline constexpr int kRecordGapMs = 150;
inline constexpr int kJobTickMs = 1000;

// "[%.4d/%.4d]": bytes done and the file's size.
QString progressText(qint64 done, qint64 total);
// "Time left: m:ss" (h:mm:ss from an hour on) for records still to be written, each after
// its gap, rounded up to the second.
QString timeLeftText(int records);

class MessageSender {
public:
    enum class Outcome { Completed, Cancelled, NoFile, EmptyFile, LinkFailed };
    struct Result {
        Outcome outcome = Outcome::Completed;
        int written = 0;        // records written
        bool truncated = false; // the file ended inside a record
        QString error;          // the warning to show, empty for Completed and Cancelled
        bool ok() const { return outcome == Outcome::Completed && !truncated; }
    };

    explicit MessageSender(platform::Clock& clock) : m_clock(clock) {}
    ~MessageSender();

    // Called once per record before its wait: bytes done (with this record) and total.
    std::function<void(qint64 done, qint64 total)> onProgress;
    // Called once when the send has ended.
    std::function<void(const Result&)> onFinished;

    // Reads the message file and starts writing its records to link (which is open).
    void start(const QString& path, signlink::Transport& link);
    // Stops before the next record; a record waiting for its gap is still written.
    void requestStop() { m_stop = true; }
    bool running() const { return m_running; }
    // Records not yet written (the one waiting for its gap included).
    int recordsLeft() const { return m_records - m_written; }

private:
    void step();
    void finish(Result r);

    platform::Clock& m_clock;
    signlink::Transport* m_link = nullptr;
    std::unique_ptr<SendMsgReader> m_reader;
    platform::TimerId m_timer = 0;
    bool m_stop = false;
    bool m_running = false;
    int m_written = 0;
    int m_records = 0;
};

// The send request and the job tick of the editor window.
class SendController {
public:
    // What the window does for the controller.
    struct Host {
        virtual ~Host() = default;
        virtual void warn(const QString& text) = 0;
        // A link failure in the link's own words.
        virtual void linkError(const QString& text) = 0;
        // Writes the message file and shows the sending dialog; calls sendingEnded() once
        // the dialog has closed.
        virtual void beginSending() = 0;
    };
    using TcpFactory =
        std::function<std::unique_ptr<signlink::Transport>(const QString& host, quint16 port)>;

    SendController(platform::Clock& clock, Host& host, TcpFactory makeTcp);
    ~SendController();

    // Starts the job timer (1000 ms, always running outside a send).
    void start();
    void setTcp(bool tcp) { m_tcp = tcp; }
    bool tcp() const { return m_tcp; }

    // The Send button: signCount entries in the sign selector, ipCell the selected sign's IP.
    // True when a send is now pending. A connection that is not up within the transfer
    // engine's connect bound (about 11 s) is given up: "Connect fail" naming the address.
    bool requestSend(int signCount, const QString& ipCell);
    // The dialog closed: drop the connection (TCP) or the ready flag (serial), back to idle.
    void sendingEnded();

    // The connected socket while a TCP send runs.
    signlink::Transport* tcpLink() const { return m_socket.get(); }
    bool linkReady() const { return m_linkReady; }
    bool sendRequested() const { return m_sendRequested; }
    bool socketActive() const { return m_socket != nullptr; }
    bool sending() const { return m_sending; }

private:
    void tick();
    void scheduleTick();
    void dropSocket();

    platform::Clock& m_clock;
    Host& m_host;
    TcpFactory m_makeTcp;
    std::unique_ptr<signlink::Transport> m_socket;
    std::unique_ptr<signlink::Transport> m_retired;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    platform::TimerId m_timer = 0;
    platform::TimerId m_connectTimer = 0;
    bool m_tcp = true;
    bool m_linkReady = false;
    bool m_sendRequested = false;
    bool m_sending = false;
};

} // namespace linex

namespace settings {
struct Tsysinfo;
}

namespace linex {

// The serial port of the settings: "COM1".."COM4" from the port index and the speed table's
// entry. False when either index is outside its table (the port then keeps its old values).
bool serialPortSettings(const settings::Tsysinfo& info, QString* portName, int* baud);

} // namespace linex
