/*
 * Runs one operation at a time against the sign over a Transport. start() resets the run and then
 * connects, wakes a held line or starts at once. beginRun() starts the idle timer and issues the
 * operation's first packet. onReceived() decodes replies through the Receiver, and dispatch()
 * advances the send or receive exchange. finish() reports the result, may write a closing packet,
 * and ends through closeLink() and endOperation(). Every delay goes through schedule(), which
 * drops a callback when m_epoch has changed since it was queued, so each start, finish and end
 * voids whatever was still pending.
 */
#include "common/link/transferengine.h"

#include "common/platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace signlink {

namespace {

// Delay between asking for a packet and writing it; sendPacket, resend and the closing packet in
// finish all use it.
constexpr int kSendPauseMs = 30;
// Period of the communication tick. With the limits in commTick, 10 silent ticks give a 5 s
// time-out, and 20 in Maintenance give 10 s.
constexpr int kTickMs = 500;
// Play-log poll period, started when the sign says its log is unchanged.
constexpr int kLogPollMs = 5000;
constexpr int kWakeBurstPauseMs = 50;
constexpr int kEndPacketPauseMs = 500;
// Last delay before closeLink on every ending path that reaches the sign.
constexpr int kCloseTimerMs = 100;
// Written once on a held-open line when wakeBurst is set, 50 ms before the operation begins.
const QByteArray kWakeBurst = QByteArrayLiteral("@@@@@@@@@@");
const QByteArray kListingPattern = QByteArrayLiteral("         *.*");

QString fieldText(const QString& name) {
    return QString::fromLatin1(nameField(name));
}

// Reads little-endian: the byte at at+3 is most significant. Bytes 01 02 00 00 give 0x0201, which
// is 513.
std::uint32_t readU32(QByteArrayView bytes, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes[at + i]);
    return v;
}

} // namespace

// A Status report stays for ms before the follow-up runs, a MessageBox waits for the operator, and
// an empty report shows nothing. Maintenance changes some texts and lengthens the user-break
// status to 2000 ms.
ResultReport resultReport(Result result, Variant variant) {
    const bool maint = variant == Variant::Maintenance;
    using K = ResultReport;
    switch (result) {
    case Result::TransOk:
        return {K::Status, QStringLiteral(" Trans OK "), 500};
    case Result::ReceiveOk:
        return {K::Status, QStringLiteral(" Receive OK "), 500};
    case Result::None:
    case Result::ConnectFail:
        return {};
    case Result::LinkLost:
        // The engine shows the transport's own words (which name the port) instead.
        return {K::MessageBox, QStringLiteral("The line to the sign was lost.")};
    case Result::TimeOut:
        return {K::MessageBox, maint ? QStringLiteral(" Timer Out Error!!! ")
                                     : QStringLiteral("Time Out Error!!!")};
    case Result::CrcError:
        return {K::MessageBox,
                maint ? QStringLiteral(" CRC Error!!! ") : QStringLiteral("CRC Error!!!")};
    case Result::PacketTypeError:
        return {K::MessageBox, maint ? QStringLiteral(" Packet Type Error!!! ")
                                     : QStringLiteral("Packet Type Error!!!")};
    case Result::UserBreak:
        return {K::Status, QStringLiteral("User break!!!"), maint ? 2000 : 600};
    case Result::FileNotFound:
        return {K::MessageBox, QStringLiteral(" File Not Found!!! ")};
    case Result::SameFile:
        return {K::Status, QStringLiteral("Sign has a same file!!!"), 1000};
    case Result::DiskFull:
        return {K::MessageBox, maint ? QStringLiteral("Sign Insufficiend disk space!!! ")
                                     : QStringLiteral("Sign Insufficiend disk space!!!")};
    case Result::FileOpenError:
        return {K::MessageBox, maint ? QStringLiteral("Sign File Open Error!!! ")
                                     : QStringLiteral("Sign File Open Error!!!")};
    case Result::ResendOver:
        return {K::MessageBox, QStringLiteral("Resend over 3 times!!!")};
    }
    return {};
}

// Decides whether finish() writes a closing packet before closing. That packet is an end-answer
// after ReceiveOk and a file-end for every other true case.
bool resultSendsEndPacket(Result result) {
    switch (result) {
    case Result::TransOk:
    case Result::None:
    case Result::FileNotFound:
    case Result::SameFile:
    case Result::ConnectFail:
    case Result::LinkLost: // nothing can reach the sign any more
        return false;
    default:
        return true;
    }
}

