#pragma once
// What the launcher's windows are given from outside: the operator seam and the folder in
// which the programs it starts are looked for first.
#include <QString>

#include <functional>

class QWidget;

namespace ui {
class Prompter;
}

struct GatexEnv {
    ui::Prompter* prompter = nullptr;
    QString programFolder; // empty: the program folder
    // The open dialog of Setup's "Browse", starting in folder; empty when cancelled. Empty
    // means a file dialog that lists the files that may be run.
    std::function<QString(QWidget* parent, const QString& folder)> chooseProgram;
};
