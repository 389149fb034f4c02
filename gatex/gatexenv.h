#pragma once
// What the launcher's windows are given from outside: the operator seam and the folder in
// which the programs it starts are looked for first.
#include <QString>

namespace ui {
class Prompter;
}

struct GatexEnv {
    ui::Prompter* prompter = nullptr;
    QString programFolder; // empty: the program folder
};
