#pragma once
// "Dialing .......": dials the sign's modem over the transfer window's serial port and
// holds the line until Hang Up.
#include <QDialog>

#include "common/link/modem.h"
#include "common/settings/transini.h"
#include "trans/transenv.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TCommForm;

class TModemForm : public QDialog, public signlink::ModemHost {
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
    bool onLine() const;
    signlink::ModemLine* line() const { return m_line.get(); }

    QLineEdit* editPhone;
    QPushButton* btDial;
    QPushButton* btBreak;
    QPushButton* btCancel;
    QLabel* m_panelStatus;
    QLabel* m_panelMessage;
    QLabel* m_panelCount;

    // ModemHost.
    void showPanel(int panel, const QString& text) override;
    void showMessage(const QString& text, const QString& caption) override;
    void closeDialog(bool onLine) override;

protected:
    void reject() override;

private:
    void btDialClick();
    void waitUntil(const std::function<bool()>& done);
    void makeLine();

    TransEnv& m_env;
    settings::TransSettings& m_set;
    TCommForm& m_comm;
    std::unique_ptr<signlink::ModemLine> m_line;
    signlink::Transport* m_port = nullptr;
};
