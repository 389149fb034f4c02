#pragma once
// What the Trans windows are given from outside: time, the operator seam, folders, the
// settings file, the link to the sign and the local file viewer. The program fills it with
// the real facilities; tests fill it with a virtual clock, scripted answers and an
// in-process sign.
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class Clock;
}
namespace ui {
class Prompter;
}
namespace signlink {
class Transport;
}

struct TransEnv {
    platform::Clock* clock = nullptr;
    ui::Prompter* prompter = nullptr;
    QString programFolder; // ends in "/"; read only (an installed program folder is)
    QString workFolder;    // ends in "/"; DIR.TMP, MODEM.SET and RUN.SEQ/RUN.SCH are written here
    QString iniPath;       // TRANS.INI
    // Link factories; empty means the real serial port ("COM1".."COM5") or TCP connection.
    std::function<std::unique_ptr<signlink::Transport>(const QString& portName, int baud)>
        makeSerial;
    // Gives a serial link made by makeSerial a new speed for its next open.
    std::function<void(signlink::Transport& port, int baud)> setSerialRate;
    std::function<std::unique_ptr<signlink::Transport>(const QString& host, int port)> makeTcp;
    // Waits until done() holds while a transfer runs shown; empty means a modal event loop.
    std::function<void(const std::function<bool()>& done)> waitUntil;
    // Shows a local file to the operator; empty means the desktop's viewer.
    std::function<void(const QString& path)> viewFile;
    // Whether the local pane's folder becomes the process's current folder.
    bool followCurrentFolder = false;
};