// Upper-cases the whole path and looks for a media suffix anywhere in it. Both "logo.bmp" and
// "a.txt.old" count.
bool isMediaFile(const QString& path) {
    static const char* const kTypes[] = {".SEQ", ".SCH", ".BMP", ".FLI",
                                         ".ANX", ".TXT", ".TX2", ".GIF"};
    const QString upper = path.toUpper();
    return std::any_of(std::begin(kTypes), std::end(kTypes),
                       [&](const char* t) { return upper.contains(QLatin1String(t)); });
}

// In Normal mode the text only tells the operator to switch mode. In debug mode it is a yes/no
// question.
QString notMediaFileText(const QString& path, bool debugDirMode) {
    if (!debugDirMode)
        return QStringLiteral(
                   "The file '%1' is not a Media File !!!\nPlease send it in DEBUG Mode.")
            .arg(path);
    return QStringLiteral("The file '%1' is not a Media File !!!\nPlease note, the LED display "
                          "can not operate if this file is sent.\nAre you sure you want to "
                          "send it?")
        .arg(path);
}

// Rejects names that could reach another folder or device: separators, a drive colon, "." or any
// "..", and control characters. "LOGO.BMP" passes; "..\X" and "A:B" do not.
bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name.contains(u"..") || name.contains(u'/') ||
        name.contains(u'\\') || name.contains(u':'))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Example: "A\nxB\nxC" gives "A" and "B". The x after each feed is skipped, and "C" has no feed.
QStringList parsePlayLog(QByteArrayView text) {
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf('\n', start);
        if (lf < 0)
            break; // text after the last line feed is dropped
        lines.append(QString::fromLatin1(text.sliced(start, lf - start)));
        start = lf + 2; // the byte after each line feed is skipped
    }
    return lines;
}

TransferEngine::TransferEngine(platform::Clock& clock, TransferHost& host)
    : m_clock(clock), m_host(host) {}

TransferEngine::~TransferEngine() {
    cancelScheduled();
}

// With a null transport only the pointer is cleared, and start() then refuses to run.
void TransferEngine::attach(Transport* transport) {
    m_transport = transport;
    if (!transport)
        return;
    // The handlers may outlive the engine (the transport is destroyed later): they check.
    std::weak_ptr<bool> alive = m_alive;
    transport->setReceiveHandler([this, alive](QByteArrayView chunk) {
        if (!alive.expired())
            onReceived(chunk);
    });
    transport->setErrorHandler([this, alive](const QString& text) {
        if (!alive.expired())
            onLinkError(text);
    });
    transport->setConnectedHandler([this, alive] {
        if (!alive.expired())
            onConnected();
    });
}

// Each callback records the epoch it was queued in. It always erases its own id from m_pending,
// but runs fn only if no start, finish or end has happened since. The id is held in a shared_ptr
// so the callback sees the value callAfter returned after the lambda was built.
void TransferEngine::schedule(std::int64_t ms, std::function<void()> fn) {
    const std::uint64_t epoch = m_epoch;
    std::weak_ptr<bool> alive = m_alive;
    auto id = std::make_shared<platform::TimerId>(0);
    *id = m_clock.callAfter(ms, [this, epoch, alive, id, fn = std::move(fn)] {
        if (alive.expired())
            return;
        m_pending.erase(*id);
        if (epoch == m_epoch)
            fn();
    });
    m_pending.insert(*id);
}

// Called from the destructor, so no pending timer reaches a destroyed engine.
void TransferEngine::cancelScheduled() {
    for (platform::TimerId id : m_pending)
        m_clock.cancel(id);
    m_pending.clear();
}

// With ms of zero or less, next runs synchronously before statusThen returns. Otherwise it is tied
// to the current epoch like any scheduled step.
void TransferEngine::statusThen(const QString& text, int ms, std::function<void()> next) {
    m_host.showStatus(text);
    if (ms <= 0)
        next();
    else
        schedule(ms, std::move(next));
}

// m_lastPacket keeps the packet without preamble for resend(), which always uses the long
// preamble.
void TransferEngine::sendPacket(const QByteArray& packet, bool shortPreamble) {
    m_lastPacket = packet;
    schedule(kSendPauseMs, [this, packet, shortPreamble] {
        writeFrame(shortPreamble ? signlink::shortPreamble() : longPreamble(), packet);
    });
}

