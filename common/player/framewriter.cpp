/*
 * Writes each distinct screen a run presents as a numbered PNG in the folder, and builds a CSV
 * manifest in memory that only finish writes to disk. present saves a frame only when the screen
 * differs from the pending one; equal screens just move the pending entry's last start and
 * interval forward. A pending frame's manifest row is added when the next different screen
 * arrives, with the gap between the two starts as its duration, and finish closes the last one.
 * The first failure is kept in m_error, after which present does nothing and finish returns false.
 */
#include "common/player/framewriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace player {

FrameWriter::FrameWriter(QString folder) : m_folder(std::move(folder)) {
    // The header row is the manifest's first line; a frame's row is added only once its duration
    // is known.
    m_manifest = QStringLiteral("step,start_ms,duration_ms,file\n");
}

bool FrameWriter::removeEarlierFrames() {
    // Only names of exactly the form present writes match, with six digits, so other PNG files in
    // the folder stay.
    static const QRegularExpression frame(QStringLiteral("^frame-[0-9]{6}\\.png$"));
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != QLatin1String("manifest.csv") && !frame.match(name).hasMatch())
            continue;
        QFile file(dir.filePath(name));
        // Stops at the first file that cannot be removed; files removed before it stay removed.
        if (!file.remove()) {
            fail(QStringLiteral("Cannot remove %1 of an earlier recording: %2")
                     .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
            return false;
        }
    }
    return true;
}

void FrameWriter::fail(const QString& message) {
    // Keeps only the first message, so a later failure cannot hide the first cause.
    if (m_error.isEmpty())
        m_error = message;
}

void FrameWriter::present(const PresentedStep& step) {
    if (!m_error.isEmpty())
        return;
    // Whole images are compared, so a step that repaints the same pixels only extends the pending
    // frame; steps at 0 and 40 ms showing equal screens leave one frame that starts at 0 with
    // lastStart 40.
    if (m_pending && m_pending->screen == *step.display) {
        m_pending->lastStart = step.startMs;
        m_pending->lastInterval = step.intervalMs;
        return;
    }
    // The duration of a screen is known when the next different one starts.
    if (m_pending)
        appendPending(step.startMs - m_pending->start);
    // The file takes the index of the step that first showed the screen, zero-padded to six
    // digits, so indexes skip where steps were merged.
    const QString name = QStringLiteral("frame-%1.png").arg(step.index, 6, 10, QLatin1Char('0'));
    const QString path = QDir(m_folder).filePath(name);
    if (!step.display->save(path, "PNG")) {
        fail(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    ++m_count;
    // A copy of the image is kept to compare later steps against.
    m_pending = Pending{step.index,      step.startMs, step.startMs,
                        step.intervalMs, name,         step.display->copy()};
}

void FrameWriter::appendPending(std::int64_t duration) {
    m_manifest += QStringLiteral("%1,%2,%3,%4\n")
                      .arg(m_pending->index)
                      .arg(m_pending->start)
                      .arg(duration)
                      .arg(m_pending->file);
}

bool FrameWriter::finish(std::optional<std::int64_t> endMs) {
    if (m_pending && m_error.isEmpty()) {
        // With the last merged step at 900 ms and an interval of 100, end is 1000; an endMs of 950
        // cuts it to 950.
        std::int64_t end = m_pending->lastStart + m_pending->lastInterval;
        if (endMs)
            end = std::min(end, *endMs);
        appendPending(end - m_pending->start);
        m_pending.reset();
    }
    if (!m_error.isEmpty())
        return false;
    QSaveFile f(QDir(m_folder).filePath(QStringLiteral("manifest.csv")));
    // QSaveFile writes to a temporary file and replaces manifest.csv only on commit, so a failed
    // write leaves an existing manifest as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_manifest.toUtf8()) < 0 || !f.commit()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(f.fileName(), f.errorString()));
        return false;
    }
    return true;
}

} // namespace player
