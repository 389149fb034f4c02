#pragma once
// What the editor's windows are given from outside: time, the operator seam, the program
// folder, the links to the sign and the player start. The program fills it with the real
// facilities; tests with a virtual clock, scripted answers and in-memory links.
#include <QString>
#include <QStringList>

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

struct LinexEnv {
    platform::Clock* clock = nullptr;
    ui::Prompter* prompter = nullptr;
    QString programFolder; // editor fonts and the player
    // Links; empty means the real TCP connection or serial port.
    std::function<std::unique_ptr<signlink::Transport>(const QString& host, quint16 port)> makeTcp;
    std::function<std::unique_ptr<signlink::Transport>(const QString& portName, int baud)>
        makeSerial;
    // Starts the player from folder (its working folder); empty means a real start.
    std::function<void(const QString& program, const QStringList& args, const QString& folder)>
        startPlayer;
};
