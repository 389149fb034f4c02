#pragma once
// "Dialing .......": dials the sign's modem over the transfer window's serial port and
// holds the line until Hang Up.
#include "common/settings/transini.h"
#include "common/ui/dialwindow.h"
#include "trans/transenv.h"

class QLineEdit;
class TCommForm;

class TModemForm : public ui::DialWindow {
    Q_OBJECT
public:
    TModemForm(TransEnv& env, settings::TransSettings& current, TCommForm& comm,
               QWidget* parent = nullptr);
    ~TModemForm() override;

    // "Dial" in the main window: initialises the modem, shows this window modally and
    // returns true when the line is up. The number tried last is stored in TRANS.INI.
    bool dial(settings::TransIni& ini);
    // "Hang Up": drops the held line.
    void hangUp();

    QLineEdit* editPhone; // the number field

private:
    signlink::ModemLine& makeLine();

    TransEnv& m_env;
    settings::TransSettings& m_set;
    TCommForm& m_comm;
};
