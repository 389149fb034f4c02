#include "mendo/tmodemform.h"

#include "common/ui/prompter.h"
#include "mendo/tcommform.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TModemForm::TModemForm(MendoEnv& env, TCommForm& comm, QWidget* parent)
    : QDialog(parent), m_env(env), m_comm(comm) {
    setObjectName(QStringLiteral("ModemForm"));
    setWindowTitle(QStringLiteral("Dialing...."));
    editPhoneNumber = new QLineEdit;
    editPhoneNumber->setMinimumWidth(260);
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
    row->addWidget(new QLabel(QStringLiteral("Phone Number:")));
    row->addWidget(editPhoneNumber, 1);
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

    const auto dialNumber = [this] {
        if (m_line)
            m_line->dial(editPhoneNumber->text());
    };
    connect(editPhoneNumber, &QLineEdit::returnPressed, this, dialNumber);
    connect(btDial, &QPushButton::clicked, this, dialNumber);
    connect(btBreak, &QPushButton::clicked, this, [this] {
        if (m_line)
            m_line->breakCall();
    });
    connect(btCancel, &QPushButton::clicked, this, [this] {
        if (m_line)
            m_line->cancelDial();
    });
}

TModemForm::~TModemForm() {
    m_comm.modemReceiver = nullptr;
}

void TModemForm::makeLine() {
    signlink::Transport* port = m_comm.port();
    if (!m_line || port != m_port) {
        m_line = std::make_unique<signlink::ModemLine>(*m_env.clock, *port, *this,
                                                       signlink::Variant::Maintenance);
        m_port = port;
    }
}

bool TModemForm::dial() {
    if (!m_comm.port())
        return false;
    makeLine();
    // While this window is open the port's data are modem responses.
    m_comm.modemReceiver = [this](QByteArrayView chunk) {
        m_line->onReceived(chunk);
    };
    m_line->activate();
    editPhoneNumber->selectAll();
    editPhoneNumber->setFocus();
    m_env.prompter->exec(*this);
    const bool up = m_line->modemMode() ? m_line->closeDialog() : m_line->onLine();
    m_comm.modemReceiver = nullptr;
    m_panelMessage->clear();
    m_panelCount->clear();
    return up;
}

void TModemForm::hangUp() {
    if (!m_comm.port())
        return;
    makeLine();
    bool done = false;
    m_line->hangUp([&done] { done = true; });
    if (done)
        return;
    if (m_env.waitUntil) {
        m_env.waitUntil([&done] { return done; });
        return;
    }
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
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
