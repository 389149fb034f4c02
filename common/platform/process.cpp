/*
 * Turns a command into a file on disk and starts it detached. findExecutable either resolves a
 * command that names a folder, or tries a bare name in the caller's folder (the program folder
 * when none is given), the current folder and each PATH entry. In each folder, fileIn tries the
 * name as given and with ".exe" toggled, matched without regard to case. startProgram maps each
 * failure to a classic start code, which startFailureMessage turns into text.
 */
#include "common/platform/process.h"

#include "common/platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace platform {

namespace {

// Either separator makes the command a path, so "bin\tool" is resolved rather than searched for in
// PATH.
bool hasFolder(const QString& command) {
    return command.contains(u'/') || command.contains(u'\\');
}

// The names a command may have on disk: as given, and with ".exe" added or removed.
QStringList candidateNames(const QString& name) {
    // The given spelling comes first so it wins: "tool.EXE" gives {"tool.EXE", "tool"}, and "tool"
    // gives {"tool", "tool.exe"}.
    QStringList out{name};
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        out << name.left(name.size() - 4);
    else
        out << name + QStringLiteral(".exe");
    return out;
}

// The first regular file in folder that one of the candidate names matches without regard
// to case.
QString fileIn(const QString& folder, const QStringList& names) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    for (const QString& n : names) {
        const QString found = longName(folder, n);
        if (found.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(found);
        // An entry that matches but is a folder is passed over in favour of the next candidate
        // name.
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

} // namespace

QString startFailureMessage(int code) {
    switch (code) {
    case StartOutOfResources:
        return QStringLiteral("The system is out of memory or resources.");
    case StartFileNotFound:
        return QStringLiteral("The specified file was not found.");
    case StartPathNotFound:
        return QStringLiteral("The specified path was not found.");
    case StartBadFormat:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    default:
        return QString();
    }
}

QString findExecutable(const QString& command, const QString& callerFolder, bool* folderMissing) {
    if (folderMissing)
        *folderMissing = false;
    const QString cmd = command.trimmed();
    if (cmd.isEmpty())
        return QString();
    if (hasFolder(cmd)) {
        // resolvePath keeps unmatched components as written, so a missing folder shows up below as
        // an absolute path that is not a folder.
        const QString resolved = resolvePath(cmd);
        const QFileInfo fi(resolved);
        if (!QFileInfo(fi.absolutePath()).isDir()) {
            if (folderMissing)
                *folderMissing = true;
            return QString();
        }
        return fileIn(fi.absolutePath(), candidateNames(fi.fileName()));
    }
    const QStringList names = candidateNames(cmd);
    QStringList folders{callerFolder.isEmpty() ? programFolder() : callerFolder,
                        QDir::currentPath()};
    // PATH is split on colons and empty entries are skipped; the current folder has already been
    // searched.
    folders += qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QString found = fileIn(folder, names);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

StartResult startProgram(const QString& command, const QStringList& arguments,
                         const QString& callerFolder) {
    StartResult r;
    bool folderMissing = false;
    r.executable = findExecutable(command, callerFolder, &folderMissing);
    if (r.executable.isEmpty()) {
        r.code = folderMissing ? StartPathNotFound : StartFileNotFound;
        // The command as given, so a message can name what was looked for.
        r.executable = command;
        return r;
    }
    if (!QFileInfo(r.executable).isExecutable()) {
        r.code = StartBadFormat;
        return r;
    }
    QProcess p;
    p.setProgram(r.executable);
    p.setArguments(arguments);
    p.setWorkingDirectory(QDir::currentPath());
    if (!p.startDetached(&r.pid)) {
        // FailedToStart is reported as a bad format; any other start error counts as out of
        // resources.
        r.code = p.error() == QProcess::FailedToStart ? StartBadFormat : StartOutOfResources;
        return r;
    }
    r.code = StartOk;
    return r;
}

} // namespace platform
