#pragma once
// Tool switching: the seven-entry Tools menu, the application titles by which running
// programs are found, switch_to_tool with its two families, the Graphics Editor path, and
// the single-instance start of Trans, Tallo, Mendo, Gatex and Reelo.
#include <QList>
#include <QString>

namespace platform {
class InstanceChannel;
}

namespace toolswitch {

enum class Program { Trans, Tallo, Linex, Framix, Cuedeck, Gatex, Mendo, Reelo, Pixlet };

// The first family is that of Linex, Framix and Cuedeck; the second that of Trans, Tallo
// and Gatex. They differ in the title rule, what is started and the message box.
enum class Family { First, Second };

// One entry of the Tools menu.
struct ToolEntry {
    QString caption; // "Graphics Editor" .. "Sign Communication"
    int functionKey; // 1..7 for F1..F7
    QString command; // "Framix.exe"; for F1 the Graphics Editor path
    bool enabled;    // false for the owning program's own entry
};

// The family of a program with a Tools menu (Pixlet, Mendo and Reelo have none: First).
Family familyOf(Program program);
// True for the six programs that offer the Tools menu.
bool hasToolsMenu(Program program);
// The menu's caption: "&Tools", or "Tools" in Gatex.
QString toolsMenuCaption(Program program);
// The seven entries in order, with the owner's own entry disabled (none in Gatex).
QList<ToolEntry> toolsMenu(Program owner, const QString& graphicsEditorPath);

// The application title of a program: "TRANS", "Scorix", "Mendo", "Gatex", "Reelo", and for
// Linex, Framix, Pixlet and Cuedeck the title rule applied to executableName (by default
// "<Name>.exe").
QString applicationTitle(Program program, const QString& executableName = QString());
// The title rule of Linex, Framix, Pixlet and Cuedeck: the file name up to its first ".",
// every character after the first in lower case ("FRAMIX.EXE" gives "Framix").
QString titleFromExecutable(const QString& fileName);

// The title switch_to_tool looks for. First: the text before the first "."; second: before the
// last "." of the file name (no "." there past its first character: the whole command). The
// second family works in a 256-byte buffer: a longer command is refused (ok false, says why).
struct SwitchTitle {
    QString title;
    bool ok = true;
    QString error;
};
SwitchTitle switchTitle(const QString& command, Family family);

// What switch_to_tool did.
struct SwitchOutcome {
    enum Kind { Activated, Started, Failed, Refused };
    Kind kind = Started;
    int code = 33;      // the start code (0, 2, 3, 11 on failure)
    QString caption;    // message box caption: "Warning..." (second family) or "Warning"
    QString message;    // empty when there is nothing to show
    qint64 pid = 0;     // the started process
    QString executable; // the file started (or looked for)
    bool showsMessage() const { return !message.isEmpty(); }
};

// switch_to_tool: brings the program with the command's title to the front, or starts it
// (first family: the command as given; second: the title) searching callerFolder (the
// program folder when empty), the current folder, then PATH. A leading "~" of the command
// is the home folder. A command with a folder that no longer holds it but names one of the
// suite's programs ("/usr/bin/pixlet", stored by an older install) starts that program as a
// bare name would. Never waits for the program.
SwitchOutcome switchToTool(const QString& command, Family family,
                           const QString& callerFolder = QString());

// graphics_editor_path of the first family: "Trans.INI" in the settings folder, section
// "Main Menu", key "Program Path", default "Pixlet.exe"; when the file does not exist the
// value read is written back, which creates it. *error tells when that write failed.
QString graphicsEditorPath(QString* error = nullptr);

// Single-instance start, called by main() after the QApplication exists and before any
// window is made: when a program with the same title runs, it is asked to come to the front
// and HandOver is returned (the caller exits); otherwise channel listens under the title
// and Run is returned. Connect the channel to ui::bringToFrontOnActivation afterwards.
enum class StartDecision { Run, HandOver };
StartDecision singleInstanceStart(const QString& title, platform::InstanceChannel& channel);
StartDecision singleInstanceStart(Program program, platform::InstanceChannel& channel);
// True for Trans, Tallo, Mendo, Gatex and Reelo.
bool isSingleInstance(Program program);
// For the other programs: listen under the title so the Tools menu finds them (a second
// copy of the program finds the title taken and simply is not found).
void announce(const QString& title, platform::InstanceChannel& channel);

} // namespace toolswitch
