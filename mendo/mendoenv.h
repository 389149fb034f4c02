#pragma once
// What the Sign Maintenance windows are given from outside: time, the operator seam,
// folders, the settings file and the serial link. The program fills it with the real
// facilities; tests fill it with a virtual clock, scripted answers and an in-process sign.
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

struct MendoEnv {
    platform::Clock* clock = nullptr;
    ui::Prompter* prompter = nullptr;
    QString programFolder; // default of the local pane (ends in "/")
    QString workFolder;    // MENDO.INI, DIR.TMP and fetched files (ends in "/")
    QString iniPath;       // MENDO.INI; empty means the work folder's
    // The serial link for "COM1"/"COM2"; empty means the real port at 9600 bit/s.
    std::function<std::unique_ptr<signlink::Transport>(const QString& portName)> makeSerial;
    // Waits until done() holds while a transfer or the modem runs shown; empty means a
    // modal event loop.
    std::function<void(const std::function<bool()>& done)> waitUntil;
    // Shows a local file to the operator; empty means the desktop's viewer.
    std::function<void(const QString& path)> viewFile;
    // Whether the local pane's folder becomes the process's current folder.
    bool followCurrentFolder = false;
};
