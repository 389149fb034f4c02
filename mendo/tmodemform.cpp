/*
 * Dials and hangs up the sign's modem on the port that the transmission window owns; this window
 * never opens or closes that port. The DialWindow base provides lineOn, execDial and hangUpLine,
 * and dial points the transmission window's received data at the modem line for as long as
 * dialling lasts.
 */
#include "mendo/tmodemform.h"

#include "mendo/tcommform.h"

TModemForm::TModemForm(MendoEnv& env, TCommForm& comm, QWidget* parent)
    : ui::DialWindow(QStringLiteral("Dialing...."), QStringLiteral("Phone Number:"), *env.prompter,
                     env.waitUntil, parent),
      m_env(env), m_comm(comm) {}

TModemForm::~TModemForm() {
    // The receiver refers to a modem line of this window, so it is cleared before the window goes.
    m_comm.modemReceiver = nullptr;
}

bool TModemForm::dial() {
    // With no port there is nothing to dial; false keeps the Dial and Hang Up buttons as they
    // were.
    if (!m_comm.port())
        return false;
    signlink::ModemLine& line =
        lineOn(*m_env.clock, *m_comm.port(), signlink::Variant::Maintenance);
    // While this window is open the port's data are modem responses.
    m_comm.modemReceiver = [&line](QByteArrayView chunk) {
        line.onReceived(chunk);
    };
    line.activate();
    const bool up = execDial();
    m_comm.modemReceiver = nullptr;
    return up;
}

void TModemForm::hangUp() {
    if (!m_comm.port())
        return;
    // The line object is looked up again on the same port before hanging up.
    lineOn(*m_env.clock, *m_comm.port(), signlink::Variant::Maintenance);
    hangUpLine();
}
