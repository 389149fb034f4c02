// Sends a 1 MiB file to a real signsim process over loopback TCP with the transfer engine on
// real time, and compares the wall time with what the protocol itself prescribes: 30 ms
// before each of the 515 packets, "Sending %s " for 250 ms, " Trans OK " for 500 ms, the
// 100 ms close timer and 1.5 s of "Sign is copying file" (17.80 s). The connection is made
// before the clock starts, so the connecting status cycle is not part of the figure.
#include "bench/common/cputime.h"
#include "bench/common/qtmain.h"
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
#include <optional>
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
using Steady = std::chrono::steady_clock;

double usBetween(Steady::time_point a, Steady::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The TCP link with the moments of every exchange noted: when the engine wrote to the sign,
// and when the sign's answer reached the engine.
class WatchedLink : public signlink::Transport {
public:
    WatchedLink() {
        m_tcp.setReceiveHandler([this](QByteArrayView b) {
            const auto now = Steady::now();
            if (m_wrote) {
                answerUs.push_back(usBetween(*m_wrote, now));
                m_wrote.reset();
            }
            lastAnswer = now;
            deliver(b);
        });
        m_tcp.setErrorHandler([this](const QString& t) { reportError(t); });
        m_tcp.setConnectedHandler([this] { reportConnected(); });
    }
    void setAddress(const QString& host, quint16 port) { m_tcp.setAddress(host, port); }
    bool open() override { return m_tcp.open(); }
    bool isOpen() const override { return m_tcp.isOpen(); }
    bool write(QByteArrayView bytes) override {
        const bool ok = m_tcp.write(bytes);
        m_wrote = Steady::now();
        return ok;
    }
    void close() override { m_tcp.close(); }
    QString errorString() const override { return m_tcp.errorString(); }

    std::vector<double> answerUs; // last write to the answer's arrival
    std::optional<Steady::time_point> lastAnswer;

private:
    signlink::TcpTransport m_tcp;
    std::optional<Steady::time_point> m_wrote;
};

// The real clock, with each 30 ms pause watched: how long after the sign's answer it was
// asked for, how long after its deadline the call ran, and how long the call (the writes)
// took.
class PauseWatch : public platform::Clock {
public:
    explicit PauseWatch(const WatchedLink& link) : m_link(link) {}
    std::int64_t nowMs() const override { return m_clock.nowMs(); }
    QDateTime localDateTime() const override { return m_clock.localDateTime(); }
    platform::TimerId callAfter(std::int64_t ms, std::function<void()> fn) override {
        if (ms != 30)
            return m_clock.callAfter(ms, std::move(fn));
        const auto asked = Steady::now();
        if (m_link.lastAnswer)
            reactUs.push_back(usBetween(*m_link.lastAnswer, asked));
        const auto due = asked + std::chrono::milliseconds(ms);
        return m_clock.callAfter(ms, [this, due, fn = std::move(fn)] {
            const auto ran = Steady::now();
            lateUs.push_back(usBetween(due, ran));
            fn();
            writeUs.push_back(usBetween(ran, Steady::now()));
        });
    }
    void cancel(platform::TimerId id) override { m_clock.cancel(id); }
    std::vector<double> reactUs, lateUs, writeUs;

private:
    const WatchedLink& m_link;
    platform::QtClock m_clock{platform::QtClock::Wake::OnTime};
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

    WatchedLink link;
    PauseWatch clock(link);
    QuietHost host;
    signlink::TransferEngine engine(clock, host);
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
    // Where the time beyond each pause goes, medians in microseconds.
    if (!clock.lateUs.empty()) {
        std::vector<double> late = clock.lateUs;
        std::sort(late.begin(), late.end());
        state.counters["pause_late_median_us"] = late[late.size() / 2];
        state.counters["pause_late_p95_us"] = late[late.size() * 95 / 100];
    }
    state.counters["write_us"] = median(clock.writeUs);
    state.counters["answer_us"] = median(link.answerUs);
    state.counters["react_us"] = median(clock.reactUs);
    state.SetBytesProcessed(std::int64_t(n) * 1024 * 1024);
    sim.terminate();
    sim.waitForFinished(5000);
}

BENCHMARK(BM_Send1MiBOverTcp)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithQt<QCoreApplication>(argc, argv);
}
