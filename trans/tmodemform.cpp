/*
 * Dials and hangs up the sign's modem over the transfer window's serial port. makeLine prepares
 * the modem line with the operator's modem settings. dial initialises that line, passes it the
 * port's incoming data and runs the dial window, then saves the number and tells the transfer
 * window whether the line is up. hangUp prepares the line again and drops it.
 */
#include "trans/tmodemform.h"

#include "common/ui/prompter.h"
#include "trans/tcommform.h"

#include <QLineEdit>

TModemForm::TModemForm(TransEnv& env, settings::TransSettings& current, TCommForm& comm,
                       QWidget* parent)
    : ui::DialWindow(QStringLiteral("Dialing ......."), QStringLiteral("Phone Number :"),
                     *env.prompter, env.waitUntil, parent),
      editPhone(editPhoneNumber), m_env(env), m_set(current), m_comm(comm) {}

TModemForm::~TModemForm() = default;

signlink::ModemLine& TModemForm::makeLine() {
    signlink::ModemLine& line =
        lineOn(*m_env.clock, *m_comm.serialLink(), signlink::Variant::Communication);
    signlink::ModemSettings ms;
    ms.speakerVolume = m_set.modemVolume;
    ms.speakerControl = m_set.modemSpeakerControl;
    ms.connectTime = m_set.modemConnectTime;
    ms.checkDialTone = m_set.checkDialTone;
    line.setSettings(ms);
    return line;
}

bool TModemForm::dial(settings::TransIni& ini) {
    signlink::ModemLine& line = makeLine();
    bool initialised = false;
    // initialise reports that it has finished through the callback. A false return means the port
    // could not be used, so the serial link's own error text is shown.
    if (!line.initialise([&initialised] { initialised = true; })) {
        m_env.prompter->warning(parentWidget(), QStringLiteral("Error"),
                                m_comm.serialLink()->errorString());
        return false;
    }
    // Blocks until the callback above has run.
    waitFor([&initialised] { return initialised; });

    // While this window is open the port's data are modem responses.
    line.activate();
    m_comm.serialLink()->setReceiveHandler(
        [&line](QByteArrayView chunk) { line.onReceived(chunk); });
    editPhone->setText(m_set.phoneNumber);
    const bool up = execDial();

    // When no number was dialled, the stored number is kept and written back unchanged.
    if (!line.lastDialledNumber().isEmpty())
        m_set.phoneNumber = line.lastDialledNumber();
    ini.file().writeString(QStringLiteral("Modem"), QStringLiteral("Phone Number"),
                           m_set.phoneNumber);
    m_comm.setModemOnLine(up);
    return up;
}

void TModemForm::hangUp() {
    // The line is set up again with the current settings before the transfer window lets go of the
    // held line.
    makeLine();
    m_comm.dropHeldLine();
    hangUpLine();
}
