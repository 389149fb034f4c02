/*
 * TCommForm owns the serial and TCP transports and the transfer engine. run configures the engine
 * from the current settings and picks TCP or serial by commKind on each call. It then runs the
 * operation with the window shown. While the modem holds the serial line, the held-line queue's
 * claim and release let handed-over bytes and this window's operations take turns. A reopener
 * keeps that port open meanwhile. TransEnv hooks can replace how links are made and how their
 * speed is set.
 */
#include "trans/tcommform.h"

#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "trans/tlogform.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace {

// The port is only configured here, not opened.
std::unique_ptr<signlink::Transport> realSerial(const QString& portName, int baud) {
    auto port = std::make_unique<signlink::SerialTransport>();
    port->setPortName(portName);
    port->setBaudRate(baud);
    return port;
}

} // namespace

TCommForm::TCommForm(TransEnv& env, settings::TransSettings& current, TDateForm& dateForm,
                     TLogForm& logForm, QWidget* parent)
    : ui::TransferWindow(*env.prompter, dateForm, env.waitUntil, parent), m_env(env),
      m_set(current), m_logForm(logForm), m_engine(*env.clock, *this),
      m_receiveFolder(env.workFolder), m_heldQueue(*env.clock) {
    // Modal to the main window only, so the play log window keeps its "Close" button.
    setWindowModality(Qt::WindowModal);
    connect(&m_logForm, &TLogForm::closedByOperator, this, [this] {
        if (m_engine.isRunning())
            m_engine.closePlayLog();
    });
}

TCommForm::~TCommForm() {
    // The reopener refers to m_serial, so it is dropped before the port closes.
    m_reopener.reset();
    if (m_serial)
        m_serial->close();
    if (m_tcp)
        m_tcp->close();
}

void TCommForm::setSerialRate(signlink::Transport& port, int baud) {
    // Without the hook the link is cast to SerialTransport unchecked, so it must be one.
    if (m_env.setSerialRate)
        m_env.setSerialRate(port, baud);
    else
        static_cast<signlink::SerialTransport&>(port).setBaudRate(baud);
}

std::unique_ptr<signlink::Transport> TCommForm::makeSerialLink(const QString& portName, int baud) {
    if (m_env.makeSerial)
        return m_env.makeSerial(portName, baud);
    return realSerial(portName, baud);
}

std::unique_ptr<signlink::Transport> TCommForm::makeTcpLink(const QString& host, int port) {
    if (m_env.makeTcp)
        return m_env.makeTcp(host, port);
    return signlink::tcpLinkTo(host, quint16(port));
}

void TCommForm::configurePort(const QString& portName, int baudRate) {
    // Nothing changes when the same name and speed are already open. A closed or absent port is
    // rebuilt.
    if (m_serial && m_serial->isOpen() && portName == m_portName && baudRate == m_portBaud)
        return;
    // The held modem line keeps its port; the new settings reach it after Hang Up.
    if (m_modemOnLine)
        return;
    if (m_serial)
        m_serial->close();
    m_portName = portName;
    m_portBaud = baudRate;
    m_serial = makeSerialLink(portName, baudRate);
}

signlink::Transport* TCommForm::serialLink() {
    // Made lazily from the last configured name and speed; the speed is 9600 until configurePort.
    if (!m_serial)
        m_serial = makeSerialLink(m_portName, m_portBaud);
    return m_serial.get();
}

QString TCommForm::probePort() {
    signlink::Transport* port = serialLink();
    // An empty string means the port opened; the port is closed again at once.
    if (!port->open())
        return port->errorString();
    port->close();
    return QString();
}

void TCommForm::setModemOnLine(bool on) {
    m_modemOnLine = on;
    // The queue gets the serial port only while the line is held. The reopener is rebuilt on each
    // call, and only when a port exists.
    m_heldQueue.setLine(on ? m_serial.get() : nullptr);
    m_reopener.reset();
    if (on && m_serial)
        m_reopener = std::make_unique<signlink::LineReopener>(*m_env.clock, *m_serial);
}

QByteArray TCommForm::handOverToHeldLine(const QByteArray& bytes) {
    return m_heldQueue.handOver(bytes);
}

void TCommForm::waitForHeldLine() {
    if (!m_heldQueue.draining())
        return;
    // The score editor's bytes handed over before this operation go out first.
    lbCommWork->setText(QStringLiteral("Sending the Score Editor's data"));
    show();
    // Without a TransEnv wait, a 10 ms timer polls the queue inside a local event loop. It quits
    // the loop once draining ends.
    if (m_env.waitUntil) {
        m_env.waitUntil([this] { return !m_heldQueue.draining(); });
    } else {
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!m_heldQueue.draining())
                loop.quit();
        });
        poll.start(10);
        loop.exec();
    }
    hide();
}

void TCommForm::dropHeldLine() {
    // Claiming first makes newly handed-over bytes wait while the pending ones drain. Release
    // comes only after the line is no longer held.
    m_heldQueue.claim();
    waitForHeldLine();
    setModemOnLine(false);
    m_heldQueue.release();
}

void TCommForm::closePort() {
    m_reopener.reset();
    if (m_serial)
        m_serial->close();
}

int TCommForm::run(CommOp op, const QString& text, const QString& remoteName,
                   std::optional<std::uint8_t> dimLevel) {
    // A run while the engine is busy does nothing and returns Result::None.
    if (m_engine.isRunning())
        return int(signlink::Result::None);

    signlink::EngineSettings es;
    es.variant = signlink::Variant::Communication;
    es.signId = m_set.signId;
    es.debugDirMode = m_set.dirMode == 1;
    es.baudRate = std::uint32_t(m_set.baudRate);
    es.dateFormat = m_set.dateFormat;
    es.timeFormat = m_set.timeFormat;
    const bool tcp = m_set.commKind == 1;
    // Only a serial link can be held by the modem. The wake burst is sent exactly when it is.
    es.linkHeldOpen = !tcp && m_modemOnLine;
    es.wakeBurst = es.linkHeldOpen;
    m_engine.setSettings(es);

    // The kind is read at every operation.
    signlink::Transport* link = nullptr;
    if (tcp) {
        // Each TCP operation gets a fresh link to the current address and port.
        if (m_tcp)
            m_tcp->close();
        m_tcp = makeTcpLink(m_set.ipAddress, m_set.tcpPort);
        link = m_tcp.get();
    } else {
        link = serialLink();
    }
    m_engine.attach(link);

    signlink::OperationArgs args;
    args.text = text;
    args.remoteName = remoteName;
    args.targetFolder = m_receiveFolder;
    args.dimLevel = dimLevel;

    // Never mixed with bytes handed over to the held line: those handed over before go
    // out first, those handed over meanwhile wait until the operation has ended.
    m_heldQueue.claim();
    waitForHeldLine();
    // release lets bytes handed over during the operation go out.
    const int result = runShown(m_engine, op, args);
    m_heldQueue.release();
    return result;
}

void TCommForm::openPlayLog() {
    m_logForm.open(parentWidget());
}

void TCommForm::clearPlayLog() {
    m_logForm.setLines({});
}

void TCommForm::appendPlayLogLines(const QStringList& lines) {
    m_logForm.appendLines(lines);
}

void TCommForm::setPlayLogState(const QString& text) {
    m_logForm.setPollState(text);
}
