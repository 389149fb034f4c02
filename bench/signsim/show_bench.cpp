// The virtual sign's window: drawing cost of the LED panel, and a real-time run of the
// window at 512 x 256, scale 4, with a travel at the fastest speed (8 ms steps) and with a
// picture that holds: frames drawn per second and the share of one core used.
//
//   signsim_show_bench [--seconds=N]   (real-time runs, default 30 s each)
#include "bench/common/cputime.h"
#include "common/anx/anx.h"
#include "common/anx/packets.h"
#include "common/platform/clock.h"
#include "signsim/ledpanel.h"
#include "signsim/signshow.h"
#include "signsim/signwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

int g_seconds = 30;

QImage noise(int w, int h, std::uint32_t seed) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, gen() & 1 ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
    return img;
}

void BM_LedPanelFullChange(benchmark::State& state) {
    signsim::LedPanel panel(int(state.range(0)));
    const QImage a = noise(512, 256, 1), b = noise(512, 256, 2);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(panel.update(flip ? a : b));
        flip = !flip;
    }
}
BENCHMARK(BM_LedPanelFullChange)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_LedPanelUnchanged(benchmark::State& state) {
    signsim::LedPanel panel(4);
    const QImage a = noise(512, 256, 1);
    panel.update(a);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel.update(a));
}
BENCHMARK(BM_LedPanelUnchanged)->Unit(benchmark::kMillisecond);

// Counts the paints that reach the window.
class CountingWindow : public signsim::SignWindow {
public:
    using SignWindow::SignWindow;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        SignWindow::paintEvent(e);
    }
};

// Plays what disk holds in a 512 x 256 window at scale 4 for the benchmark's seconds.
void runWindow(const QString& what, const std::function<void(QTemporaryDir&)>& fill) {
    QTemporaryDir dir;
    fill(dir);
    platform::QtClock clock;
    signsim::SignConfig config;
    config.diskFolder = dir.path();
    signsim::SignCore core(clock, config);
    core.setDimming(2);
    CountingWindow window(1, 512, 256, 4);
    signsim::SignShow show(core, clock, 512, 256, window, QString());
    window.show();
    show.start();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = bench::cpuSeconds();
    QTimer::singleShot(g_seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    const double secs = wall.elapsed() / 1000.0;
    const double cpu = bench::cpuSeconds() - cpu0;
    std::printf("%-28s %5.1f s: %7.1f frames drawn/s, CPU %5.2f %% of one core\n",
                what.toUtf8().constData(), secs, window.paints / secs, 100.0 * cpu / secs);
}

// A 512 x 256 message travelling in from the right at speed E, over and over: lit is the
// share of LEDs on (noise: every LED changes at every step, the worst case).
void travel(const QString& what, int litPercent) {
    runWindow(what, [litPercent](QTemporaryDir& dir) {
        QByteArray out;
        anx::appendHeader(out, 1);
        anx::FrameRecord r;
        r.w = 512;
        r.h = 256;
        r.functions = "L";
        r.speed = 'E';
        anx::appendRecord(out, r);
        std::vector<std::uint8_t> pic(512 * 256);
        std::mt19937 gen(3);
        for (std::size_t i = 0; i < pic.size(); ++i) {
            // Text-like: lines of lit blocks on black; noise: half the LEDs on at random.
            const int x = int(i % 512), y = int(i / 512);
            const bool lit = litPercent >= 50 ? (gen() & 1)
                                              : ((y / 8) % 2 == 0 && (x / 6) % 3 == 0 &&
                                                 int(gen() % 100) < litPercent * 6);
            pic[i] = lit ? 0xE0 : 0x00;
        }
        anx::encodePackets(pic.data(), int(pic.size()), out);
        QFile f(dir.filePath("MOVE.ANX"));
        f.open(QIODevice::WriteOnly);
        f.write(out);
        f.close();
        QFile seq(dir.filePath("RUN.SEQ"));
        seq.open(QIODevice::WriteOnly);
        seq.write("MOVE.ANX\r\n");
    });
}

void realTimeRuns() {
    travel(QStringLiteral("travel of text, 8 ms steps"), 10);
    travel(QStringLiteral("travel of noise, 8 ms steps"), 50);
    runWindow(QStringLiteral("picture holding"), [](QTemporaryDir& dir) {
        noise(512, 256, 4).save(dir.filePath("HOLD.BMP"), "BMP");
        QFile seq(dir.filePath("RUN.SEQ"));
        seq.open(QIODevice::WriteOnly);
        seq.write("HOLD.BMP\r\n");
    });
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            g_seconds = std::atoi(argv[i] + 10);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    realTimeRuns();
    benchmark::Shutdown();
    return 0;
}
