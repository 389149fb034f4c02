// The schedule editor with a large schedule: open and show 5,000 rows, save them with the
// checks, and the timeline of 1,000 rows over 366 days (stretches, and printed).
#include "bench/common/qtmain.h"
#include "common/playlist/playlist.h"
#include "common/playlist/timeline.h"
#include "common/ui/prompter.h"
#include "cuedeck/tfrmsch.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Rows of every kind with times that overlap, as a busy sign's schedule has them.
QStringList scheduleLines(int rows) {
    std::mt19937 rng(7);
    QStringList lines;
    for (int i = 0; i < rows; ++i) {
        const int begin = int(rng() % (23 * 60));
        const int end = begin + 15 + int(rng() % 300);
        const int kind = 1 + int(rng() % 6);
        const QString t1 =
            QStringLiteral("%1:%2").arg(begin / 60).arg(begin % 60, 2, 10, QLatin1Char('0'));
        const QString t2 = end >= 1440 ? QStringLiteral("23:59")
                                       : QStringLiteral("%1:%2").arg(end / 60).arg(end % 60);
        lines << QStringLiteral("c:\\signs\\data\\clip%1.anx;%2;%3;%4;%5;%6;%7")
                     .arg(i)
                     .arg(t1, t2)
                     .arg(kind)
                     .arg(kind == 4 ? QStringLiteral("7,1,3") : QString())
                     .arg(kind == 5 ? QStringLiteral("15,1,31") : QString())
                     .arg(kind == 6 ? QStringLiteral("2024/%1/%2").arg(1 + i % 12).arg(1 + i % 28)
                                    : QString());
    }
    return lines;
}

// The rows of a schedule as its save checks leave them.
QList<playlist::ScheduleRow> checkedRows(int count) {
    QList<playlist::ScheduleRow> rows = playlist::parseSchedule(scheduleLines(count));
    playlist::checkScheduleEntries(rows);
    return rows;
}

struct Fixture {
    QTemporaryDir dir;
    ui::ScriptedPrompter prompter;
    CuedeckEnv env;
    QString file;
    Fixture() {
        qputenv("SIGNSUITE_WINDIR", dir.path().toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", dir.path().toLocal8Bit());
        env.prompter = &prompter;
        file = dir.filePath(QStringLiteral("big.sch"));
        playlist::writeLines(file, scheduleLines(5000));
    }
};

void BM_OpenAndShow5000Rows(benchmark::State& state) {
    Fixture f;
    TfrmSch sch(f.env);
    sch.setSourceFolder(f.dir.path());
    for (auto _ : state) {
        if (!sch.openFile(f.file))
            state.SkipWithError("cannot read");
        sch.show();
        QApplication::processEvents(); // lays out and paints the grid
        sch.hide();
    }
}
BENCHMARK(BM_OpenAndShow5000Rows)->Unit(benchmark::kMillisecond);

void BM_SaveWithChecks5000Rows(benchmark::State& state) {
    Fixture f;
    TfrmSch sch(f.env);
    sch.openFile(f.file);
    const QStringList raw = scheduleLines(5000);
    for (auto _ : state) {
        state.PauseTiming();
        playlist::writeLines(f.file, raw); // un-normalised again, so every check rewrites
        sch.openFile(f.file);
        state.ResumeTiming();
        if (!sch.saveSchFile())
            state.SkipWithError("check failed");
    }
}
BENCHMARK(BM_SaveWithChecks5000Rows)->Unit(benchmark::kMillisecond);

void BM_Timeline1000RowsOver366Days(benchmark::State& state) {
    const QList<playlist::ScheduleRow> rows = checkedRows(1000);
    for (auto _ : state) {
        const playlist::ScheduleTimeline timeline(rows);
        // As signctl prints it: piece by piece, each piece gone once written.
        qsizetype bytes = 0;
        qsizetype lines = 0;
        playlist::writeTimelineReport(timeline, QDate(2024, 1, 1), 366, [&](QByteArrayView piece) {
            bytes += piece.size();
            lines += piece.count('\n');
        });
        state.counters["lines"] = double(lines);
        state.counters["MB"] = double(bytes) / 1e6;
    }
}
BENCHMARK(BM_Timeline1000RowsOver366Days)->Unit(benchmark::kMillisecond);

// The stretches alone, as the printed timeline reads them.
void BM_Stretches1000RowsOver366Days(benchmark::State& state) {
    const QList<playlist::ScheduleRow> rows = checkedRows(1000);
    for (auto _ : state) {
        const playlist::ScheduleTimeline timeline(rows);
        qsizetype stretches = 0;
        qsizetype rowsListed = 0;
        timeline.visitDays(QDate(2024, 1, 1), 366,
                           [&](const QDate&, int, int, std::span<const int> playing) {
                               ++stretches;
                               rowsListed += qsizetype(playing.size());
                           });
        state.counters["stretches"] = double(stretches);
        state.counters["rows listed"] = double(rowsListed);
    }
}
BENCHMARK(BM_Stretches1000RowsOver366Days)->Unit(benchmark::kMillisecond);

// The same as lists of stretches, one list a day with each stretch's rows copied out, as
// the timeline window reads them.
void BM_StretchLists1000RowsOver366Days(benchmark::State& state) {
    const QList<playlist::ScheduleRow> rows = checkedRows(1000);
    for (auto _ : state) {
        const playlist::ScheduleTimeline timeline(rows);
        qsizetype stretches = 0;
        for (int d = 0; d < 366; ++d)
            stretches += timeline.stretches(QDate(2024, 1, 1).addDays(d)).size();
        state.counters["stretches"] = double(stretches);
    }
}
BENCHMARK(BM_StretchLists1000RowsOver366Days)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithQt<QApplication>(argc, argv);
}
