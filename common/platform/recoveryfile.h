#pragma once
// The unsaved document of an editor kept on disk while it is modified, so that a crash or a
// killed process loses at most half a minute of work; the next start offers it back.
//
// A change is on disk within kMaxDelayMs of being made, and writes are at least
// kMinIntervalMs apart; they run from the clock (never while a window paints), write the
// whole document to a temporary file and rename it over the recovery file, so a crash in
// the middle leaves the previous copy whole. A normal close removes the file.
//
// Several copies of one program may run at once: each takes a slot of its own in the work
// folder ("Framix.recovery", "Framix-2.recovery", ...), held by a lock file while it runs,
// so one never overwrites, offers or removes another's copy. A slot whose program died is
// free again, and its file is what the next start offers.
#include "common/platform/clock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLockFile;

namespace platform {

class RecoveryFile {
public:
    // What is kept: the document's own file name (empty for a document never named) and
    // its bytes in whatever form the program reads back.
    struct Snapshot {
        QString documentName;
        QByteArray data;
        bool operator==(const Snapshot&) const = default;
    };
    using Serialise = std::function<Snapshot()>;

    static constexpr std::int64_t kMaxDelayMs = 30000;
    static constexpr std::int64_t kMinIntervalMs = 30000;
    // A first change waits this long, so a burst of edits costs one write.
    static constexpr std::int64_t kSettleMs = 1000;
    static constexpr int kMaxSlots = 32;

    // program: the program's name, which names its files ("Pixlet"); serialise: called on
    // the clock's thread when a write falls due; folder: the work folder when empty.
    RecoveryFile(Clock& clock, const QString& program, Serialise serialise,
                 const QString& folder = QString());
    // Gives the slot back; the file stays (only close() removes it).
    ~RecoveryFile();
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    // --- what an earlier run left behind (the first of them when several did).
    bool hasOffer() const { return m_offer.has_value(); }
    // The offered document without taking it (for the question's text).
    std::optional<Snapshot> peekOffer() const;
    // The offered document; it becomes this run's recovery file (still on disk until the
    // document is saved or the program closes normally). Nullopt when there is none or it
    // cannot be read.
    std::optional<Snapshot> take();
    // Removes the offered file.
    void discard();

    // --- this run's document
    // The document differs from what is saved: a write falls due.
    void markModified();
    // The document is saved (or back to what is saved): nothing to keep, the file goes.
    void markClean();
    // Normal close: no more writes, the file and the slot's lock go.
    void close();
    // Writes the document now (also what the clock runs). False on a failure (lastError).
    bool writeNow();

    bool writePending() const { return m_timer != 0; }
    // This run's recovery file; empty when no slot could be taken (nothing is then kept).
    QString path() const { return m_path; }
    QString lastError() const { return m_error; }

    // The file's bytes for a snapshot, and back; nullopt for bytes that are not one.
    static QByteArray encode(const Snapshot& s);
    static std::optional<Snapshot> decode(const QByteArray& bytes);

private:
    QString slotPath(int slot) const;
    void claimSlot();
    void schedule();
    void removeOwnFile();

    Clock& m_clock;
    QString m_program;
    Serialise m_serialise;
    QString m_folder;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    // The offered file, in a dead run's slot whose lock this run holds until it decides.
    std::optional<QString> m_offer;
    std::unique_ptr<QLockFile> m_offerLock;
    TimerId m_timer = 0;
    bool m_dirty = false;
    bool m_closed = false;
    std::optional<std::int64_t> m_lastWrite;
    QString m_error;
};

} // namespace platform
