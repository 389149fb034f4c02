#pragma once
// The transfer engine: runs one operation with a sign (send or fetch a file, fetch the
// listing, one command, play log polling) over a Transport, packet by packet, on an
// injected clock. A window or the console implements TransferHost to show what the engine
// reports and to answer its questions.
#include "common/link/packet.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

namespace signlink {

// Operation codes of the transfer window. Any other code finishes at once with TransOk.
enum class Operation : int {
    Replay = 1,      // sub-command 0 ("COM test" in the maintenance variant)
    Delete = 2,      // args.text: name.ext on the sign; short preamble
    SetTime = 6,     // asks the host for the time
    SetDate = 7,     // asks the host for the date
    SendFile = 8,    // args.text: local path
    NextBlock = 9,   // engine-internal
    Resend = 12,     // engine-internal
    GetFile = 13,    // args.text: name.ext on the sign; written into args.targetFolder
    Listing = 14,    // the sign sends DIR.TMP into args.targetFolder
    InsertPlay = 16, // args.text: local path (the sign plays its file of that name)
    PlayLogAgain = 17,
    ShowPlayLog = 18, // opens the host's log window, then polls until closed or cancelled
    SetDimming = 19,  // args.dimLevel, else asked from the host
    SetBaudRate = 20, // settings.baudRate
    SetFormats = 21,  // settings.dateFormat and settings.timeFormat
    Restart = 22,
    Disconnect = 23, // maintenance variant only: ends the sign's link program
    Restore = 24,    // maintenance variant only: factory defaults
};

// Result codes of an operation.
enum class Result : int {
    None = 0,             // ended without a message (dialog cancelled, file refused, log closed)
    TransOk = 5,          // a send or command succeeded
    ReceiveOk = 15,       // a file was received
    TimeOut = -1,         // no byte for the time-out ticks
    CrcError = -2,        // CRC or NLEN check failed
    PacketTypeError = -3, // unexpected packet type or status
    UserBreak = -4,       // "Cancel" pressed
    FileNotFound = -5,    // the file to send cannot be opened
    SameFile = -6,        // the sign already has the file
    DiskFull = -7,        // the sign's disk is full
    FileOpenError = -8,   // the sign cannot open the file, or the PC cannot write/accept one
    ResendOver = -9,      // a third resend request
    ConnectFail = -10,    // the link could not be opened; nothing was sent
    LinkLost = -11,       // the link went away during the operation (device unplugged)
};

// The two transfer windows: the communication program's and the maintenance program's.
enum class Variant { Communication, Maintenance };

// How a result is reported: a modal message box, a status text shown for a time, or nothing.
struct ResultReport {
    enum Kind { Nothing, Status, MessageBox } kind = Nothing;
    QString text;
    int ms = 0; // how long a status text stays (Status only)
};
// The report of a result in a variant (captions of message boxes are kWarningCaption). The
// engine reports a lost link in the transport's own words, which name the port, with the
// caption kErrorCaption; the text here is the general one.
ResultReport resultReport(Result result, Variant variant);
// Whether Finish sends the end packet after this result.
bool resultSendsEndPacket(Result result);

// A connection that does not come up within this many connect cycles of about a second
// each (600 ms "Connecting", 400 ms empty) has failed: "Connect fail".
inline constexpr int kConnectCycles = 11;
inline constexpr int kConnectCycleMs = 1000;
inline const QString kConnectFailText = QStringLiteral("Connect fail");

// The name of the sign's file listing, written into the target folder of a listing.
inline const QString kListingFileName = QStringLiteral("DIR.TMP");

inline const QString kWarningCaption = QStringLiteral("Warning....");
// Caption of the link's own messages (a port that does not open, a socket error, a lost line).
inline const QString kErrorCaption = QStringLiteral("Error");
inline const QString kMediaCaption = QStringLiteral("Warring.....");

// True when the path names a media file (".SEQ", ".SCH", ".BMP", ".FLI", ".ANX", ".TXT",
// ".TX2" or ".GIF" anywhere in it, in upper case).
bool isMediaFile(const QString& path);
// What the media check says of a file that is no media file (caption kMediaCaption): in
// Normal DIR mode that it is refused, in Debug mode the question whether to send it anyway.
QString notMediaFileText(const QString& path, bool debugDirMode);
// True when a name sent by the sign may name a local file: not empty, no "/", "\", "..",
// ":" or control characters.
bool isPlainFileName(const QString& name);
// Lines of play log text (the bytes after the status): each line feed ends a line and the
// byte after it is skipped; text after the last line feed is dropped. Lines keep any length.
QStringList parsePlayLog(QByteArrayView text);

// What the date and time dialog returns: all six fields, checked by the dialog.
struct DateTimeEntry {
    int month = 1, day = 1, year = 2000;
    int hour = 0, minute = 0, second = 0;
};
enum class DateTimeGroup { Date, Time };

// The window (or console) around the engine. Calls come on the engine's thread; modal
// questions may run a nested event loop: the engine is consistent before each call.
class TransferHost {
public:
    virtual ~TransferHost() = default;
    // The one-line work label.
    virtual void showStatus(const QString& text) = 0;
    // The gauge, 0 to 100.
    virtual void setGauge(int percent) = 0;
    // "Cancel" enabled (from the start of an operation until Finish) or disabled.
    virtual void setCancelEnabled(bool enabled) { (void)enabled; }
    // A modal message box with one OK button.
    virtual void showMessage(const QString& text, const QString& caption) = 0;
    // A modal OK/Cancel question; true for OK.
    virtual bool askQuestion(const QString& text, const QString& caption) = 0;
    // The date and time dialog with only one group visible; nullopt when cancelled or when
    // the entry was refused (the dialog has said why).
    virtual std::optional<DateTimeEntry> askDateTime(DateTimeGroup group) = 0;
    // The dimming dialog (0 Auto, 1 Low, 2 High); nullopt when cancelled.
    virtual std::optional<std::uint8_t> askDimming() { return std::nullopt; }
    // Play log window: open it, empty it, add lines, show the polling state.
    virtual void openPlayLog() {}
    virtual void clearPlayLog() {}
    virtual void appendPlayLogLines(const QStringList& lines) { (void)lines; }
    virtual void setPlayLogState(const QString& text) { (void)text; }
    // The operation is over and the link closed (the modal transfer window would close now).
    virtual void finished(Result result) = 0;
};

// Settings an operation reads (copied in before each start).
struct EngineSettings {
    Variant variant = Variant::Communication;
    std::uint8_t signId = 1;
    bool debugDirMode = false; // DIR mode Debug: non-media files may be sent after a warning
    std::uint32_t baudRate = 9600;
    QString dateFormat = QStringLiteral("M-D-YY!V40");
    QString timeFormat = QStringLiteral("h:mm!12!AM!V40");
    // The link is already open and stays open after the operation (modem on line, the
    // maintenance program's port).
    bool linkHeldOpen = false;
    // Ten "@" and a 50 ms pause before the operation (modem on line).
    bool wakeBurst = false;
};

// Arguments of one operation.
struct OperationArgs {
    // Callers name only the fields they need ({.text = path}); the rest start empty.
    QString text{};         // local path (8, 16) or name.ext on the sign (2, 13)
    QString remoteName{};   // name on the sign for 8 and 16 when not the path's last part
    QString targetFolder{}; // folder for received files (13, 14); the work folder if empty
    std::optional<std::uint8_t> dimLevel{}; // 19; asked from the host when empty
};

class TransferEngine {
public:
    TransferEngine(platform::Clock& clock, TransferHost& host);
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // The link of the next operations (not owned). attach() also routes the transport's
    // received bytes, errors and connection into the engine; callers that watch the bytes
    // themselves (link supervision, modem mode) call setTransport() and forward them.
    void setTransport(Transport* transport) { m_transport = transport; }
    void attach(Transport* transport);
    void setSettings(const EngineSettings& settings) { m_settings = settings; }
    const EngineSettings& settings() const { return m_settings; }

