#include "trans/tcommform.h"

#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "trans/tlogform.h"

#include <QPointer>

namespace {

std::unique_ptr<signlink::Transport> realSerial(const QString& portName, int baud) {
    auto port = std::make_unique<signlink::SerialTransport>();
    port->setPortName(portName);
    port->setBaudRate(baud);
    return port;
}

std::unique_ptr<signlink::Transport> realTcp(const QString& host, int port) {
    auto socket = std::make_unique<signlink::TcpTransport>();
    socket->setAddress(host, quint16(port));
    return socket;
}

} // namespace

TCommForm::TCommForm(TransEnv& env, settings::TransSettings& current, TDateForm& dateForm,
                     TLogForm& logForm, QWidget* parent)
    : ui::TransferWindow(*env.prompter, dateForm, env.waitUntil, parent), m_env(env),
      m_set(current), m_logForm(logForm), m_engine(*env.clock, *this),
      m_receiveFolder(env.workFolder) {
    // Modal to the main window only, so the play log window keeps its "Close" button.
    setWindowModality(Qt::WindowModal);
    connect(&m_logForm, &TLogForm::closedByOperator, this, [this] {
        if (m_engine.isRunning())
            m_engine.closePlayLog();
    });
}

TCommForm::~TCommForm() {
    if (m_serial)
        m_serial->close();
    if (m_tcp)
        m_tcp->close();
}

void TCommForm::setSerialRate(signlink::Transport& port, int baud) {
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
    return realTcp(host, port);
}

void TCommForm::configurePort(const QString& portName, int baudRate) {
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
    if (!m_serial)
        m_serial = makeSerialLink(m_portName, m_portBaud);
    return m_serial.get();
}

QString TCommForm::probePort() {
    signlink::Transport* port = serialLink();
    if (!port->open())
        return port->errorString();
    port->close();
    return QString();
}

bool TCommForm::paceToHeldLine(const QByteArray& bytes) {
    if (!m_modemOnLine || !m_serial || !m_serial->isOpen())
        return false;
    m_paced += bytes;
    if (!m_pacing) {
        m_pacing = true;
        paceNext();
    }
    return true;
}

void TCommForm::paceNext() {
    if (m_paced.isEmpty() || !m_serial || !m_serial->isOpen()) {
        m_paced.clear();
        m_pacing = false;
        return;
    }
    m_serial->write(m_paced.left(1));
    m_paced.remove(0, 1);
    QPointer<TCommForm> self(this);
    m_env.clock->callAfter(1, [self] {
        if (self)
            self->paceNext();
    });
}

void TCommForm::closePort() {
    if (m_serial)
        m_serial->close();
}

int TCommForm::run(CommOp op, const QString& text, const QString& remoteName,
                   std::optional<std::uint8_t> dimLevel) {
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
    es.linkHeldOpen = !tcp && m_modemOnLine;
    es.wakeBurst = es.linkHeldOpen;
    m_engine.setSettings(es);

    // The kind is read at every operation.
    signlink::Transport* link = nullptr;
    if (tcp) {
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

    return runShown(m_engine, op, args);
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
