#include "trans/tmodemform.h"

#include "trans/tcommform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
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
    resize(420, 130);
}

TModemForm::~TModemForm() = default;

bool TModemForm::dial() {
    return false;
}

void TModemForm::hangUp() {
    m_onLine = false;
}
