#pragma once
// "Transmission": the transfer window. Each sign action stores an operation here and shows
// the window modally; the engine opens the link, exchanges packets, reports the result and
// the window closes itself.
#include "common/link/heldlinequeue.h"
#include "common/link/linereopener.h"
#include "common/link/transferengine.h"
#include "common/settings/transini.h"
#include "common/ui/transferwindow.h"
#include "trans/transenv.h"

#include <memory>
#include <optional>

class TDateForm;
class TLogForm;

using CommOp = signlink::Operation;

class TCommForm : public ui::TransferWindow {
    Q_OBJECT
public:
    TCommForm(TransEnv& env, settings::TransSettings& current, TDateForm& dateForm,
              TLogForm& logForm, QWidget* parent = nullptr);
    ~TCommForm() override;

    // Runs one operation to its end and returns its result code. text is the local path
    // (send, insert play) or the sign's name.ext (get, delete); remoteName the name on the
    // sign when it is not the path's last part.
    int run(CommOp op, const QString& text = QString(), const QString& remoteName = QString(),
            std::optional<std::uint8_t> dimLevel = std::nullopt);

    // The serial port's name and speed for the next operations (the Setup's step 5).
    void configurePort(const QString& portName, int baudRate);
    // Opens the serial port and closes it again; the component's message when it cannot.
    QString probePort();
    // Closes the serial port (program end).
    void closePort();
    // The serial link, opened on demand (modem dialling, the held modem line).
    signlink::Transport* serialLink();
    // The modem holds the line: operations run over the open port and leave it open. A
    // held port whose device goes away is opened again every 2 seconds.
    void setModemOnLine(bool on);
    bool modemOnLine() const { return m_modemOnLine; }
    // The score editor's direct port mode: bytes it hands over while the modem holds the
    // line are written to that line one byte per millisecond, after the operation running
    // on it. The reply for the score editor (signlink::kHeldLineTaken, ...).
    QByteArray handOverToHeldLine(const QByteArray& bytes);
    // Hang Up: the bytes handed over so far go out, then the line is no longer held.
    void dropHeldLine();
    // Bytes handed over and operations of this window take turns on the held line.
    signlink::HeldLineQueue& heldLineQueue() { return m_heldQueue; }
    // Received files go here (the program folder unless a Get runs).
    void setReceiveFolder(const QString& folder) { m_receiveFolder = folder; }
    // A transport to the Setup dialog's own port for the baud-rate acquisition.
    std::unique_ptr<signlink::Transport> makeSerialLink(const QString& portName, int baud);
    // A TCP link to a sign (not yet open), as each operation makes one.
    std::unique_ptr<signlink::Transport> makeTcpLink(const QString& host, int port);
    // Gives such a link a new speed for its next open.
    void setSerialRate(signlink::Transport& port, int baud);

    // TransferHost: the play log window.
    void openPlayLog() override;
    void clearPlayLog() override;
    void appendPlayLogLines(const QStringList& lines) override;
    void setPlayLogState(const QString& text) override;

private:
    void waitForHeldLine();

    TransEnv& m_env;
    settings::TransSettings& m_set;
    TLogForm& m_logForm;
    signlink::TransferEngine m_engine;
    std::unique_ptr<signlink::Transport> m_serial;
    std::unique_ptr<signlink::Transport> m_tcp;
    QString m_portName;
    int m_portBaud = 9600;
    QString m_receiveFolder;
    bool m_modemOnLine = false;
    signlink::HeldLineQueue m_heldQueue;
    std::unique_ptr<signlink::LineReopener> m_reopener; // after the port: goes first
};