void TransferEngine::writeFrame(const QByteArray& preamble, const QByteArray& packet) {
    // One write: the sign wakes once for the whole frame, not once for its preamble.
    m_transport->write(preamble + packet);
}

// Returns false only when a run is active or no transport is attached. Every other path returns
// true and later reports through host.finished(). Settings are copied into m_run, so changes made
// during a run apply to the next one.
bool TransferEngine::start(Operation op, const OperationArgs& args) {
    if (isRunning() || !m_transport)
        return false;
    ++m_epoch;
    m_run = m_settings;
    m_args = args;
    m_op = op;
    m_result = Result::None;
    m_sendPhase = SendPhase::None;
    m_connected = m_linkError = m_cancelRequested = m_openedLink = false;
    m_lastPacket.clear();
    m_resendCount = m_idleTicks = 0;
    m_size = m_transferred = 0;
    m_lastBlockSent = false;
    m_commTimerOn = false;
    m_copying = false;
    m_receiver.reset();
    m_phase = Phase::Connecting;

    m_host.setCancelEnabled(true);
    m_host.setGauge(0);
    if (m_run.linkHeldOpen && !m_transport->isOpen()) {
        // The held line is gone (or never opened): one report, and nothing is sent.
        endUnopened(m_transport->lost() ? Result::LinkLost : Result::ConnectFail,
                    m_transport->errorString());
        return true;
    }
    if (m_run.variant == Variant::Maintenance) {
        // The maintenance program holds its port open; there is no connecting step.
        schedule(0, [this] { beginRun(); });
        return true;
    }
    m_host.showStatus(QStringLiteral("Connecting"));
    // A held-open line skips the connect loop.
    if (m_run.linkHeldOpen) {
        if (!m_run.wakeBurst) {
            schedule(0, [this] { beginRun(); });
            return true;
        }
        m_transport->write(kWakeBurst);
        schedule(kWakeBurstPauseMs, [this] { beginRun(); });
        return true;
    }
    if (!m_transport->isOpen()) {
        if (!m_transport->open()) {
            // The port cannot be opened: its own message, and the operation does not run.
            endUnopened(Result::ConnectFail, m_transport->errorString());
            return true;
        }
    }
    // Marks the link as opened by this run: endOperation then closes it, and a cancel while
    // connecting waits for the loop's next check.
    m_openedLink = true;
    schedule(0, [this] { connectCycle(1); });
    return true;
}

// Ends a run that never reached the sign. The message appears from the loop after start() has
// returned, and no end packet is sent.
void TransferEngine::endUnopened(Result result, const QString& why) {
    m_phase = Phase::Finishing;
    ++m_epoch;
    m_result = result;
    m_host.setCancelEnabled(false);
    schedule(0, [this, why] {
        if (!why.isEmpty())
            m_host.showMessage(why, kErrorCaption);
        endOperation();
    });
}

// Each cycle shows "Connecting" for 600 ms, then a blank status for 400 ms, then checks again,
// about one second per cycle up to kConnectCycles. A link error or cancel is noticed only at that
// check.
void TransferEngine::connectCycle(int cycle) {
    if (m_connected || m_transport->isOpen()) {
        beginRun();
        return;
    }
    statusThen(QStringLiteral("Connecting"), 600, [this, cycle] {
        statusThen(QString(), 400, [this, cycle] {
            if (m_connected || m_transport->isOpen()) {
                beginRun();
            } else if (m_linkError || m_cancelRequested || cycle >= kConnectCycles) {
                connectFail();
            } else {
                connectCycle(cycle + 1);
            }
        });
    });
}

// No end packet is sent because nothing connected. The failure text stays 500 ms, then the link
// closes 100 ms later.
void TransferEngine::connectFail() {
    m_phase = Phase::Finishing;
    ++m_epoch;
    m_result = Result::ConnectFail;
    m_host.setCancelEnabled(false);
    statusThen(kConnectFailText, 500, [this] { schedule(kCloseTimerMs, [this] { closeLink(); }); });
}

// Starts the exchange with a zero idle count and an empty receiver, whichever path led here.
void TransferEngine::beginRun() {
    m_phase = Phase::Exchanging;
    m_idleTicks = 0;
    m_resendCount = 0;
    m_receiver.reset();
    startCommTimer();
    runOperation(m_op);
}

// Uses a generation counter, not a timer id. stopCommTimer bumps m_timerGen, so ticks already
// queued return without acting, and a restart begins a new chain.
void TransferEngine::startCommTimer() {
    if (m_commTimerOn)
        return;
    m_commTimerOn = true;
    scheduleCommTick(++m_timerGen);
}

