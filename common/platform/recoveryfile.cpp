/*
 * Keeps an editor's unsaved document in a per-run slot file of the work folder and offers back
 * what a dead run left. The constructor claims a free empty slot for this run and at most one free
 * slot that still holds a file as the offer, each held by a lock file. markModified schedules a
 * write on the clock. writeNow serialises the document, encodes it behind a magic line and a
 * "Document:" header, and commits it atomically. take moves the offer into this run's slot;
 * markClean and close remove the run's own file.
 */
#include "common/platform/recoveryfile.h"

#include "common/platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>

namespace platform {

namespace {

const QByteArray kMagic = QByteArrayLiteral("SignSuite recovery 1\n");
const QByteArray kNameKey = QByteArrayLiteral("Document: ");

std::unique_ptr<QLockFile> tryLock(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Only a dead owner frees a slot: an editor may stay open for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    return nullptr;
}

} // namespace

QByteArray RecoveryFile::encode(const Snapshot& s) {
    QByteArray out = kMagic;
    QByteArray name = s.documentName.toUtf8();
    // A newline in the name would end the header early, so "a\nb" is stored as "a b".
    name.replace('\n', ' ');
    out += kNameKey + name + "\n\n";
    out += s.data;
    return out;
}

std::optional<RecoveryFile::Snapshot> RecoveryFile::decode(const QByteArray& bytes) {
    if (!bytes.startsWith(kMagic))
        return std::nullopt;
    const qsizetype nameAt = kMagic.size();
    if (bytes.mid(nameAt, kNameKey.size()) != kNameKey)
        return std::nullopt;
    // The first blank line ends the header, so the data itself may contain "\n\n"; an empty name
    // gives "Document: \n\n".
    const qsizetype end = bytes.indexOf("\n\n", nameAt);
    if (end < 0)
        return std::nullopt;
    Snapshot s;
    s.documentName =
        QString::fromUtf8(bytes.mid(nameAt + kNameKey.size(), end - nameAt - kNameKey.size()));
    s.data = bytes.mid(end + 2);
    return s;
}

RecoveryFile::RecoveryFile(Clock& clock, const QString& program, Serialise serialise,
                           const QString& folder)
    : m_clock(clock), m_program(program), m_serialise(std::move(serialise)),
      m_folder(folder.isEmpty() ? workFolder() : folder) {
    // Without the folder no slot is claimed, m_path stays empty, and markModified and writeNow
    // then do nothing.
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("Cannot create the work folder %1.").arg(m_folder);
        return;
    }
    claimSlot();
}

RecoveryFile::~RecoveryFile() {
    if (m_timer)
        m_clock.cancel(m_timer);
}

QString RecoveryFile::slotPath(int slot) const {
    const QString name = slot == 1 ? m_program : QStringLiteral("%1-%2").arg(m_program).arg(slot);
    return QDir(m_folder).filePath(name + QStringLiteral(".recovery"));
}

void RecoveryFile::claimSlot() {
    // A free slot that still holds a file was left by a run that died: that file is the
    // offer, and this run writes into a slot of its own, so an undecided offer is never
    // overwritten.
    for (int slot = 1; slot <= kMaxSlots && !(m_lock && m_offer); ++slot) {
        const QString p = slotPath(slot);
        auto lock = tryLock(p);
        if (!lock)
            continue;
        if (QFileInfo::exists(p)) {
            if (!m_offer) {
                m_offer = p;
                m_offerLock = std::move(lock);
            }
        } else if (!m_lock) {
            m_lock = std::move(lock);
            m_path = p;
        }
    }
    if (!m_lock)
        m_error =
            QStringLiteral("Every recovery slot of %1 in %2 is in use.").arg(m_program, m_folder);
}

std::optional<RecoveryFile::Snapshot> RecoveryFile::peekOffer() const {
    if (!m_offer)
        return std::nullopt;
    QFile f(*m_offer);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(f.readAll());
}

std::optional<RecoveryFile::Snapshot> RecoveryFile::take() {
    auto snap = peekOffer();
    if (!m_offer)
        return std::nullopt;
    // An offer that cannot be read or decoded is removed rather than offered again.
    if (!snap) {
        discard();
        return std::nullopt;
    }
    // Kept under this run's slot, so it stays on disk until the document is saved.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    if (m_path.isEmpty() || !QFile::rename(*m_offer, m_path))
        QFile::remove(*m_offer);
    m_offer.reset();
    m_offerLock.reset();
    return snap;
}

void RecoveryFile::discard() {
    if (!m_offer)
        return;
    QFile::remove(*m_offer);
    m_offer.reset();
    m_offerLock.reset();
}

void RecoveryFile::markModified() {
    if (m_closed || m_path.isEmpty())
        return;
    m_dirty = true;
    // A timer already pending is kept, so further edits do not push the write later; this is what
    // bounds the delay.
    if (!m_timer)
        schedule();
}

void RecoveryFile::schedule() {
    const std::int64_t now = m_clock.nowMs();
    // Example: a first change at 0 is due at 1000; a change at 6000 after a write at 5000 is due
    // at max(7000, 35000) = 35000.
    std::int64_t due = now + kSettleMs;
    if (m_lastWrite)
        due = std::max(due, *m_lastWrite + kMinIntervalMs);
    // The callback captures this; the destructor cancels the timer so it cannot run afterwards.
    m_timer = m_clock.callAfter(due - now, [this] {
        m_timer = 0;
        if (m_dirty && !writeNow())
            schedule(); // try again later; the change is not on disk yet
    });
}

bool RecoveryFile::writeNow() {
    if (m_closed || m_path.isEmpty() || !m_serialise)
        return false;
    // Taken before the attempt, so a failed write rescheduled by the timer is retried no sooner
    // than kMinIntervalMs later.
    m_lastWrite = m_clock.nowMs();
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, f.errorString());
        return false;
    }
    // QSaveFile writes a temporary file and commit() renames it over m_path; write errors surface
    // at commit.
    f.write(encode(m_serialise()));
    if (!f.commit()) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, f.errorString());
        return false;
    }
    m_dirty = false;
    m_error.clear();
    return true;
}

void RecoveryFile::removeOwnFile() {
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

void RecoveryFile::markClean() {
    m_dirty = false;
    if (m_timer) {
        // The pending write is cancelled before the file is removed, so it cannot put the file
        // back.
        m_clock.cancel(m_timer);
        m_timer = 0;
    }
    removeOwnFile();
}

void RecoveryFile::close() {
    markClean();
    m_closed = true;
    // Releasing the offer's lock without removing its file leaves an undecided offer for a later
    // run.
    m_offerLock.reset();
    m_lock.reset(); // QLockFile removes its file on unlock
}

} // namespace platform
