// The Sign Maintenance window left alone for 10 s with a sign answering every poll: the
// share of one core the polling and the window take (target: under 1 %).
#include "bench/common/cputime.h"
#include "bench/common/qtmain.h"
#include "common/link/linksupervisor.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"
#include "common/ui/prompter.h"
#include "mendo/tmainform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

void BM_MendoIdleOnLine(benchmark::State& state) {
    QTemporaryDir dir;
    // Both folders point at the temporary directory, so whatever the window writes is removed when
    // dir goes out of scope.
    qputenv("SIGNSUITE_WORKDIR", dir.path().toUtf8());
    qputenv("SIGNSUITE_WINDIR", dir.path().toUtf8());
    platform::QtClock clock(platform::QtClock::Wake::OnTime); // as the program runs it
    ui::ScriptedPrompter prompter;
    std::vector<std::unique_ptr<signlink::MemoryTransport>> signs;
    MendoEnv env;
    env.clock = &clock;
    env.prompter = &prompter;
    env.programFolder = dir.path() + QLatin1Char('/');
    env.workFolder = dir.path() + QLatin1Char('/');
    // Each time the window opens a serial port it gets one end of an in-memory pair; the sign end
    // is stored in signs so it stays alive after the lambda returns.
    env.makeSerial = [&signs](const QString&) {
        auto [pc, sign] = signlink::MemoryTransport::pair();
        signlink::MemoryTransport* end = sign.get();
        end->open();
        end->setReceiveHandler([end](QByteArrayView chunk) {
            // Only a chunk of exactly "F" gets the answer "@"; any other bytes go unanswered.
            if (chunk == "F")
                end->write("@");
        });
        signs.push_back(std::move(sign));
        return std::move(pc);
    };
    TMainForm form(env);
    form.show();
    // CPU and wall seconds are summed over iterations, and with one iteration they cover a single
    // 10 s window.
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(10000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        const double c0 = bench::cpuSeconds();
        // The event loop runs the window and its polling undisturbed until the precise 10 s timer
        // quits it.
        loop.exec();
        cpu += bench::cpuSeconds() - c0;
        wall += double(t.nsecsElapsed()) / 1e9;
    }
    // The 1e-9 floor keeps the division defined if no wall time was measured.
    state.counters["cpu_pct_of_core"] = 100.0 * cpu / std::max(1e-9, wall);
    // Records 1 if the supervisor reports the sign on line when the window ends, otherwise 0.
    state.counters["on_line"] = form.supervisor()->onLine() ? 1 : 0;
    form.close();
}

} // namespace

BENCHMARK(BM_MendoIdleOnLine)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    return bench::runWithQt<QApplication>(argc, argv);
}
