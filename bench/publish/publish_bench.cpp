// Publishes a 1 MiB picture to a group of 20 virtual signs (one "signsim --signs 20", each on
// a loopback address of its own) with the group publisher on real time over TCP, and compares
// the whole publish with one 1 MiB send to one sign of the same fleet in the same run. The
// group is served side by side, so it should take little more than one sign does; every
// sign's copy is compared byte for byte with the file, and the sending process's processor
// time is set against the wall time.
#include "bench/common/cputime.h"
#include "bench/common/qtmain.h"
#include "bench/common/signsim.h"
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/publish/publisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kSigns = 20;

QByteArray picture() {
    QByteArray data(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 31 + i / 1021) & 0xFF);
    return data;
}

struct Timed {
    double wall = 0;
    double cpu = 0;
    bool allOk = false;
};

// Publishes file under signName to the signs and waits until every sign has ended.
Timed publishTo(const QList<publish::SignTarget>& signs, const QString& file,
                const QString& signName, const QString& work) {
    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    publish::GroupPublisher::Links links;
    links.makeTcp = [](const QString& host, quint16 port) {
        return signlink::tcpLinkTo(host, port);
    };
    publish::GroupPublisher p(clock, links);
    p.setWorkFolder(work);
    p.setMaxLinks(kSigns);
    publish::GroupJob job;
    job.group = QStringLiteral("Hall");
    job.command = QStringLiteral("send");
    job.steps = {{signlink::Operation::SendFile, file, signName}};
    QEventLoop loop;
    p.onFinished = [&] {
        loop.quit();
    };
    Timed t;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = bench::cpuSeconds();
    if (p.start(job, signs))
        loop.exec();
    t.cpu = bench::cpuSeconds() - c0;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.allOk = true;
    for (const publish::SignOutcome& o : p.outcomes())
        t.allOk = t.allOk && o.state == publish::SignState::Done;
    return t;
}

void BM_PublishToTwentySigns(benchmark::State& state) {
    QTemporaryDir tmp;
    QProcess sim;
    const QString disk = tmp.path() + QStringLiteral("/disk");
    QDir().mkpath(disk);
    const quint16 port = bench::startSignsim(
        sim, disk,
        {QStringLiteral("--signs"), QString::number(kSigns), QStringLiteral("--tcp"),
         QStringLiteral("127.0.0.2:0"), QStringLiteral("--free"), QStringLiteral("1000000000")});
    if (!port) {
        state.SkipWithError("signsim did not start");
        return;
    }
    const QByteArray data = picture();
    const QString file = tmp.path() + QStringLiteral("/BIG.BMP");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    QList<publish::SignTarget> hall;
    for (int n = 0; n < kSigns; ++n) {
        publish::SignTarget t;
        t.name = QStringLiteral("Hall %1").arg(n + 1);
        t.tcp = true;
        t.host = QStringLiteral("127.0.0.%1").arg(n + 2);
        t.port = port;
        hall << t;
    }

    int round = 0;
    double one = 0, group = 0, cpu = 0;
    bool identical = true, ok = true;
    for (auto _ : state) {
        ++round;
        // One sign alone, then the whole group, each under a name of its own.
        const Timed single =
            publishTo({hall.first()}, file, QStringLiteral("ONE%1.BMP").arg(round), tmp.path());
        const Timed all = publishTo(hall, file, QStringLiteral("ALL%1.BMP").arg(round), tmp.path());
        one += single.wall;
        group += all.wall;
        cpu += all.cpu / all.wall;
        ok = ok && single.allOk && all.allOk;
        for (int n = 1; n <= kSigns; ++n) {
            QFile copy(QStringLiteral("%1/%2/ALL%3.BMP").arg(disk).arg(n).arg(round));
            identical = identical && copy.open(QIODevice::ReadOnly) && copy.readAll() == data;
        }
    }
    if (!ok)
        state.SkipWithError("a sign did not end with Trans OK");
    const double rounds = std::max(1, round);
    state.counters["one_sign_s"] = one / rounds;
    state.counters["group_s"] = group / rounds;
    state.counters["ratio"] = group / std::max(1e-9, one);
    state.counters["sender_cpu_pct"] = 100.0 * cpu / rounds;
    state.counters["identical"] = identical ? 1 : 0;
    state.SetBytesProcessed(std::int64_t(round) * kSigns * data.size());
    sim.terminate();
    sim.waitForFinished(5000);
}

BENCHMARK(BM_PublishToTwentySigns)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithQt<QCoreApplication>(argc, argv);
}
