#pragma once
// "Dialing....": dials the sign's modem over the maintenance port, which stays open, and
// holds the line until Hang Up. The number is not stored.
#include <QDialog>

#include "common/link/modem.h"
#include "mendo/mendoenv.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TCommForm;

class TModemForm : public QDialog, public signlink::ModemHost {
    Q_OBJECT
public:
    TModemForm(MendoEnv& env, TCommForm& comm, QWidget* parent = nullptr);
    ~TModemForm() override;

    // Shows this window modally (the modem is initialised on the way) and returns true
    // when the line is up.
    bool dial();
    // "Hang Up": drops the line; returns when the modem has been told.
    void hangUp();
    bool onLine() const { return m_line && m_line->onLine(); }
    signlink::ModemLine* line() const { return m_line.get(); }

    QLineEdit* editPhoneNumber;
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
    void makeLine();

    MendoEnv& m_env;
    TCommForm& m_comm;
    std::unique_ptr<signlink::ModemLine> m_line;
    signlink::Transport* m_port = nullptr;
};
