#pragma once
// Starting another program as the suite's programs do: an argument list (never a shell),
// the executable looked up without regard to case and with or without ".exe" in the
// caller's folder, the current folder, then PATH. Failures keep the classic start codes.
#include <QString>
#include <QStringList>

namespace platform {

// Start codes: 32 and above mean success.
enum StartCode : int {
    StartOutOfResources = 0,
    StartFileNotFound = 2,
    StartPathNotFound = 3,
    StartBadFormat = 11,
    StartOk = 33,
};

struct StartResult {
    int code = StartOk;
    qint64 pid = 0;
    QString executable; // the file that was started (or looked for)
    bool ok() const { return code >= 32; }
};

// The message of a failed start code ("The specified file was not found." for 2); empty
// for success and for codes without a message.
QString startFailureMessage(int code);

// The executable a command names: a command with a folder is resolved without regard to
// case (".exe" optional); a bare name is looked for in callerFolder, the current folder,
// then the PATH folders. Empty when nothing executable matches. *folderMissing is set when
// the command's own folder does not exist.
QString findExecutable(const QString& command, const QString& callerFolder,
                       bool* folderMissing = nullptr);

// Starts command with arguments, detached, working folder = the current folder. callerFolder
// is the calling program's folder (the program folder when empty).
StartResult startProgram(const QString& command, const QStringList& arguments = {},
                         const QString& callerFolder = QString());

} // namespace platform
