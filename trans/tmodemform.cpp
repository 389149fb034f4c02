#include "trans/tmodemform.h"

#include "common/ui/prompter.h"
#include "trans/tcommform.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TModemForm::TModemForm(TransEnv& env, settings::TransSettings& current, TCommForm& comm,
                       QWidget* parent)
    : QDialog(parent), m_env(env), m_set(current), m_comm(comm) {
    setObjectName(QStringLiteral("ModemForm"));
    setWindowTitle(QStringLiteral("Dialing ......."));
    editPhone = new QLineEdit;
    btDial = new QPushButton(QStringLiteral("Dial"));
    btBreak = new QPushButton(QStringLiteral("Break"));
    btCancel = new QPushButton(QStringLiteral("Cancel"));
    // Enter in the number field dials; the buttons do not take Enter for themselves.
    for (QPushButton* b : {btDial, btBreak, btCancel})
        b->setAutoDefault(false);
    auto* status = new QStatusBar;
    status->setSizeGripEnabled(false);
    m_panelStatus = new QLabel(QStringLiteral("Status"));
    m_panelStatus->setFixedWidth(50);
    m_panelMessage = new QLabel;
    m_panelCount = new QLabel;
    m_panelCount->setFixedWidth(50);
    m_panelCount->setAlignment(Qt::AlignCenter);
    status->addWidget(m_panelStatus);
    status->addWidget(m_panelMessage, 1);
    status->addWidget(m_panelCount);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Phone Number :")));
    row->addWidget(editPhone, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btDial);
    buttons->addWidget(btBreak);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->addWidget(status);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    editPhone->setMinimumWidth(260);

    connect(editPhone, &QLineEdit::returnPressed, this, &TModemForm::btDialClick);
    connect(btDial, &QPushButton::clicked, this, &TModemForm::btDialClick);
    connect(btBreak, &QPushButton::clicked, this, [this] {
        if (m_line)
            m_line->breakCall();
    });
    connect(btCancel, &QPushButton::clicked, this, [this] {
        if (m_line)
            m_line->cancelDial();
    });
}

TModemForm::~TModemForm() = default;

bool TModemForm::onLine() const {
    return m_line && m_line->onLine();
}

void TModemForm::makeLine() {
    signlink::Transport* port = m_comm.serialLink();
    if (!m_line || port != m_port) {
        m_line = std::make_unique<signlink::ModemLine>(*m_env.clock, *port, *this);
        m_port = port;
    }
    signlink::ModemSettings ms;
    ms.speakerVolume = m_set.modemVolume;
    ms.speakerControl = m_set.modemSpeakerControl;
    ms.connectTime = m_set.modemConnectTime;
    ms.checkDialTone = m_set.checkDialTone;
    m_line->setSettings(ms);
}

void TModemForm::waitUntil(const std::function<bool()>& done) {
    if (done())
        return;
    if (m_env.waitUntil) {
        m_env.waitUntil(done);
        return;
    }
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
}

bool TModemForm::dial(settings::TransIni& ini) {
    makeLine();
    bool initialised = false;
    if (!m_line->initialise([&initialised] { initialised = true; })) {
        m_env.prompter->warning(parentWidget(), QStringLiteral("Error"), m_port->errorString());
        return false;
    }
    waitUntil([&initialised] { return initialised; });

    // While this window is open the port's data are modem responses.
    m_line->activate();
    m_port->setReceiveHandler([this](QByteArrayView chunk) { m_line->onReceived(chunk); });
    editPhone->setText(m_set.phoneNumber);
    editPhone->selectAll();
    editPhone->setFocus();
    m_env.prompter->exec(*this);
    const bool up = m_line->modemMode() ? m_line->closeDialog() : m_line->onLine();
    m_panelMessage->clear();
    m_panelCount->clear();

    if (!m_line->lastDialledNumber().isEmpty())
        m_set.phoneNumber = m_line->lastDialledNumber();
    ini.file().writeString(QStringLiteral("Modem"), QStringLiteral("Phone Number"),
                           m_set.phoneNumber);
    m_comm.setModemOnLine(up);
    return up;
}

void TModemForm::hangUp() {
    makeLine();
    bool done = false;
    m_line->hangUp([&done] { done = true; });
    waitUntil([&done] { return done; });
    m_comm.setModemOnLine(false);
}

void TModemForm::btDialClick() {
    if (m_line)
        m_line->dial(editPhone->text());
}

void TModemForm::showPanel(int panel, const QString& text) {
    if (panel == 1)
        m_panelMessage->setText(text);
    else if (panel == 2)
        m_panelCount->setText(text);
}

void TModemForm::showMessage(const QString& text, const QString& caption) {
    m_env.prompter->warning(this, caption, text);
}

void TModemForm::closeDialog(bool onLine) {
    if (m_line && m_line->modemMode())
        m_line->closeDialog();
    done(onLine ? QDialog::Accepted : QDialog::Rejected);
}

void TModemForm::reject() {
    // The title bar's close acts as "Cancel".
    if (m_line && m_line->modemMode())
        m_line->cancelDial();
    else
        QDialog::reject();
}
