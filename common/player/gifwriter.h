#pragma once
// Headless rendering to an animated GIF with the true step timings. GIF delays count in
// hundredths of a second and viewers stretch delays below 2 of them, so steps that follow
// each other faster are merged (the latest screen wins) while the total time stays true;
// unchanged screens only lengthen the frame before them, and each frame stores just the
// rectangle that changed.
#include "common/player/engine.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace player {

class GifWriter : public PresentSink {
public:
    // Opens path for writing a GIF of the sign size; see error() when it cannot.
    GifWriter(const QString& path, int signWidth, int signHeight);
    ~GifWriter() override;

    bool isOpen() const { return m_gif != nullptr; }
    void present(const PresentedStep& step) override;
    // Writes the last frame and closes the file; false (see error()) when writing failed.
    // The last frame lasts until its last step's interval is over, or until endMs when the
    // run was cut there.
    bool finish(std::optional<std::int64_t> endMs = std::nullopt);
    const QString& error() const { return m_error; }
    int framesWritten() const { return m_frames; }

private:
    void emitPending(std::int64_t endMs);
    void fail(const QString& what);

    void* m_gif = nullptr; // GifFileType
    int m_w;
    int m_h;
    QString m_error;
    int m_frames = 0;
    std::vector<std::uint8_t> m_shown;   // what the window would show now (RGB332)
    std::vector<std::uint8_t> m_pending; // screen waiting for its duration
    std::vector<std::uint8_t> m_written; // what the GIF shows after the frames written
    bool m_havePending = false;
    std::int64_t m_pendingStart = 0;
    int m_lastInterval = 1;
    std::int64_t m_lastStart = 0;
};

} // namespace player