void TransferEngine::scheduleCommTick(std::uint64_t gen) {
    schedule(kTickMs, [this, gen] {
        if (!m_commTimerOn || gen != m_timerGen)
            return;
        commTick();
        // The chain also stops once the phase leaves Exchanging, for example when this tick called
        // finish.
        if (m_commTimerOn && gen == m_timerGen && m_phase == Phase::Exchanging)
            scheduleCommTick(gen);
    });
}

void TransferEngine::stopCommTimer() {
    m_commTimerOn = false;
    ++m_timerGen;
}

// Any received chunk zeroes m_idleTicks, so the time-out counts only consecutive silent ticks. The
// gauge is the moved share of m_size, capped at 100: 30000 of 120000 bytes gives 25. The product
// is taken in 64 bits so sizes near 4 GiB do not overflow.
void TransferEngine::commTick() {
    ++m_idleTicks;
    if (m_size != 0)
        m_host.setGauge(
            int(std::min<std::uint64_t>(100, std::uint64_t(m_transferred) * 100 / m_size)));
    const int limit = m_run.variant == Variant::Maintenance ? 20 : 10;
    if (m_idleTicks >= limit)
        finish(Result::TimeOut);
}

void TransferEngine::startLogTimer() {
    scheduleLogTick(++m_logGen);
}

// The next poll is queued before the request goes out, so polling repeats every 5 s until
// stopLogTimer or finish bumps m_logGen.
void TransferEngine::scheduleLogTick(std::uint64_t gen) {
    schedule(kLogPollMs, [this, gen] {
        if (gen != m_logGen)
            return;
        scheduleLogTick(gen);
        m_host.setPlayLogState(QStringLiteral("Get Play Log"));
        requestPlayLog();
    });
}

void TransferEngine::stopLogTimer() {
    ++m_logGen;
}

// Without an explicit folder, the work folder is created first so the path exists.
QString TransferEngine::targetFolder() const {
    if (!m_args.targetFolder.isEmpty())
        return m_args.targetFolder;
    platform::ensureWorkFolder();
    return platform::workFolder();
}

bool TransferEngine::receiving() const {
    return m_op == Operation::GetFile || m_op == Operation::Listing;
}

// This is the only name receiveHeader accepts. The requested name goes through the same fixed-size
// name field the sign sends back, so both sides compare in the same form.
QString TransferEngine::expectedName() const {
    if (m_op == Operation::Listing)
        return kListingFileName;
    return nameFromField(nameField(m_args.text));
}

// Without an explicit remote name, the local file's name in upper case is used.
QString TransferEngine::remoteName() const {
    if (!m_args.remoteName.isEmpty())
        return m_args.remoteName;
    return fileNameOfPath(m_args.text).toUpper();
}

