#pragma once
// The command families of signctl. Each takes the arguments after the program name and
// returns the process exit code; each usage text is printed by "signctl --help".
#include <QStringList>

namespace signctl {

int runLinkCommand(const QStringList& args);        // dir, send, get, ... (sign link)
int runFormatCommand(const QStringList& args);      // anx, seq, sch (document formats)
int runFontCommand(const QStringList& args);        // font (sign fonts)
int runFoldersCommand(const QStringList& args);     // --folders
int runMaintenanceCommand(const QStringList& args); // --maintenance (maintenance link)
int runScoreCommand(const QStringList& args);       // score (score boards)
int runStatusCommand(const QStringList& args);      // status (every sign of the table)
int runGroupCommand(const QStringList& args);       // --group NAME / --all (a group of signs)
// status of the signs of a group only (exit as status).
int runStatusOfGroup(const QString& group, bool json);
// True when the options before the command name a group (--group or --all).
bool isGroupCommandLine(const QStringList& args);

QString linkUsage();
QString formatUsage();
QString fontUsage();
QString foldersUsage();
QString maintenanceUsage();
QString scoreUsage();
QString statusUsage();
QString groupUsage();

} // namespace signctl
