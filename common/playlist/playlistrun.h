#pragma once
// Running a sequence or schedule on the sign: the sign-side play list (RUN.SEQ or RUN.SCH)
// is built from the chosen file with short upper-case names, and every file it names is
// sent first. Sending is the caller's (Trans's Run, signctl run): it gets the short
// upper-case path of each file and the local file to read.
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryFile;

namespace playlist {

enum class PlayListRunStatus {
    Done,            // every line handled; the sign-side file was sent and deleted
    NotPlayList,     // the chosen file is neither ".SEQ" nor ".SCH": nothing done
    RunFileError,    // " RUN.SEQ or RUN.SCH File open error !!! "
    PlayListMissing, // " Sequence or Schedule File open error !!! "
    Stopped,         // the caller stopped after a send; the sign-side file was not sent
    NameClash,       // two files would reach the sign as one 8.3 name: warned, nothing sent
};

struct PlayListRunHooks {
    // Sends one file: signPath is short and upper case (a missing file keeps its long name),
    // localFile the file to read (empty when it is missing).
    std::function<void(const QString& signPath, const QString& localFile)> send;
    // Called with "File open error!!" when the sign-side copy of a sequence named in a
    // schedule cannot be written, and with the message naming two files that would reach
    // the sign as one name (platform::signNameClashMessage).
    std::function<void(const QString& message)> warn;
    // Asked after each send: true ends the run there (nothing after it is sent, the
    // sign-side file neither). Empty: every line is sent.
    std::function<bool()> stop;
};

// "RUN.SEQ" or "RUN.SCH" for a sequence or schedule path (any case), empty for anything else.
QString signPlayListNameFor(const QString& path);

// The short (8.3) upper-case form of an absolute path; the file need not exist. Empty when
// the path has no short form because it names nothing on disk.
QString shortUpperPath(const QString& path);

// A run laid out before anything is sent: each send and warning in the order the run makes
// them. The files the run made (RUN.SEQ or RUN.SCH and the sign-side copies of sequences
// named in a schedule) stay until the plan is destroyed, so one run can go to many signs.
struct PlayListPlan {
    struct Item {
        QString signPath;  // short and upper case (a missing file keeps its long name)
        QString localFile; // the file to read; empty when it is missing
        QString warning;   // not empty: a warning at this point of the run instead of a send
    };
    PlayListRunStatus status = PlayListRunStatus::NotPlayList;
    QList<Item> items; // the sign-side play list comes last

    PlayListPlan();
    ~PlayListPlan();
    PlayListPlan(const PlayListPlan&) = delete;
    PlayListPlan& operator=(const PlayListPlan&) = delete;

private:
    friend std::unique_ptr<PlayListPlan> planPlayList(const QString&, const QString&);
    std::vector<std::unique_ptr<QTemporaryFile>> m_copies;
    QString m_runFile;
};

// Builds RUN.SEQ or RUN.SCH in workFolder from chosenPath and lays out what the run sends;
// items only when the status is Done, except for NameClash: one item, the warning that names
// the two files.
std::unique_ptr<PlayListPlan> planPlayList(const QString& chosenPath, const QString& workFolder);

// Builds RUN.SEQ or RUN.SCH in workFolder from chosenPath and sends what it names. A
// sequence inside a schedule is sent as a copy with short upper-case paths (a temporary
// file in workFolder, sent under the sequence's sign name) after the files it lists; the
// user's files are never rewritten. Last the sign-side file is sent and deleted locally.
PlayListRunStatus runPlayList(const QString& chosenPath, const QString& workFolder,
                              const PlayListRunHooks& hooks);

} // namespace playlist