// Operations shared by both variants come first; the rest are maintenance-only or
// communication-only. An operation in neither list finishes at once as TransOk.
void TransferEngine::runOperation(Operation op) {
    const bool maint = m_run.variant == Variant::Maintenance;
    const std::uint8_t id = m_run.signId;
    // Shows the status for ms, then queues the command. The short preamble is used only for
    // Delete.
    auto command = [this, id](const QString& text, int ms, std::uint8_t sub, QByteArray args = {},
                              bool shortPre = false) {
        statusThen(text, ms, [this, id, sub, args, shortPre] {
            sendPacket(buildCommand(id, sub, args), shortPre);
        });
    };
    switch (op) {
    case Operation::Replay:
        command(QStringLiteral("Sign Reset"), 250, SubReplay);
        return;
    case Operation::Restart:
        command(QStringLiteral("Restart Sign"), 250, SubRestart);
        return;
    case Operation::Delete:
        command(QStringLiteral("Delete sign's file %1").arg(fieldText(m_args.text)), 250, SubDelete,
                nameField(m_args.text), true);
        return;
    case Operation::Listing:
        command(QStringLiteral("Dir Sign's Files"), 0, SubListing, kListingPattern);
        return;
    case Operation::GetFile:
        command(QStringLiteral("Get %1").arg(fieldText(m_args.text)), 0, SubGet,
                nameField(m_args.text));
        return;
    case Operation::SendFile:
        startSendFile();
        return;
    case Operation::SetDate:
    case Operation::SetTime: {
        const bool date = op == Operation::SetDate;
        stopCommTimer();
        m_host.showStatus(date ? QStringLiteral(" Set Sign's Date ")
                               : QStringLiteral(" Set Sign's Time "));
        // The comm timer is off while the dialog is open, so the operator's time is not a
        // time-out. The epoch check catches a cancel or finish made meanwhile.
        const std::uint64_t epoch = m_epoch;
        const std::optional<DateTimeEntry> e =
            m_host.askDateTime(date ? DateTimeGroup::Date : DateTimeGroup::Time);
        if (epoch != m_epoch || m_phase != Phase::Exchanging)
            return; // cancelled while the dialog was open
        // A refused dialog or an invalid entry ends quietly with Result::None, which reports
        // nothing and sends no end packet.
        if (!e || (date ? !isValidDate(e->month, e->day, e->year)
                        : !isValidTime(e->hour, e->minute, e->second))) {
            finish(Result::None);
            return;
        }
        startCommTimer();
        if (date)
            sendPacket(buildCommand(id, SubSetDate, dateText(e->month, e->day, e->year)));
        else
            sendPacket(buildCommand(id, SubSetTime, timeText(e->hour, e->minute, e->second)));
        return;
    }
    default:
        break;
    }
    if (maint) {
        switch (op) {
        case Operation::Disconnect:
            command(QStringLiteral("Sign Quit VADUZID.EXE"), 250, SubQuit);
            return;
        case Operation::Restore:
            command(QStringLiteral("Restore ZOR Display System"), 250, SubRestore);
            return;
        default:
            finish(Result::TransOk);
            return;
        }
    }
    switch (op) {
    case Operation::InsertPlay:
        command(QStringLiteral("Insert Play %1").arg(fieldText(remoteName())), 250, SubInsertPlay,
                nameField(remoteName()));
        return;
    case Operation::SetFormats:
        command(QStringLiteral("Set Sign's Date and Time Format"), 0, SubSetFormats,
                formatsArgs(m_run.dateFormat, m_run.timeFormat));
        return;
    case Operation::SetDimming: {
        // A level passed in the arguments skips the dialog and leaves the timer running.
        std::optional<std::uint8_t> level = m_args.dimLevel;
        if (!level) {
            const std::uint64_t epoch = m_epoch;
            stopCommTimer(); // no time-out while the operator chooses
            level = m_host.askDimming();
            if (epoch != m_epoch || m_phase != Phase::Exchanging)
                return;
            if (!level) {
                finish(Result::None);
                return;
            }
            m_idleTicks = 0;
            startCommTimer();
        }
        // The payload is the level as one byte.
        const char byte = char(*level);
        statusThen(QStringLiteral("Set Dimming"), 250, [this, id, byte] {
            sendPacket(buildPacket(TypeSetDimming, id, QByteArrayView(&byte, 1)));
        });
        return;
    }
    case Operation::SetBaudRate:
        statusThen(QStringLiteral("Set Baud Rate"), 250, [this, id] {
            sendPacket(buildPacket(TypeSetBaudRate, id, baudRatePayload(m_run.baudRate)));
        });
        return;
    case Operation::ShowPlayLog:
        m_host.openPlayLog();
        requestPlayLog();
        return;
    case Operation::PlayLogAgain:
        requestPlayLog();
        return;
    default:
        finish(Result::TransOk);
        return;
    }
}

void TransferEngine::requestPlayLog() {
    statusThen(QStringLiteral("Get Play Log"), 0, [this] {
        sendPacket(buildCommand(m_run.signId, SubPlayLog));
        // Polling never times out: the operator ends it.
        stopCommTimer();
    });
}

