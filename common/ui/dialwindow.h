#pragma once
// The dialling window of both consoles: the number, "Dial", "Break", "Cancel" and a status
// bar with the modem's messages and the countdown, around a signlink::ModemLine on the
// transfer window's serial port.
#include <QDialog>

#include "common/link/modem.h"
#include "common/ui/transferwindow.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class Prompter;

class DialWindow : public QDialog, public signlink::ModemHost {
    Q_OBJECT
public:
    DialWindow(const QString& caption, const QString& numberLabel, Prompter& prompter,
               TransferWindow::WaitUntil waitUntil, QWidget* parent = nullptr);
    ~DialWindow() override;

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
    // The modem line on port, made again when the port is another one.
    signlink::ModemLine& lineOn(platform::Clock& clock, signlink::Transport& port,
                                signlink::Variant variant);
    // Waits until done() holds (the injected wait, else an event loop).
    void waitFor(const std::function<bool()>& done);
    // Shows this window modally with the number selected; afterwards leaves modem mode and
    // returns whether the line is up.
    bool execDial();
    // "Hang Up" on the current line; returns when the modem has been told.
    void hangUpLine();
    Prompter& prompter() { return m_prompter; }

private:
    Prompter& m_prompter;
    TransferWindow::WaitUntil m_waitUntil;
    std::unique_ptr<signlink::ModemLine> m_line;
    signlink::Transport* m_port = nullptr;
};

} // namespace ui
