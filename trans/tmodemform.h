#pragma once
// "Dialing .......": dials the sign's modem over the transfer window's serial port and
// holds the line until Hang Up.
#include <QDialog>

#include "common/settings/transini.h"
#include "trans/transenv.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TCommForm;

class TModemForm : public QDialog {
    Q_OBJECT
public:
    TModemForm(TransEnv& env, settings::TransSettings& current, TCommForm& comm,
               QWidget* parent = nullptr);
    ~TModemForm() override;

    // Initialises the modem, shows the dialling window and returns true when the line is up.
    bool dial();
    // Hangs up the held line.
    void hangUp();
    bool onLine() const { return m_onLine; }

    QLineEdit* editPhone;
    QPushButton* btDial;
    QPushButton* btBreak;
    QPushButton* btCancel;
    QLabel* m_panelStatus;
    QLabel* m_panelMessage;
    QLabel* m_panelCount;

private:
    TransEnv& m_env;
    settings::TransSettings& m_set;
    TCommForm& m_comm;
    bool m_onLine = false;
};
