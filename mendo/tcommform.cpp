/*
 * Ties the maintenance window to a serial link and runs the sign's operations over it. openPort
 * builds the transport from the environment's factory, or a real port at 9600 bit/s, and routes
 * its bytes and errors here. It also keeps a reopener that retries when opening fails. received
 * gives each chunk only to modemReceiver when that is set, and otherwise to onChunk and a running
 * engine. run needs an opened port.
 */
#include "mendo/tcommform.h"

#include "common/link/linksettings.h"
#include "common/link/serialtransport.h"

TCommForm::TCommForm(MendoEnv& env, TDateForm& dateForm, QWidget* parent)
    : ui::TransferWindow(*env.prompter, dateForm, env.waitUntil, parent), m_env(env),
      m_engine(*env.clock, *this), m_receiveFolder(env.workFolder) {}

TCommForm::~TCommForm() {
    closePort();
}

QString TCommForm::openPort(const QString& portName) {
    closePort();
    // Closing first and dropping the reopener keeps the old one from touching the port being
    // replaced.
    m_reopener.reset();
    if (m_env.makeSerial) {
        m_port = m_env.makeSerial(portName);
    } else {
        auto serial = std::make_unique<signlink::SerialTransport>();
        serial->setPortName(portName);
        serial->setBaudRate(9600);
        m_port = std::move(serial);
    }
    m_engine.setTransport(m_port.get());
    m_port->setReceiveHandler([this](QByteArrayView chunk) { received(chunk); });
    m_port->setErrorHandler([this](const QString& text) {
        // Link errors outside an operation are dropped.
        if (m_engine.isRunning())
            m_engine.onLinkError(text);
    });
    m_reopener = std::make_unique<signlink::LineReopener>(*m_env.clock, *m_port);
    if (!m_port->open()) {
        m_reopener->start();
        return m_port->errorString();
    }
    return QString();
}

void TCommForm::closePort() {
    if (m_reopener)
        m_reopener->stop();
    if (m_port)
        m_port->close();
}

void TCommForm::received(QByteArrayView chunk) {
    if (modemReceiver) {
        modemReceiver(chunk);
        return;
    }
    if (onChunk)
        onChunk(chunk);
    if (m_engine.isRunning())
        m_engine.onReceived(chunk);
}

int TCommForm::run(CommOp op, std::uint8_t signId, const QString& text, const QString& remoteName) {
    // While busy or before openPort, the result is None.
    if (m_engine.isRunning() || !m_port)
        return int(signlink::Result::None);
    m_engine.setSettings(signlink::maintenanceEngineSettings(signId));
    signlink::OperationArgs args;
    args.text = text;
    args.remoteName = remoteName;
    args.targetFolder = m_receiveFolder;

    if (onActive)
        onActive(true);
    const int result = runShown(m_engine, op, args);
    if (onActive)
        onActive(false);
    return result;
}