    // Starts an operation; the host hears finished() exactly once. False (nothing happens)
    // when an operation is running or no transport is set.
    bool start(Operation op, const OperationArgs& args = {});
    bool isRunning() const { return m_phase != Phase::Idle; }
    // "Cancel": during connecting ends the attempt after the current cycle, later ends the
    // operation with UserBreak. Ignored once the operation is finishing.
    void cancel();
    // The play log window's "Close": ends the operation with None.
    void closePlayLog();
    // Result of the last finished operation.
    Result lastResult() const { return m_result; }

    // Inputs from the link. An error of a link that is lost (Transport::lost()) ends the
    // running operation at once with LinkLost, reported once in the error's words.
    void onReceived(QByteArrayView chunk);
    void onLinkError(const QString& text);
    void onConnected();

    // Counters, for tests and the console's progress.
    int resendCount() const { return m_resendCount; }
    std::uint32_t bytesTransferred() const { return m_transferred; }
    std::uint32_t fileSize() const { return m_size; }

private:
    enum class Phase { Idle, Connecting, Exchanging, Finishing };
    enum class SendPhase { None, Header, Blocks, EndSent };

    void schedule(std::int64_t ms, std::function<void()> fn);
    void cancelScheduled();
    void statusThen(const QString& text, int ms, std::function<void()> next);
    void sendPacket(const QByteArray& packet, bool shortPreamble = false);
    void writeFrame(const QByteArray& preamble, const QByteArray& packet);
    void connectCycle(int cycle);
    void connectFail();
    void endUnopened(Result result, const QString& why);
    void beginRun();
    void runOperation(Operation op);
    void startCommTimer();
    void stopCommTimer();
    void commTick();
    void scheduleCommTick(std::uint64_t gen);
    void startLogTimer();
    void scheduleLogTick(std::uint64_t gen);
    void stopLogTimer();
    void startSendFile();
    void sendNextBlock();
    void requestPlayLog();
    void dispatch(const Packet& packet);
    void receiveHeader(const Packet& packet);
    void receiveData(const Packet& packet);
    void receiveEnd();
    void answerCommand(int status, const Packet& packet);
    void resend();
    void finish(Result result);
    void closeLink();
    void endOperation();
    QString targetFolder() const;
    bool receiving() const;
    QString expectedName() const;
    QString remoteName() const;

