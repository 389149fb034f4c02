#include "mendo/tcommform.h"

#include "common/link/linksettings.h"
#include "common/link/serialtransport.h"
#include "common/ui/prompter.h"
#include "common/ui/tdateform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TCommForm::TCommForm(MendoEnv& env, TDateForm& dateForm, QWidget* parent)
    : QDialog(parent), m_env(env), m_dateForm(dateForm), m_engine(*env.clock, *this),
      m_receiveFolder(env.workFolder) {
    setObjectName(QStringLiteral("CommForm"));
    setWindowTitle(QStringLiteral("Transmission"));
    lbCommWork = new QLabel;
    lbCommWork->setAlignment(Qt::AlignCenter);
    lbCommWork->setMinimumWidth(320);
    Gauge = new QProgressBar;
    Gauge->setRange(0, 100);
    btCancel = new QPushButton(QStringLiteral("Cancel"));
    connect(btCancel, &QPushButton::clicked, this, [this] {
        btCancel->setEnabled(false);
        m_engine.cancel();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 18, 12, 12);
    layout->addWidget(lbCommWork);
    layout->addWidget(Gauge);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TCommForm::~TCommForm() {
    closePort();
}

QString TCommForm::openPort(const QString& portName) {
    closePort();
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
        if (m_engine.isRunning())
            m_engine.onLinkError(text);
    });
    if (!m_port->open())
        return m_port->errorString();
    return QString();
}

void TCommForm::closePort() {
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
    if (m_engine.isRunning() || !m_port)
        return int(signlink::Result::None);
    m_engine.setSettings(signlink::maintenanceEngineSettings(signId));
    signlink::OperationArgs args;
    args.text = text;
    args.remoteName = remoteName;
    args.targetFolder = m_receiveFolder;

    if (onActive)
        onActive(true);
    m_done = false;
    m_result = signlink::Result::None;
    lbCommWork->clear();
    Gauge->setValue(0);
    btCancel->setEnabled(true);
    if (m_engine.start(op, args) && !m_done) {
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
    if (onActive)
        onActive(false);
    return int(m_result);
}

void TCommForm::reject() {
    // Escape or the title bar's close act as "Cancel"; the window closes when the engine ends.
    if (m_engine.isRunning()) {
        btCancel->setEnabled(false);
        m_engine.cancel();
    } else {
        QDialog::reject();
    }
}

void TCommForm::showStatus(const QString& text) {
    lbCommWork->setText(text);
    lbCommWork->repaint();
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

void TCommForm::finished(signlink::Result result) {
    m_result = result;
    m_done = true;
    if (m_modal)
        QDialog::done(QDialog::Accepted);
}
