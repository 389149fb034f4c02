/*
 * Two constant tables describe the suite: kMenu gives the Tools menu rows in order, and kPrograms
 * gives each program's executable, title, family and flags, which factsOf looks up for familyOf,
 * hasToolsMenu, applicationTitle and isSingleInstance. switchToTool expands a leading "~", gets a
 * title from switchTitle (which refuses second-family commands too long for its buffer) and tries
 * to activate a running copy under that title. If none answers, it starts the program, and retries
 * with the bare suite program name when a command with a folder was not found. graphicsEditorPath
 * reads the editor path from Trans.INI and writes it back when the file is new.
 * singleInstanceStart either hands over to a running copy or makes the channel listen under the
 * title.
 */
#include "common/toolswitch/toolswitch.h"

#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/platform/process.h"
#include "common/settings/inifile.h"
#include "common/settings/transini.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace toolswitch {

namespace {

// One Tools menu row; a null command means toolsMenu uses the Graphics Editor path passed in by
// the caller.
struct MenuRow {
    const char* caption;
    const char* command;
    Program program;
};

// The order fixes the function keys: toolsMenu numbers the rows from 1, so "Graphics Editor" is F1
// and "Sign Communication" is F7.
const MenuRow kMenu[] = {
    {"Graphics Editor", nullptr, Program::Pixlet},
    {"Message Editor", "Framix.exe", Program::Framix},
    {"Multi-line Editor", "Linex.exe", Program::Linex},
    {"Score Editor", "Tallo.exe", Program::Tallo},
    {"Sequence/Scheduler", "Cuedeck.exe", Program::Cuedeck},
    {"Sign Maintenance", "Mendo.exe", Program::Mendo},
    {"Sign Communication", "Trans.exe", Program::Trans},
};

// What the suite knows of each program. A null title means the title rule of the
// executable's name.
struct ProgramFacts {
    Program program;
    const char* executable;
    const char* title;
    Family family;
    bool toolsMenu;
    bool singleInstance;
};

// Every enumerator of Program has exactly one row here, so factsOf finds each of them by scanning.
constexpr ProgramFacts kPrograms[] = {
    {Program::Trans, "Trans.exe", "TRANS", Family::Second, true, true},
    {Program::Tallo, "Tallo.exe", "Scorix", Family::Second, true, true},
    {Program::Linex, "Linex.exe", nullptr, Family::First, true, false},
    {Program::Framix, "Framix.exe", nullptr, Family::First, true, false},
    {Program::Cuedeck, "Cuedeck.exe", nullptr, Family::First, true, false},
    {Program::Gatex, "Gatex.exe", "Gatex", Family::Second, true, true},
    {Program::Mendo, "Mendo.exe", "Mendo", Family::First, false, true},
    {Program::Reelo, "Reelo.exe", "Reelo", Family::First, false, true},
    {Program::Pixlet, "Pixlet.exe", nullptr, Family::First, false, false},
};

const ProgramFacts& factsOf(Program p) {
    for (const ProgramFacts& f : kPrograms)
        if (f.program == p)
            return f;
    // Reached only for a value outside the enumerators; it yields the Trans row.
    return kPrograms[0];
}

// The suite program (its file name in the program folder) that a command with a folder
// names, as "/usr/bin/pixlet" or "C:\\Tools\\Pixlet.exe" do; empty for other commands.
QString suiteProgramOf(const QString& command) {
    // The last separator of either kind; -1 for a bare name, which is returned empty because a
    // bare name is already searched for as it stands.
    const qsizetype slash = std::max(command.lastIndexOf(u'/'), command.lastIndexOf(u'\\'));
    if (slash < 0)
        return QString();
    QString name = command.mid(slash + 1).trimmed();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    for (const ProgramFacts& f : kPrograms) {
        // "Pixlet.exe" becomes "pixlet"; for example "C:\\Tools\\PIXLET.EXE" trims to "PIXLET",
        // which matches, so "pixlet" is returned in lower case.
        const QString own = QString::fromLatin1(f.executable).chopped(4).toLower();
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return own;
    }
    return QString();
}

// The second family's buffer holds 255 characters and the terminating NUL.
constexpr int kSecondFamilyBuffer = 256;

// The whole of a long path in lines a message box can show: each line ends after a folder
// separator where one lies in its second half, else after kPathLine characters.
QString pathInLines(const QString& path) {
    constexpr qsizetype kPathLine = 64;
    QStringList lines;
    QString rest = path;
    while (rest.size() > kPathLine) {
        const qsizetype slash =
            std::max(rest.lastIndexOf(u'/', kPathLine - 1), rest.lastIndexOf(u'\\', kPathLine - 1));
        // A separator at index 32 or later ends the line just after it; an earlier one would leave
        // a very short line. For example, a slash at 40 cuts at 41, while a slash at 20 (or none)
        // cuts at 64.
        const qsizetype cut = slash >= kPathLine / 2 ? slash + 1 : kPathLine;
        lines << rest.left(cut);
        rest = rest.mid(cut);
    }
    lines << rest;
    return lines.join(u'\n');
}

} // namespace

