// Picture packets against a plain copy of the same 512 x 256 frame, and whole-message save
// and load of 500 frames of 128 x 32.
#include "common/anx/anx.h"
#include "common/anx/packets.h"
#include "common/anx/rgb332.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Frames are one byte per pixel, so a 512 x 256 frame is 131,072 bytes; this size is what every
// byte count below is measured against.
constexpr int kW = 512;
constexpr int kH = 256;

// The enumerators' values are what DenseRange(0, 2) passes as state.range(0) and what setLabel
// indexes its names with, so their order has to stay the same in all three places.
enum Content { Photo, TextOnBlack, Solid };

std::vector<std::uint8_t> frame(Content content, int w = kW, int h = kH) {
    std::vector<std::uint8_t> pic(std::size_t(w) * h, 0);
    // A fixed seed makes every call with the same content and size give the same picture, so
    // encode and decode always work on identical input.
    std::mt19937 rng(42);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t& p = pic[std::size_t(y) * w + x];
            switch (content) {
            case Photo: {
                // Smooth shading with sensor noise, as a photograph reduced to 8 bits.
                const int n = static_cast<int>(rng() % 24) - 12;
                auto c = [&](int v) {
                    return static_cast<std::uint8_t>(std::clamp(v + n, 0, 255));
                };
                // Each channel is a gradient before noise, e.g. x = 256 of w = 512 gives red 256 *
                // 255 / 512 = 127.
                p = anx::toRgb332(c(x * 255 / w), c(y * 255 / h), c((x + y) * 255 / (w + h)));
                break;
            }
            case TextOnBlack: {
                // Lines of 8 x 16 glyph cells, each pixel of a glyph lit with 1 in 3 chance.
                const bool inLine = (y / 16) % 2 == 0 && (x / 8) % 4 != 3;
                p = inLine && rng() % 3 == 0 ? 0xE0 : 0x00;
                break;
            }
            case Solid:
                p = 0x1C;
                break;
            }
        }
    }
    return pic;
}

void setLabel(benchmark::State& state, Content c) {
    static const char* const names[] = {"photo", "text-on-black", "solid"};
    state.SetLabel(names[c]);
}

void BM_Memcpy(benchmark::State& state) {
    // Plain copy of the photo frame as the baseline; DoNotOptimize and ClobberMemory keep the copy
    // from being dropped as unused.
    const auto pic = frame(Photo);
    std::vector<std::uint8_t> out(pic.size());
    for (auto _ : state) {
        std::memcpy(out.data(), pic.data(), pic.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(pic.size()));
}
BENCHMARK(BM_Memcpy);

void BM_Decode(benchmark::State& state) {
    const auto content = static_cast<Content>(state.range(0));
    const auto pic = frame(content);
    QByteArray packets;
    // Encoding happens once, before the loop, so only decodePackets is timed.
    anx::encodePackets(pic.data(), pic.size(), packets);
    std::vector<std::uint8_t> out(pic.size());
    const auto* in = reinterpret_cast<const std::uint8_t*>(packets.constData());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            anx::decodePackets(in, std::size_t(packets.size()), out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    // Throughput counts decoded frame bytes, as in BM_Memcpy, while packet_bytes shows how large
    // the encoded form of this content was.
    state.SetBytesProcessed(state.iterations() * std::int64_t(pic.size()));
    state.counters["packet_bytes"] = double(packets.size());
    setLabel(state, content);
}
BENCHMARK(BM_Decode)->DenseRange(0, 2);

void BM_Encode(benchmark::State& state) {
    const auto content = static_cast<Content>(state.range(0));
    const auto pic = frame(content);
    QByteArray packets;
    packets.reserve(qsizetype(pic.size() * 2));
    for (auto _ : state) {
        // Emptied each time so encodePackets writes a fresh encoding rather than appending to the
        // last one.
        packets.resize(0);
        anx::encodePackets(pic.data(), pic.size(), packets);
        benchmark::DoNotOptimize(packets.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(pic.size()));
    setLabel(state, content);
}
BENCHMARK(BM_Encode)->DenseRange(0, 2);

anx::Message message500() {
    anx::Message m;
    const auto text = frame(TextOnBlack, 128, 32);
    const auto photo = frame(Photo, 128, 32);
    // Even i takes the photo picture and odd i the text picture, 250 frames of each.
    for (int i = 0; i < 500; ++i) {
        anx::Frame f;
        f.record.w = 128;
        f.record.h = 32;
        f.record.functions = "LA500l";
        f.record.speed = 'C';
        f.picture = i % 2 ? text : photo;
        m.frames.append(f);
    }
    return m;
}

void BM_Save500(benchmark::State& state) {
    QTemporaryDir dir;
    const anx::Message m = message500();
    const QString path = dir.filePath("BENCH.ANX");
    for (auto _ : state) {
        if (!anx::saveAnx(path, m).ok())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save500)->Unit(benchmark::kMillisecond);

void BM_Load500(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("BENCH.ANX");
    // The file is written once before the loop, so only loadAnx is timed; a load that does not
    // bring back all 500 frames counts as a failure.
    if (!anx::saveAnx(path, message500()).ok())
        state.SkipWithError("save failed");
    for (auto _ : state) {
        anx::Message m;
        if (!anx::loadAnx(path, m).ok() || m.frames.size() != 500)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_Load500)->Unit(benchmark::kMillisecond);

} // namespace

// Only Qt containers and QTemporaryDir are used here, so no Qt application object is made.
BENCHMARK_MAIN();
