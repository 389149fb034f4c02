#pragma once
// "Setup": communication kind and TCP port with the sign table, the serial port and the
// sign's baud-rate acquisition, the DIR mode, and the date and time format codes.
#include <QDialog>

#include "common/link/baudprobe.h"
#include "common/settings/transini.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace platform {
class Clock;
}
namespace ui {
class Prompter;
}
class TSetupForm : public QDialog, public signlink::BaudProbeHost {
    Q_OBJECT
public:
    // Sends the two format codes to the sign (operation 21) while the dialog is open.
    using SendFormats = std::function<void()>;

    TSetupForm(settings::TransSettings& current, platform::Clock& clock, ui::Prompter& prompter,
               QWidget* parent = nullptr);
    ~TSetupForm() override;

    // Fills the grid from the file's sign table (once, at program start).
    void loadSignTable(const settings::SignTable& table);
    // The grid as a sign table (what the next save writes).
    settings::SignTable signTable() const;
    // Every opening: selects the current settings in the lists and resets the note group.
    void prepare();
    void setSendFormats(SendFormats f) { m_sendFormats = std::move(f); }
    // The dialog's own serial port for the baud-rate acquisition: how to make it, and how
    // to give it the next speed to probe.
    using MakePort =
        std::function<std::unique_ptr<signlink::Transport>(const QString& portName, int baud)>;
    using SetPortRate = std::function<void(signlink::Transport& port, int baud)>;
    void setProbePort(MakePort make, SetPortRate setRate);
    // The acquisition, while one exists (tests watch it finish).
    signlink::BaudProbe* baudProbe() const { return m_probe.get(); }
    // After the dialog closed: whether an acquisition was started and had finished (then
    // the transfer window's port must take the current name and rate again).
    bool acquisitionFinished() const { return m_acqStarted && m_acqFinished; }
    // True when the last opening ended through OK with every entry accepted.
    bool okApplied() const { return m_okApplied; }
    // "Verify after send" on the Dir Mode page (TRANS.INI System / Verify After Send).
    bool verifyAfterSend() const { return m_verifyAfterSend; }
    void setVerifyAfterSend(bool on) { m_verifyAfterSend = on; }

    // The working copies of the format codes.
    const QString& dateCode() const { return m_dateCode; }
    const QString& timeCode() const { return m_timeCode; }

    QTabWidget* pcSetup;
    QWidget* tsComKind;
    QWidget* tsComPort;
    QWidget* tsDirMode;
    QWidget* tsDateFormat;
    QComboBox* cbCommKind;
    QLineEdit* edTcpPort;
    QSpinBox* seGroupLinks; // System / Group Links

    QTableWidget* sgSignTable;
    QComboBox* cbComPort;
    QComboBox* cbBaudRate;
    QToolButton* sbGetBaud;
    QGroupBox* gbWork;
    QWidget* plGetBaud;
    QLabel* lbMsg1;
    QLabel* lbMsg2;
    QProgressBar* Gauge;
    QComboBox* cbDirMode;
    QCheckBox* cbVerifyAfterSend;
    QLabel* stDateSample;
    QComboBox* cbDateStyle;
    QLabel* stTimeSample;
    QComboBox* cbTimeStyle;
    QComboBox* cbHourSystem;
    QComboBox* cbTextSize;
    QPushButton* btOk;
    QPushButton* btCancel;

    // BaudProbeHost.
    void setMessages(const QString& line1, const QString& line2) override;
    void setGauge(int percent) override;
    void probeFinished(std::int32_t rate) override;

protected:
    void done(int r) override;

private:
    bool m_verifyAfterSend = false;
    QWidget* buildCommKindPage();
    QWidget* buildComPortPage();
    QWidget* buildDirModePage();
    QWidget* buildDateFormatPage();
    void btOkClick();
    void cbDateStyleChange();
    void showFormatCodes();
    void drawSamples();
    void sbGetBaudClick();
    void setNote(const QString& caption);
    bool checkEntries();

    settings::TransSettings& m_current;
    platform::Clock& m_clock;
    ui::Prompter& m_prompter;
    SendFormats m_sendFormats;
    MakePort m_makePort;
    SetPortRate m_setPortRate;
    std::unique_ptr<signlink::Transport> m_probePort;
    std::unique_ptr<signlink::BaudProbe> m_probe;
    QString m_dateCode;
    QString m_timeCode;
    bool m_loadingCodes = false;
    bool m_acqStarted = false;
    bool m_acqFinished = false;
    bool m_okApplied = false;
};
