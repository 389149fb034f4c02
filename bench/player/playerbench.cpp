// Playback costs: one full step at the largest screen, step timing on real time, and the CPU
// a hold costs while the process sleeps between steps.
#include "bench/common/cputime.h"
#include "common/anx/anx.h"
#include "common/anx/packets.h"
#include "common/platform/clock.h"
#include "common/player/engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct FrameSpec {
    int w, h;
    QByteArray functions;
    char speed;
    std::uint8_t background;
};

// A message of full-size frames with a striped picture (half of it black, so a background
// shows through).
QString writeMessage(const QTemporaryDir& dir, const std::vector<FrameSpec>& frames) {
    QByteArray out;
    anx::appendHeader(out, std::uint16_t(frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameSpec& f = frames[i];
        anx::FrameRecord r;
        r.index = std::uint16_t(i);
        r.w = std::uint16_t(f.w);
        r.h = std::uint16_t(f.h);
        r.functions = f.functions;
        r.speed = std::uint8_t(f.speed);
        r.background = f.background;
        anx::appendRecord(out, r);
        std::vector<std::uint8_t> pic(std::size_t(f.w) * f.h);
        for (std::size_t k = 0; k < pic.size(); ++k)
            pic[k] = (k / 7) % 2 ? std::uint8_t(k * 37) : 0;
        anx::encodePackets(pic.data(), pic.size(), out);
    }
    const QString path = dir.filePath(QStringLiteral("BENCH.ANX"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(out);
    return path;
}

class Timestamps : public player::PresentSink {
public:
    explicit Timestamps(platform::Clock& clock) : m_clock(clock) {}
    void present(const player::PresentedStep& step) override {
        benchmark::DoNotOptimize(step.display->constBits());
        times.push_back(m_clock.nowMs());
    }
    std::vector<std::int64_t> times;

private:
    platform::Clock& m_clock;
};

QCoreApplication& app();

// Plays path on the real clock at 512 x 256 until it ends; sink gets the clock's times.
struct RealRun {
    explicit RealRun(const QString& path) : sink(clock), engine(clock, random, sink, 512, 256) {
        QEventLoop loop;
        engine.play(path, [&] { loop.quit(); });
        loop.exec();
    }
    platform::QtClock clock;
    player::SeededRandom random;
    Timestamps sink;
    player::Engine engine;
};

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "player_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

// One step of a 512 x 256 frame over a 512 x 256 background: clear, draw the picture,
// fill its black pixels from the background, expand into the display picture, present.
void BM_FullStep(benchmark::State& state) {
    QTemporaryDir dir;
    // Enough hold steps (99 minutes a frame) that a fast step never runs out of them.
    std::vector<FrameSpec> frames{{512, 256, "A1", 'C', 1}};
    frames.insert(frames.end(), 20, {512, 256, "m99", 'C', 1});
    const QString path = writeMessage(dir, frames);
    platform::VirtualClock clock;
    player::SeededRandom random;
    Timestamps sink(clock);
    player::Engine engine(clock, random, sink, 512, 256);
    engine.play(path, [] {});
    clock.advance(1); // the background frame
    for (auto _ : state) {
        clock.advance(1000); // exactly one hold step
        if (!engine.isPlaying()) {
            state.SkipWithError("the message ended before the measurement");
            break;
        }
    }
    state.counters["steps"] = double(engine.stepsPresented());
}
BENCHMARK(BM_FullStep)->Unit(benchmark::kMillisecond);

// 500+ steps of 8 ms on the real clock: mean and longest step length.
void BM_RealTimeSteps(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    // Two travels across a 512-wide sign at speed E: 514 steps of 8 ms, full-size drawing.
    const QString path = writeMessage(dir, {{512, 256, "LL", 'E', 0}});
    for (auto _ : state) {
        RealRun run(path);
        const std::vector<std::int64_t>& t = run.sink.times;
        std::vector<double> steps;
        for (std::size_t i = 1; i < t.size(); ++i)
            steps.push_back(double(t[i] - t[i - 1]));
        double sum = 0, longest = 0;
        for (double s : steps) {
            sum += s;
            longest = std::max(longest, s);
        }
        state.counters["steps"] = double(steps.size());
        state.counters["mean_ms"] = steps.empty() ? 0 : sum / double(steps.size());
        state.counters["max_ms"] = longest;
        std::vector<double> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        state.counters["p99_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
        if (qEnvironmentVariableIsSet("PLAYER_BENCH_VERBOSE"))
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (steps[i] > 12)
                    fprintf(stderr, "step %zu took %.0f ms\n", i + 1, steps[i]);
        state.counters["over_12ms"] =
            double(std::count_if(steps.begin(), steps.end(), [](double s) { return s > 12; }));
    }
}
BENCHMARK(BM_RealTimeSteps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

using bench::cpuSeconds;

// A 10-second hold on the real clock: the process sleeps between its 1-second steps.
void BM_HoldCpu(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    const QString path = writeMessage(dir, {{512, 256, "s10", 'C', 0}});
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wallTimer;
        wallTimer.start();
        RealRun run(path);
        const double wall = double(wallTimer.elapsed()) / 1000.0;
        state.counters["wall_s"] = wall;
        state.counters["cpu_percent"] = 100.0 * (cpuSeconds() - cpu0) / wall;
    }
}
BENCHMARK(BM_HoldCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