// Only the Communication variant checks the media type. In Normal mode a non-media file gets a
// warning and the run ends quietly. In debug mode the operator may send it anyway.
void TransferEngine::startSendFile() {
    const QString path = m_args.text;
    if (m_run.variant == Variant::Communication && !isMediaFile(path)) {
        const std::uint64_t epoch = m_epoch;
        // The time-out counts the sign's silence, not the operator's: it waits for the answer.
        const bool timed = m_commTimerOn;
        stopCommTimer();
        bool go = false;
        if (!m_run.debugDirMode)
            m_host.showMessage(notMediaFileText(path, false), kMediaCaption);
        else
            go = m_host.askQuestion(notMediaFileText(path, true), kMediaCaption);
        if (epoch != m_epoch || m_phase != Phase::Exchanging)
            return;
        if (!go) {
            finish(Result::None);
            return;
        }
        if (timed) {
            m_idleTicks = 0;
            startCommTimer();
        }
    }
    QString local = path;
    // A path that does not exist as given is resolved through the platform's path rules.
    if (!QFileInfo::exists(local))
        local = platform::resolvePath(path);
    m_sendFile = std::make_unique<QFile>(local);
    if (!QFileInfo(local).isFile() || !m_sendFile->open(QIODevice::ReadOnly)) {
        m_sendFile.reset();
        finish(Result::FileNotFound);
        return;
    }
    const QFileInfo info(local);
    // Sizes above 0xFFFFFFFF are clamped to fit the header's 32-bit size.
    m_size = std::uint32_t(std::min<qint64>(m_sendFile->size(), 0xFFFFFFFFLL));
    m_transferred = 0;
    m_lastBlockSent = false;
    const QString name = remoteName();
    const QByteArray header = fileHeaderPayload(name, info.lastModified(), m_size);
    statusThen(QStringLiteral("Sending %1 ").arg(fieldText(name)), 250, [this, header] {
        m_sendPhase = SendPhase::Header;
        sendPacket(buildPacket(TypeFileHeader, m_run.signId, header));
    });
}

// Reads up to kBlockSize bytes from the current position. A short read marks the last block, so an
// empty file sends one empty block, and a file that is an exact multiple of kBlockSize ends with
// an empty block.
void TransferEngine::sendNextBlock() {
    QByteArray data(kBlockSize, Qt::Uninitialized);
    const qint64 n = m_sendFile ? m_sendFile->read(data.data(), kBlockSize) : -1;
    if (n < 0) {
        finish(Result::FileNotFound);
        return;
    }
    data.truncate(n);
    // Each block carries its starting offset: 0, then kBlockSize, then twice kBlockSize, and so
    // on.
    const std::uint32_t offset = m_transferred;
    m_transferred += std::uint32_t(n);
    if (n < kBlockSize)
        m_lastBlockSent = true;
    m_sendPhase = SendPhase::Blocks;
    sendPacket(buildPacket(TypeFileData, m_run.signId, dataBlockPayload(offset, data)));
}

// The whole chunk is decoded before anything acts on it, and even a partial packet resets the idle
// count. Acting stops once an item ends or restarts the run, so packets after a finish are
// dropped.
void TransferEngine::onReceived(QByteArrayView chunk) {
    if (m_phase != Phase::Exchanging)
        return;
    m_idleTicks = 0;
    struct Item {
        bool bad;
        Packet packet;
    };
    std::vector<Item> items;
    m_receiver.feed(chunk, [&](Receiver::Event e, const Packet& p) {
        if (e == Receiver::Event::Packet)
            items.push_back({false, p});
        else if (e == Receiver::Event::BadCheck)
            items.push_back({true, {}});
    });
    const std::uint64_t epoch = m_epoch;
    for (const Item& item : items) {
        if (epoch != m_epoch || m_phase != Phase::Exchanging)
            return;
        if (item.bad)
            finish(Result::CrcError);
        else
            dispatch(item.packet);
    }
}

void TransferEngine::onLinkError(const QString& text) {
    // Errors of a link being torn down after the operation are nobody's business.
    if (m_phase != Phase::Connecting && m_phase != Phase::Exchanging)
        return;
    if (m_transport && m_transport->lost()) {
        // Nothing can reach the sign now: the operation ends here, with this one report.
        m_lostText = text;
        finish(Result::LinkLost);
        return;
    }
    // Otherwise the error is shown and flagged. The connect loop gives up at its next check, while
    // an exchange runs on until its time-out.
    m_linkError = true;
    m_host.showMessage(text, kErrorCaption);
}

void TransferEngine::onConnected() {
    m_connected = true;
}

