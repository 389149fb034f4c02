// ANX files as the player and the editor read them.
#include "common/anx/anx.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // This is the player's frame-by-frame reading path.
    const anx::PlayerReader player(bytes);
    if (player.valid()) {
        std::int64_t offset = anx::PlayerReader::firstOffset();
        anx::FrameRecord record;
        std::vector<std::uint8_t> picture;
        // At most frameCount frames are read, each one starting at the offset the previous read
        // returned.
        for (int left = player.frameCount(); left > 0; --left) {
            std::int64_t next = 0;
            if (player.readFrame(offset, record, picture, next) != anx::FrameStatus::Ok)
                break;
            // Each read must move strictly forward, which keeps the walk finite, and must give w*h
            // picture bytes.
            if (picture.size() != std::size_t(record.w) * record.h || next <= offset)
                std::abort();
            offset = next;
        }
    }

    anx::Message message;
    const anx::IoResult r = anx::decodeAnx(bytes, nullptr, message);
    // A failed decode must leave no frames behind.
    if (!r.ok() && !message.frames.isEmpty())
        std::abort();
    for (const anx::Frame& f : message.frames) {
        if (f.picture.size() != std::size_t(f.record.w) * f.record.h)
            std::abort();
    }
    // What was read writes back to the same frames.
    if (r.ok()) {
        // Round trip: what was decoded is encoded and decoded again, and must give the same number
        // of frames.
        anx::Message again;
        if (!anx::decodeAnx(anx::encodeAnx(message), nullptr, again).ok() ||
            again.frames.size() != message.frames.size())
            std::abort();
    }
    return 0;
}
