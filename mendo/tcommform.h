#pragma once
// "Transmission": the maintenance transfer window. It opens the serial port when created
// and holds it for the program's life; every sign action runs as operations shown here
// modally. Received bytes go to the modem while it dials, else to the link supervision
// and then to the running operation.
#include "common/link/linereopener.h"
#include "common/link/transferengine.h"
#include "common/ui/transferwindow.h"
#include "mendo/mendoenv.h"

#include <functional>
#include <memory>

class TDateForm;

using CommOp = signlink::Operation;

class TCommForm : public ui::TransferWindow {
    Q_OBJECT
public:
    TCommForm(MendoEnv& env, TDateForm& dateForm, QWidget* parent = nullptr);
    ~TCommForm() override;

    // Gives the port a new name ("COM1", "COM2") and opens it; the component's message
    // when it cannot be opened. A port that cannot be opened, or whose device goes away
    // later, is tried again every 2 seconds until it is back.
    QString openPort(const QString& portName);
    void closePort();
    bool reopening() const { return m_reopener && m_reopener->trying(); }
    signlink::Transport* port() const { return m_port.get(); }

    // Runs one operation to its end with the given sign ID and returns its result code.
    // text is the local path (send) or the sign's name.ext (get, delete); remoteName the
    // name on the sign.
    int run(CommOp op, std::uint8_t signId, const QString& text = QString(),
            const QString& remoteName = QString());
    bool running() const { return m_engine.isRunning(); }
    // Received files and the listing go here.
    void setReceiveFolder(const QString& folder) { m_receiveFolder = folder; }

    // Hooks of the main window: every received chunk outside modem dialling (link
    // supervision); the polling timer stopped (true) and restarted (false) around an
    // operation.
    std::function<void(QByteArrayView)> onChunk;
    std::function<void(bool active)> onActive;
    // While set, received chunks are modem responses.
    std::function<void(QByteArrayView)> modemReceiver;

private:
    void received(QByteArrayView chunk);

    MendoEnv& m_env;
    signlink::TransferEngine m_engine;
    std::unique_ptr<signlink::Transport> m_port;
    std::unique_ptr<signlink::LineReopener> m_reopener; // after the port: goes first
    QString m_receiveFolder;
};
