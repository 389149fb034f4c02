#pragma once
// "pixlet --script": drawing commands read line by line and run on the editor core without
// a window, from a black canvas. Settings are read from "Framix.INI" and written only by
// "kind" and "palette save".
#include <QString>
#include <QTextStream>

namespace pixlet {

// Runs the commands of in; the first failing line is reported on err as "line N: ..." and
// ends the run with 1; 0 when every line ran.
int runScript(QTextStream& in, QTextStream& err, const QString& iniPath,
              const QString& colorDefPath, const QString& fontFolder);

} // namespace pixlet
