#pragma once
// "Dialing....": dials the sign's modem over the maintenance port, which stays open, and
// holds the line until Hang Up. The number is not stored.
#include "common/ui/dialwindow.h"
#include "mendo/mendoenv.h"

class TCommForm;

class TModemForm : public ui::DialWindow {
    Q_OBJECT
public:
    TModemForm(MendoEnv& env, TCommForm& comm, QWidget* parent = nullptr);
    ~TModemForm() override;

    // Shows this window modally (the modem is initialised on the way) and returns true
    // when the line is up.
    bool dial();
    // "Hang Up": drops the line; returns when the modem has been told.
    void hangUp();

private:
    MendoEnv& m_env;
    TCommForm& m_comm;
};
