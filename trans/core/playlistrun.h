#pragma once
// Running a sequence or schedule on the sign: the sign-side play list (RUN.SEQ or RUN.SCH)
// is built from the chosen file with short upper-case names, and every file it names is
// sent first. Sending is the caller's: it gets the short upper-case path of each file.
#include <QString>

#include <functional>

namespace trans {

enum class PlayListRunStatus {
    Done,            // every line handled; the sign-side file was sent and deleted
    NotPlayList,     // the chosen file is neither ".SEQ" nor ".SCH": nothing done
    RunFileError,    // " RUN.SEQ or RUN.SCH File open error !!! "
    PlayListMissing, // " Sequence or Schedule File open error !!! "
};

struct PlayListRunHooks {
    // Sends one file: signPath is short and upper case (a missing file keeps its long name),
    // localFile the real file to read (empty when it is missing).
    std::function<void(const QString& signPath, const QString& localFile)> send;
    // Called with "File open error!!" when a sequence named in a schedule cannot be rewritten.
    std::function<void(const QString& message)> warn;
};

// The short (8.3) upper-case form of an absolute path; the file need not exist. Empty when
// the path has no short form because it names nothing on disk.
QString shortUpperPath(const QString& path);

// Builds RUN.SEQ or RUN.SCH in localFolder from chosenPath, sending what it names (a
// sequence inside a schedule is rewritten with short upper-case paths, its files sent, then
// it is sent itself), then sends the sign-side file and deletes it locally.
PlayListRunStatus runPlayList(const QString& chosenPath, const QString& localFolder,
                              const PlayListRunHooks& hooks);

} // namespace trans