Family familyOf(Program program) {
    return factsOf(program).family;
}

bool hasToolsMenu(Program program) {
    return factsOf(program).toolsMenu;
}

QString toolsMenuCaption(Program program) {
    return program == Program::Gatex ? QStringLiteral("Tools") : QStringLiteral("&Tools");
}

QList<ToolEntry> toolsMenu(Program owner, const QString& graphicsEditorPath) {
    QList<ToolEntry> out;
    int key = 1;
    for (const MenuRow& row : kMenu) {
        const QString command = row.command ? QString::fromLatin1(row.command) : graphicsEditorPath;
        // Enabled unless the row belongs to the owner. Gatex has no row in kMenu, and the explicit
        // test keeps all seven entries enabled for it.
        out.append({QString::fromLatin1(row.caption), key++, command,
                    owner == Program::Gatex || row.program != owner});
    }
    return out;
}

QString titleFromExecutable(const QString& fileName) {
    QString name = QFileInfo(fileName).fileName();
    // Cut at the first ".", so "FRAMIX.EXE" gives "FRAMIX" and then "Framix"; the first character
    // keeps its case, so "framix.exe" gives "framix".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString applicationTitle(Program program, const QString& executableName) {
    const ProgramFacts& f = factsOf(program);
    if (f.title)
        return QString::fromLatin1(f.title);
    // With no executable name given, the table's own file name is used, for example "Linex.exe"
    // gives "Linex".
    return titleFromExecutable(executableName.isEmpty() ? QString::fromLatin1(f.executable)
                                                        : executableName);
}

SwitchTitle switchTitle(const QString& command, Family family) {
    SwitchTitle t;
    // The length counts bytes in the local 8-bit encoding, so a character needing several bytes
    // counts more than once. 256 or more bytes cannot fit 255 characters plus the NUL.
    if (family == Family::Second && command.toLocal8Bit().size() >= kSecondFamilyBuffer) {
        t.ok = false;
        t.error = QStringLiteral("The program path is too long (more than %1 characters):\n%2")
                      .arg(kSecondFamilyBuffer - 1)
                      .arg(pathInLines(command));
        return t;
    }
    qsizetype dot = -1;
    if (family == Family::First) {
        // The first "." anywhere, even in a folder name: "./bin/linex" gives an empty title, and
        // switchToTool then skips activation.
        dot = command.indexOf(u'.');
    } else {
        // Only a "." inside the file name ends the title: "~/.local/bin/pixlet" is its own
        // title, and a leading "." of a hidden file's name is no extension either.
        const qsizetype nameStart =
            std::max(command.lastIndexOf(u'/'), command.lastIndexOf(u'\\')) + 1;
        // For "C:\\Tools\\Pixlet.exe" nameStart is 9 and the dot is at 15, giving
        // "C:\\Tools\\Pixlet". For ".hidden" the dot equals nameStart, so there is no extension.
        dot = command.lastIndexOf(u'.');
        if (dot <= nameStart)
            dot = -1;
    }
    t.title = dot < 0 ? command : command.left(dot);
    return t;
}

