#pragma once
// Headless rendering to a folder: every screen shown as a PNG file and a manifest of step
// index, start time and duration, for looking at a message without a window. Steps that show
// the same screen as the one before are one file whose duration covers them all, so a long
// hold is one frame, not thousands.
#include "common/player/engine.h"

#include <QImage>
#include <QString>

#include <optional>

namespace player {

class FrameWriter : public PresentSink {
public:
    // Files go into folder, which must exist: "frame-000000.png" ... and "manifest.csv".
    explicit FrameWriter(QString folder);

    // Removes what an earlier recording left in the folder: its "frame-NNNNNN.png" files and
    // "manifest.csv", no other file. False (see error()) when one cannot be removed.
    bool removeEarlierFrames();

    void present(const PresentedStep& step) override;
    // Writes the manifest; false (see error()) when a file could not be written. The last
    // screen lasts until its last step's interval is over, or until endMs when the run was
    // cut there.
    bool finish(std::optional<std::int64_t> endMs = std::nullopt);
    const QString& error() const { return m_error; }
    int framesWritten() const { return m_count; }

private:
    void fail(const QString& message);
    void appendPending(std::int64_t duration);

    QString m_folder;
    QString m_manifest;
    QString m_error;
    int m_count = 0;
    struct Pending {
        int index;
        std::int64_t start;
        std::int64_t lastStart; // start of the latest step merged into this screen
        int lastInterval;
        QString file;
        QImage screen;
    };
    std::optional<Pending> m_pending;
};

} // namespace player
