#pragma once
// "framix --script FILE|-": the editor's operations one per line, without a display. A
// refusal prints the editor's message and the line number on the error stream (exit 1); a
// line that is no command or has wrong arguments is a usage error (exit 2).
#include <QSize>
#include <QString>
#include <QTextStream>

#include "common/fonts/vorfont.h"

namespace framix {

struct ScriptSettings {
    QSize sign{100, 50};
    QString fontFolder; // where the ".FNT" files are
    fonts::VorMargins margins;
    bool videoStretch = true;
    QString workFolder;  // where "preview" writes RUN.ANX
    QString defaultFont; // first entry of the font list
};

// Runs the script read from in; returns the exit code (0, 1 refusal, 2 usage).
int runScript(QTextStream& in, const ScriptSettings& settings, QTextStream& out, QTextStream& err);

} // namespace framix