SwitchOutcome switchToTool(const QString& typed, Family family, const QString& callerFolder) {
    const QString command = platform::expandHome(typed);
    SwitchOutcome out;
    out.caption =
        family == Family::Second ? QStringLiteral("Warning...") : QStringLiteral("Warning");
    const SwitchTitle title = switchTitle(command, family);
    if (!title.ok) {
        out.kind = SwitchOutcome::Refused;
        // A refusal reports start code 0 with the length message, and nothing is started.
        out.code = 0;
        out.message = title.error;
        return out;
    }
    // An empty title (see the "./bin/linex" case) never matches a running program, so the
    // activation attempt is skipped.
    if (!title.title.isEmpty() && platform::activateRunningInstance(title.title)) {
        out.kind = SwitchOutcome::Activated;
        return out;
    }
    platform::StartResult r =
        platform::startProgram(family == Family::First ? command : title.title, {}, callerFolder);
    // Retried only for the two not-found codes and only when the command's file names a suite
    // program. The retry's result replaces the first one only if it started, so a failed retry
    // still reports the original code and executable.
    if (const QString own = suiteProgramOf(command);
        !own.isEmpty() &&
        (r.code == platform::StartFileNotFound || r.code == platform::StartPathNotFound)) {
        const platform::StartResult ours = platform::startProgram(own, {}, callerFolder);
        if (ours.ok())
            r = ours;
    }
    out.code = r.code;
    out.pid = r.pid;
    out.executable = r.executable;
    if (r.ok()) {
        out.kind = SwitchOutcome::Started;
        return out;
    }
    out.kind = SwitchOutcome::Failed;
    out.message = platform::startFailureMessage(r.code);
    return out;
}

QString graphicsEditorPath(QString* error) {
    settings::IniFile ini(platform::settingsFilePath(QStringLiteral("Trans.INI")));
    // Checked before reading so that only a file missing at the start is written back, with the
    // value read, which is the default in that case.
    const bool existed = ini.exists();
    const QString path = ini.readString(QStringLiteral("Main Menu"), QStringLiteral("Program Path"),
                                        QLatin1String(settings::kDefaultGraphicsEditor));
    if (error)
        error->clear();
    if (!existed &&
        ini.writeString(QStringLiteral("Main Menu"), QStringLiteral("Program Path"), path) !=
            settings::WriteStatus::Ok &&
        error)
        *error = ini.lastError();
    return path;
}

bool isSingleInstance(Program program) {
    return factsOf(program).singleInstance;
}

// Activate, then listen, then activate again. The second activation covers a copy that claimed the
// title between the first two steps, and a failed listen with nobody to hand over to still runs.
StartDecision singleInstanceStart(const QString& title, platform::InstanceChannel& channel) {
    if (platform::activateRunningInstance(title))
        return StartDecision::HandOver;
    if (channel.listen(title))
        return StartDecision::Run;
    // Another copy took the title between the two steps: hand over to it. Without one (no
    // private runtime folder) the program runs, only without its channel.
    return platform::activateRunningInstance(title) ? StartDecision::HandOver : StartDecision::Run;
}

StartDecision singleInstanceStart(Program program, platform::InstanceChannel& channel) {
    return singleInstanceStart(applicationTitle(program), channel);
}

void announce(const QString& title, platform::InstanceChannel& channel) {
    // The result of listen is dropped: if the title is taken, this copy runs without being
    // findable.
    channel.listen(title);
}

} // namespace toolswitch
