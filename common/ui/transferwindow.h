#pragma once
// "Transmission": the modal window around one operation of the transfer engine, shared by
// both consoles. It shows the engine's work label and gauge, offers "Cancel", answers the
// engine's message boxes, questions and date/time entry through the prompter, and closes
// itself when the operation has finished.
#include <QDialog>

#include "common/link/transferengine.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TDateForm;

namespace ui {

class Prompter;

class TransferWindow : public QDialog, public signlink::TransferHost {
    Q_OBJECT
public:
    // Waits until done() holds while the window is shown; empty means a modal event loop.
    using WaitUntil = std::function<void(const std::function<bool()>& done)>;

    TransferWindow(Prompter& prompter, TDateForm& dateForm, WaitUntil waitUntil,
                   QWidget* parent = nullptr);

    signlink::Result lastResult() const { return m_result; }

    QLabel* lbCommWork;
    QProgressBar* Gauge;
    QPushButton* btCancel;

    // TransferHost.
    void showStatus(const QString& text) override;
    void setGauge(int percent) override;
    void setCancelEnabled(bool enabled) override;
    void showMessage(const QString& text, const QString& caption) override;
    bool askQuestion(const QString& text, const QString& caption) override;
    std::optional<signlink::DateTimeEntry> askDateTime(signlink::DateTimeGroup group) override;
    void finished(signlink::Result result) override;

protected:
    // Starts op on engine (its host is this window) and shows the window until the
    // operation has finished; returns the result code (0 when it could not start).
    int runShown(signlink::TransferEngine& engine, signlink::Operation op,
                 const signlink::OperationArgs& args);
    void reject() override;
    Prompter& prompter() { return m_prompter; }

private:
    void btCancelClick();

    Prompter& m_prompter;
    TDateForm& m_dateForm;
    WaitUntil m_waitUntil;
    signlink::TransferEngine* m_engine = nullptr;
    bool m_done = false;
    bool m_modal = false;
    bool m_polling = false; // the play log: the gauge is a busy bar
    signlink::Result m_result = signlink::Result::None;
};

} // namespace ui