    platform::Clock& m_clock;
    TransferHost& m_host;
    Transport* m_transport = nullptr;
    EngineSettings m_settings;
    EngineSettings m_run; // settings of the running operation
    OperationArgs m_args;
    Operation m_op = Operation::Replay;
    Phase m_phase = Phase::Idle;
    SendPhase m_sendPhase = SendPhase::None;
    Result m_result = Result::None;
    Receiver m_receiver;

    std::set<platform::TimerId> m_pending;
    std::uint64_t m_epoch = 0; // bumped at start and finish: stale callbacks do nothing
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::uint64_t m_timerGen = 0; // time-out clock generation: a restart voids old ticks
    std::uint64_t m_logGen = 0;   // play log timer generation
    bool m_commTimerOn = false;
    bool m_copying = false; // a non-empty file's last block went out: the sign copies it

    bool m_connected = false;
    bool m_linkError = false;
    bool m_cancelRequested = false;
    bool m_openedLink = false;

    QString m_lostText; // the lost link's report
    QByteArray m_lastPacket;
    int m_resendCount = 0;
    int m_idleTicks = 0;
    std::unique_ptr<QFile> m_sendFile;
    std::unique_ptr<QSaveFile> m_recvFile;
    std::uint32_t m_size = 0;
    std::uint32_t m_transferred = 0;
    bool m_lastBlockSent = false;
};

} // namespace signlink
