#pragma once
// What the score editor's windows are given from outside: time, the operator seam, the
// folders and the lines to the sign. The program fills it with the real facilities; tests
// with a virtual clock, scripted answers and in-memory lines.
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

struct TalloEnv {
    platform::Clock* clock = nullptr;
    ui::Prompter* prompter = nullptr;
    QString programFolder; // the preview fonts; empty: the program folder
    QString homeFolder;    // NONAME.SCR and MODEM.SET; empty: the work folder
    // The serial line for a command; empty means the real port ("COM1".."COM5" or a device).
    std::function<std::unique_ptr<signlink::Transport>(const QString& portName, int baud)>
        makeSerial;
    // The line held by the communication program (direct port mode); empty means the real
    // hand-over to the running communication program.
    std::function<std::unique_ptr<signlink::Transport>()> makeHeldLine;
};
