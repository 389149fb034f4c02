#include "trans/tcommform.h"

#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/ui/prompter.h"
#include "common/ui/tdateform.h"
#include "trans/tlogform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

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
    : QDialog(parent), m_env(env), m_set(current), m_dateForm(dateForm), m_logForm(logForm),
      m_engine(*env.clock, *this), m_receiveFolder(env.programFolder) {
    setObjectName(QStringLiteral("CommForm"));
    setWindowTitle(QStringLiteral("Transmission"));
    // Modal to the main window only, so the play log window keeps its "Close" button.
    setWindowModality(Qt::WindowModal);
    lbCommWork = new QLabel;
    lbCommWork->setAlignment(Qt::AlignCenter);
    lbCommWork->setMinimumWidth(320);
    Gauge = new QProgressBar;
    Gauge->setRange(0, 100);
    btCancel = new QPushButton(QStringLiteral("Cancel"));
    connect(btCancel, &QPushButton::clicked, this, &TCommForm::btCancelClick);

    auto* panel = new QVBoxLayout;
    panel->addWidget(lbCommWork);
    panel->addWidget(Gauge);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 18, 12, 12);
    layout->addLayout(panel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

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
        m_tcp = m_env.makeTcp ? m_env.makeTcp(m_set.ipAddress, m_set.tcpPort)
                              : realTcp(m_set.ipAddress, m_set.tcpPort);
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

    m_done = false;
    m_result = signlink::Result::None;
    lbCommWork->clear();
    Gauge->setValue(0);
    btCancel->setEnabled(true);
    if (!m_engine.start(op, args))
        return int(signlink::Result::None);
    if (!m_done) {
        if (m_env.waitUntil) {
            show();
            m_env.waitUntil([this] { return m_done; });
            hide();
        } else {
            m_modal = true;
            exec();
            m_modal = false;
        }
    }
    return int(m_result);
}

void TCommForm::btCancelClick() {
    btCancel->setEnabled(false);
    m_engine.cancel();
}

void TCommForm::reject() {
    // Escape or the title bar's close act as "Cancel"; the window closes when the engine ends.
    if (m_engine.isRunning())
        btCancelClick();
    else
        QDialog::reject();
}

void TCommForm::showStatus(const QString& text) {
    lbCommWork->setText(text);
}

void TCommForm::setGauge(int percent) {
    Gauge->setValue(std::clamp(percent, 0, 100));
}

void TCommForm::setCancelEnabled(bool enabled) {
    btCancel->setEnabled(enabled);
}

void TCommForm::showMessage(const QString& text, const QString& caption) {
    m_env.prompter->message(this, caption, text, ui::Icon::Warning, ui::Button::Ok, ui::Button::Ok);
}

bool TCommForm::askQuestion(const QString& text, const QString& caption) {
    return m_env.prompter->message(this, caption, text, ui::Icon::Warning,
                                   ui::Button::Ok | ui::Button::Cancel,
                                   ui::Button::Ok) == ui::Button::Ok;
}

std::optional<signlink::DateTimeEntry> TCommForm::askDateTime(signlink::DateTimeGroup group) {
    m_dateForm.prepare(group == signlink::DateTimeGroup::Date ? TDateForm::Part::Date
                                                              : TDateForm::Part::Time);
    return m_dateForm.finish(m_env.prompter->exec(m_dateForm));
}

void TCommForm::openPlayLog() {
    m_logForm.open();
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

void TCommForm::finished(signlink::Result result) {
    m_result = result;
    m_done = true;
    if (m_modal)
        QDialog::done(QDialog::Accepted);
}
