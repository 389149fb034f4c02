// Sends a 1 MiB file to a real signsim process over loopback TCP with the transfer engine on
// real time, and compares the wall time with what the protocol itself prescribes: 30 ms
// before each of the 515 packets, "Sending %s " for 250 ms, " Trans OK " for 500 ms, the
// 100 ms close timer and 1.5 s of "Sign is copying file" (17.80 s). The connection is made
// before the clock starts, so the connecting status cycle is not part of the figure.
#include "bench/common/cputime.h"
#include "bench/common/signsim.h"
#include "common/link/tcptransport.h"
#include "common/link/transferengine.h"
#include "common/platform/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr double kFloorSeconds = 0.250 + 515 * 0.030 + 0.500 + 0.100 + 1.500;

struct QuietHost : signlink::TransferHost {
    std::function<void()> done;
    void showStatus(const QString&) override {}
    void setGauge(int) override {}
    void showMessage(const QString& t, const QString&) override { qWarning("%s", qPrintable(t)); }
    bool askQuestion(const QString&, const QString&) override { return false; }
    std::optional<signlink::DateTimeEntry> askDateTime(signlink::DateTimeGroup) override {
        return {};
    }
    void finished(signlink::Result) override {
        if (done)
            done();
    }
};

using bench::cpuSeconds;

// The real clock, with the lateness of every 30 ms pause recorded: how long after its
// deadline the call ran.
class PauseWatch : public platform::Clock {
public:
    std::int64_t nowMs() const override { return m_clock.nowMs(); }
    QDateTime localDateTime() const override { return m_clock.localDateTime(); }
    platform::TimerId callAfter(std::int64_t ms, std::function<void()> fn) override {
        if (ms != 30)
            return m_clock.callAfter(ms, std::move(fn));
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        return m_clock.callAfter(ms, [this, due, fn = std::move(fn)] {
            lateUs.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - due)
                    .count());
            fn();
        });
    }
    void cancel(platform::TimerId id) override { m_clock.cancel(id); }
    std::vector<double> lateUs;

private:
    platform::QtClock m_clock;
};

void BM_Send1MiBOverTcp(benchmark::State& state) {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("disk"));
    QProcess sim;
    const quint16 port =
        bench::startSignsim(sim, tmp.path() + QStringLiteral("/disk"),
                            {QStringLiteral("--free"), QStringLiteral("1000000000")});
    if (!port) {
        state.SkipWithError("signsim did not start");
        return;
    }
    const QString file = tmp.path() + QStringLiteral("/BIG.BMP");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1024, Qt::Uninitialized);
        for (int i = 0; i < 1024; ++i) {
            for (int j = 0; j < block.size(); ++j)
                block[j] = char((i * 31 + j * 7) & 0xFF);
            f.write(block);
        }
    }

    PauseWatch clock;
    QuietHost host;
    signlink::TransferEngine engine(clock, host);
    signlink::TcpTransport link;
    link.setAddress(QStringLiteral("127.0.0.1"), port);
    engine.attach(&link);
    signlink::EngineSettings settings;
    settings.linkHeldOpen = true;
    engine.setSettings(settings);

    int n = 0;
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            QEventLoop wait;
            link.setConnectedHandler([&] { wait.quit(); });
            link.open();
            QTimer::singleShot(5000, &wait, &QEventLoop::quit);
            if (!link.isOpen())
                wait.exec();
            engine.attach(&link);
        }
        signlink::OperationArgs args;
        args.text = file;
        args.remoteName = QStringLiteral("BIG%1.BMP").arg(++n);
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuSeconds();
        QEventLoop loop;
        host.done = [&] {
            loop.quit();
        };
        engine.start(signlink::Operation::SendFile, args);
        loop.exec();
        cpu += cpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (engine.lastResult() != signlink::Result::TransOk)
            state.SkipWithError("the send did not end with Trans OK");

        state.PauseTiming();
        link.close();
        state.ResumeTiming();
    }
    const double per = wall / std::max(1, n);
    state.counters["wall_s"] = per;
    state.counters["floor_s"] = kFloorSeconds;
    state.counters["ratio"] = per / kFloorSeconds;
    // What each of the 515 exchanges costs beyond its 30 ms pause (timer lateness, both
    // processes' wake-ups, the loopback).
    state.counters["over_ms_per_packet"] = (per - kFloorSeconds) * 1000.0 / 515;
    state.counters["pc_cpu_pct"] = 100.0 * cpu / std::max(1e-9, wall);
    if (!clock.lateUs.empty()) {
        std::sort(clock.lateUs.begin(), clock.lateUs.end());
        state.counters["pause_late_median_us"] = clock.lateUs[clock.lateUs.size() / 2];
        state.counters["pause_late_p95_us"] = clock.lateUs[clock.lateUs.size() * 95 / 100];
    }
    state.SetBytesProcessed(std::int64_t(n) * 1024 * 1024);
    sim.terminate();
    sim.waitForFinished(5000);
}

BENCHMARK(BM_Send1MiBOverTcp)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
