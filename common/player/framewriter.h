#pragma once
// Headless rendering to a folder: every presented screen as a PNG file and a manifest of
// step index, start time and duration, for looking at a message without a window.
#include "common/player/engine.h"

#include <QString>

#include <optional>

namespace player {

class FrameWriter : public PresentSink {
public:
    // Files go into folder, which must exist: "frame-000000.png" ... and "manifest.csv".
    explicit FrameWriter(QString folder);

    void present(const PresentedStep& step) override;
    // Writes the manifest; false (see error()) when a file could not be written.
    bool finish();
    const QString& error() const { return m_error; }
    int framesWritten() const { return m_count; }

private:
    void fail(const QString& message);

    QString m_folder;
    QString m_manifest;
    QString m_error;
    int m_count = 0;
    struct Pending {
        int index;
        std::int64_t start;
        int interval;
        QString file;
    };
    std::optional<Pending> m_pending;
};

} // namespace player