// Each packet is checked against the operation and the send phase, and anything out of turn ends
// the run with PacketTypeError. A send goes header, blocks, then end packet, each step started by
// the sign's OK answer.
void TransferEngine::dispatch(const Packet& packet) {
    const int status = packet.status();
    switch (packet.type()) {
    case TypeFileHeader:
        // Files come only in answer to a get or listing request.
        if (packet.len() < kHeaderPayloadSize || !receiving())
            finish(Result::PacketTypeError);
        else
            receiveHeader(packet);
        return;
    case TypeFileData:
        // Data without an open receive file means no header was accepted before it.
        if (packet.len() < 4 || !m_recvFile)
            finish(Result::PacketTypeError);
        else
            receiveData(packet);
        return;
    case TypeFileEnd:
        if (receiving())
            receiveEnd();
        else
            finish(Result::PacketTypeError);
        return;
    case TypeHeaderAnswer:
        if (status == StatusOk && m_sendPhase == SendPhase::Header)
            sendNextBlock();
        else if (status == StatusFileExists)
            finish(Result::SameFile);
        else if (status == StatusDiskFull)
            finish(Result::DiskFull);
        else if (status == StatusCannotOpen)
            finish(Result::FileOpenError);
        else
            finish(Result::PacketTypeError);
        return;
    case TypeDataAnswer:
        if (status == StatusOk) {
            if (m_sendPhase != SendPhase::Blocks) {
                finish(Result::PacketTypeError);
            } else if (m_lastBlockSent) {
                m_sendFile.reset();
                m_sendPhase = SendPhase::EndSent;
                const char zero = 0;
                sendPacket(buildPacket(TypeFileEnd, m_run.signId, QByteArrayView(&zero, 1)));
            } else {
                sendNextBlock();
            }
        } else if (status == StatusResend) {
            resend();
        }
        // Any other status is left to the time-out.
        return;
    case TypeEndAnswer:
        finish(status == StatusOk ? Result::TransOk : Result::PacketTypeError);
        return;
    case TypeCommandAnswer:
        answerCommand(status, packet);
        return;
    default:
        finish(Result::PacketTypeError);
        return;
    }
}

// Maintenance counts statuses 0 to 2 as success. In Communication, new play-log text refreshes the
// pane and asks again at once, while an unchanged log waits for the 5 s poll.
void TransferEngine::answerCommand(int status, const Packet& packet) {
    if (m_run.variant == Variant::Maintenance) {
        finish(status >= 0 && status <= 2 ? Result::TransOk : Result::PacketTypeError);
        return;
    }
    switch (status) {
    case StatusOk:
        finish(Result::TransOk);
        return;
    case StatusPlayLogText:
        m_host.clearPlayLog();
        // The first payload byte is skipped before the text is split into lines.
        m_host.appendPlayLogLines(parsePlayLog(packet.payload().sliced(1)));
        // The host calls above may have ended the run; no new request is made then.
        if (m_phase != Phase::Exchanging)
            return;
        stopLogTimer();
        requestPlayLog();
        return;
    case StatusPlayLogSame:
        stopLogTimer();
        startLogTimer();
        m_host.setPlayLogState(QStringLiteral("Unchanged Play Log"));
        return;
    default:
        finish(Result::PacketTypeError);
        return;
    }
}

// A new header drops any partly written file. QSaveFile without direct-write fallback leaves the
// target untouched until receiveEnd commits.
void TransferEngine::receiveHeader(const Packet& packet) {
    const QByteArrayView payload = packet.payload();
    const QString name = nameFromField(payload.first(kNameFieldSize));
    if (m_recvFile) {
        m_recvFile->cancelWriting();
        m_recvFile.reset();
    }
    // The name decides a local path: only a plain file name is accepted, and only the one
    // asked for (the listing is always DIR.TMP), so a sign cannot replace other files of the
    // program or local folder.
    if (!isPlainFileName(name) || name.compare(expectedName(), Qt::CaseInsensitive) != 0) {
        finish(Result::FileOpenError);
        return;
    }
    const QString folder = targetFolder();
    const QString target = platform::resolvePath(name, folder);
    auto file = std::make_unique<QSaveFile>(target);
    file->setDirectWriteFallback(false);
    if (QFileInfo(target).isDir() || !file->open(QIODevice::WriteOnly)) {
        finish(Result::FileOpenError);
        return;
    }
    m_recvFile = std::move(file);
    // Payload bytes 16 to 19 hold the size, little-endian, which feeds only the gauge.
    m_size = readU32(payload, 16);
    m_transferred = 0;
    sendPacket(buildAnswer(TypeHeaderAnswer, m_run.signId, StatusOk));
}

void TransferEngine::receiveData(const Packet& packet) {
    const QByteArrayView data = packet.payload().sliced(4);
    if (m_recvFile->write(data.data(), data.size()) != data.size()) {
        finish(Result::FileOpenError);
        return;
    }
    m_transferred += std::uint32_t(data.size());
    sendPacket(buildAnswer(TypeDataAnswer, m_run.signId, StatusOk));
}

void TransferEngine::receiveEnd() {
    if (m_recvFile) {
        // The fetched file replaces the old one only now, when it is complete.
        const bool ok = m_recvFile->commit();
        m_recvFile.reset();
        if (!ok) {
            finish(Result::FileOpenError);
            return;
        }
    }
    finish(Result::ReceiveOk);
}

// Writes the last packet again after 30 ms. The count is reset only in beginRun, so the third
// resend of a run is still written and then ends the run with ResendOver.
void TransferEngine::resend() {
    const QByteArray packet = m_lastPacket;
    schedule(kSendPauseMs, [this, packet] {
        writeFrame(longPreamble(), packet);
        if (++m_resendCount > 2)
            finish(Result::ResendOver);
    });
}

// While this run's own connect loop waits, a cancel only sets a flag, and the loop ends as
// ConnectFail at its next check. Otherwise the run ends as UserBreak.
void TransferEngine::cancel() {
    if (m_phase == Phase::Connecting && m_openedLink) {
        m_cancelRequested = true;
        m_host.setCancelEnabled(false);
        return;
    }
    if (m_phase == Phase::Exchanging || m_phase == Phase::Connecting)
        finish(Result::UserBreak);
}

void TransferEngine::closePlayLog() {
    if (m_phase == Phase::Exchanging || m_phase == Phase::Connecting)
        finish(Result::None);
}

// Acts at most once per run; later calls see Finishing or Idle and return. m_copying is set when a
// send's last block went out with a non-zero size, whatever the result, except a lost line.
void TransferEngine::finish(Result result) {
    if (m_phase == Phase::Finishing || m_phase == Phase::Idle)
        return;
    m_phase = Phase::Finishing;
    ++m_epoch; // whatever was pending for the exchange is void now
    m_result = result;
    m_copying = m_lastBlockSent && m_size != 0 && result != Result::LinkLost;
    m_sendFile.reset();
    if (m_recvFile) {
        m_recvFile->cancelWriting();
        m_recvFile.reset();
    }
    m_host.setCancelEnabled(false);
    stopCommTimer();
    stopLogTimer();
    m_lastPacket.clear();
    m_host.setGauge(100);

    // The closing packet is written 30 ms after the report. The link then closes 500 ms plus 100
    // ms later, or 100 ms after the report when there is no packet.
    auto afterReport = [this, result] {
        if (!resultSendsEndPacket(result)) {
            schedule(kCloseTimerMs, [this] { closeLink(); });
            return;
        }
        const char zero = 0;
        const QByteArray end =
            buildPacket(result == Result::ReceiveOk ? TypeEndAnswer : TypeFileEnd, m_run.signId,
                        QByteArrayView(&zero, 1));
        schedule(kSendPauseMs, [this, end] {
            writeFrame(longPreamble(), end);
            schedule(kEndPacketPauseMs,
                     [this] { schedule(kCloseTimerMs, [this] { closeLink(); }); });
        });
    };
    const ResultReport report = resultReport(result, m_run.variant);
    switch (report.kind) {
    case ResultReport::MessageBox: {
        // If the epoch moved while the message was shown, whatever moved it owns the rest.
        const std::uint64_t epoch = m_epoch;
        if (result == Result::LinkLost)
            m_host.showMessage(m_lostText, kErrorCaption);
        else
            m_host.showMessage(report.text, kWarningCaption);
        if (epoch == m_epoch)
            afterReport();
        break;
    }
    case ResultReport::Status:
        statusThen(report.text, report.ms, afterReport);
        break;
    case ResultReport::Nothing:
        afterReport();
        break;
    }
}

// The copying display moves the gauge to 25, 50, 75 and 100 at 250 ms steps, and the run ends at
// 1500 ms.
void TransferEngine::closeLink() {
    if (!m_copying) {
        endOperation();
        return;
    }
    // The sign is writing the file to its disk.
    m_host.showStatus(QStringLiteral("Sign is copying file"));
    m_host.setGauge(0);
    for (int step = 1; step <= 4; ++step)
        schedule(250 * step, [this, step] { m_host.setGauge(25 * step); });
    schedule(1000 + 500, [this] { endOperation(); });
}

// Closes only a link this run opened and the settings do not hold open. The phase becomes Idle
// before the host receives the stored result.
void TransferEngine::endOperation() {
    if (m_openedLink && !m_run.linkHeldOpen)
        m_transport->close();
    m_openedLink = false;
    m_sendFile.reset();
    m_phase = Phase::Idle;
    ++m_epoch;
    m_host.finished(m_result);
}

} // namespace signlink
