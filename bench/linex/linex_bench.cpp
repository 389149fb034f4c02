// The Multi-line Editor's speed: a page of 100 frames x 300 characters drawn with the glyphs
// cached (limit 50 ms), a character typed into a full line and the line redrawn (2 ms), a
// message of 255 pages x 4 frames x 300 characters saved as LNX and TXT (500 ms) and opened
// (300 ms), `linex --export` of the largest page file, 255 pages x 100 frames (22 MB), as a
// process of its own (under 1 s and 100 MB), and 100 records sent to a signsim process over
// loopback TCP (at least 150 ms between writes, within 15.5 s from the start of the send).
#include "bench/common/qtmain.h"
#include "bench/common/signsim.h"
#include "common/fonts/ptneditorfonts.h"
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/settings/inifile.h"
#include "common/signtext/pagedata.h"
#include "linex/core/billline.h"
#include "linex/core/billrender.h"
#include "linex/core/message.h"
#include "linex/core/sender.h"
#include "linex/core/sendmsg.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QString binFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin");
}

// A full line: 300 characters cycling through fonts, colours and kinds.
linex::BillLine fullLine() {
    linex::BillLine line(8000, 16);
    for (int i = 0; i < linex::kBillCells; ++i)
        line.type(33 + i % 90, i % 7, i % 5, i % 3);
    return line;
}

void BM_DrawPage100x300(benchmark::State& state) {
    fonts::PtnEditorFonts fonts;
    if (!fonts.open(binFolder())) {
        state.SkipWithError("editor fonts missing");
        return;
    }
    linex::BillRenderer renderer(fonts);
    // Every one of the 300 characters lies on the line's picture, none is clipped away.
    const linex::BillLine line = fullLine();
    QImage frame(line.widthOf(linex::kBillCells) * linex::kBillZoom, 31, QImage::Format_RGB32);
    renderer.paint(frame, line, true); // glyphs cached
    for (auto _ : state) {
        for (int f = 0; f < 100; ++f)
            renderer.paint(frame, line, true);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_DrawPage100x300)->Unit(benchmark::kMillisecond);

void BM_TypeIntoFullLine(benchmark::State& state) {
    fonts::PtnEditorFonts fonts;
    if (!fonts.open(binFolder())) {
        state.SkipWithError("editor fonts missing");
        return;
    }
    linex::BillRenderer renderer(fonts);
    linex::BillLine line = fullLine();
    QImage img(575, 31, QImage::Format_RGB32);
    renderer.paint(img, line, true);
    int i = 0;
    for (auto _ : state) {
        line.setCaret(1 + i++ % 50);
        const linex::BillEdit e = line.type('A' + i % 26, i % 7, 0, 0);
        renderer.drawRow(img, line, e.redrawFrom, 0);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_TypeIntoFullLine)->Unit(benchmark::kMicrosecond);

QList<signtext::TPageData> bigMessage() {
    QList<signtext::TPageData> pages;
    const linex::BillLine line = fullLine();
    for (int p = 0; p < 255; ++p) {
        signtext::TPageData page;
        page.name = QStringLiteral("Page %1").arg(p + 1);
        for (int m = 0; m < 4; ++m)
            line.store(page.text[m], page.font[m], page.color[m], page.kind[m]);
        pages.append(page);
    }
    return pages;
}

void BM_Save255Pages(benchmark::State& state) {
    QTemporaryDir dir;
    const QList<signtext::TPageData> pages = bigMessage();
    settings::Tsysinfo info;
    const signtext::BuildOptions o = linex::buildOptions(info, 1, false, dir.filePath("BIG.TXT"));
    for (auto _ : state) {
        QString why;
        if (!linex::saveMessage(pages, o, &why))
            state.SkipWithError(qPrintable(why));
    }
}
BENCHMARK(BM_Save255Pages)->Unit(benchmark::kMillisecond);

void BM_Open255Pages(benchmark::State& state) {
    QTemporaryDir dir;
    settings::Tsysinfo info;
    QString why;
    linex::saveMessage(bigMessage(), linex::buildOptions(info, 1, false, dir.filePath("BIG.TXT")),
                       &why);
    for (auto _ : state) {
        const signtext::PageFileResult r = linex::openMessage(dir.filePath("BIG.TXT"), 4);
        if (r.pages.size() != 255)
            state.SkipWithError("pages missing");
    }
}
BENCHMARK(BM_Open255Pages)->Unit(benchmark::kMillisecond);

// The largest message: 255 pages of 100 frames, each frame as many characters as a page file
// gives back (199), in changing fonts, colours and kinds.
QByteArray largestPageFile() {
    QList<signtext::TPageData> pages;
    QByteArray text, font, colour, kind;
    for (int i = 0; i < 199; ++i) {
        text.append(char(33 + i % 90));
        font.append(char('0' + i % 7));
        colour.append(char('0' + i % 6));
        kind.append(char('0' + i % 3));
    }
    for (int p = 0; p < signtext::kMaxPages; ++p) {
        signtext::TPageData page;
        page.name = QStringLiteral("Page %1").arg(p + 1);
        for (int m = 0; m < signtext::kMaxFrames; ++m) {
            page.text[m] = text;
            page.font[m] = font;
            page.color[m] = colour;
            page.kind[m] = kind;
            page.func[m] = std::uint8_t(m % 10);
        }
        pages.append(page);
    }
    return signtext::pageFileContent(pages, signtext::kMaxFrames);
}

void BM_Export22MBPageFile(benchmark::State& state) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("settings"));
    QDir(dir.path()).mkpath(QStringLiteral("work"));
    settings::IniFile(dir.filePath(QStringLiteral("settings/LINEX.INI")))
        .writeString(QStringLiteral("Screen"), QStringLiteral("Frames"), QStringLiteral("100"));
    // The file is made by a child of its own: the memory it takes would stay with this
    // process and be counted into the program's peak, as a program started from here
    // begins with this process's memory.
    const QString bigPath = dir.filePath(QStringLiteral("BIG.LNX"));
    if (const pid_t maker = fork(); maker == 0) {
        const QByteArray content = largestPageFile();
        QFile big(bigPath);
        _exit(big.open(QIODevice::WriteOnly) && big.write(content) == content.size() ? 0 : 1);
    } else {
        int made = 1;
        if (maker < 0 || waitpid(maker, &made, 0) != maker || !WIFEXITED(made) ||
            WEXITSTATUS(made) != 0) {
            state.SkipWithError("cannot write the page file");
            return;
        }
    }
    const qint64 fileSize = QFileInfo(bigPath).size();

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SIGNSUITE_", 0) != 0)
            env.emplace_back(*e);
    env.push_back("SIGNSUITE_WINDIR=" + dir.filePath(QStringLiteral("settings")).toStdString());
    env.push_back("SIGNSUITE_WORKDIR=" + dir.filePath(QStringLiteral("work")).toStdString());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = (binFolder() + QStringLiteral("/linex")).toStdString();
    std::string export_ = "--export";
    std::string in = dir.filePath(QStringLiteral("BIG.LNX")).toStdString();
    std::string out = dir.filePath(QStringLiteral("BIG.TXT")).toStdString();
    char* argv[] = {program.data(), export_.data(), in.data(), out.data(), nullptr};
    long peakKb = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // fork, not posix_spawn: a child that borrows this process's memory until it runs
        // the program would carry this process's high-water mark into its own; a fork
        // carries only what this process holds now.
        const pid_t pid = fork();
        if (pid == 0) {
            // Its warnings (every frame is wider than the sign) would only clutter the
            // figures.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        if (pid < 0) {
            state.SkipWithError("linex did not start");
            break;
        }
        int status = 0;
        rusage used{};
        wait4(pid, &status, 0, &used);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("linex --export failed");
            break;
        }
        peakKb = std::max(peakKb, used.ru_maxrss);
        cpu += double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
               double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    }
    state.counters["file_MB"] = double(fileSize) / 1e6;
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    if (state.iterations() > 0)
        state.counters["cpu_s"] = cpu / double(state.iterations());
}
BENCHMARK(BM_Export22MBPageFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Send100RecordsToSignsim(benchmark::State& state) {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("disk"));
    QProcess sim;
    const quint16 port = bench::startSignsim(sim, tmp.filePath(QStringLiteral("disk")));
    if (!port) {
        state.SkipWithError("signsim did not start");
        return;
    }
    // Header, file, 97 page and text commands, end: 100 records.
    QList<QByteArray> commands = {QByteArray(22, '@') + "{P,N=01,M=ZOR}", "{F,BENCH.TXT}"};
    for (int i = 0; i < 97; ++i)
        commands.append(i % 2 ? QByteArray("{W}") : QByteArray("{T,X=000,Y=000,^F5^CR^S0BENCH}"));
    commands.append("{E}");
    const QString msg = tmp.filePath(QStringLiteral("SEND.MSG"));
    linex::writeSendMsg(msg, commands, nullptr);

    double minGapMs = 1e9;
    for (auto _ : state) {
        platform::QtClock clock;
        signlink::TcpTransport link;
        link.setAddress(QStringLiteral("127.0.0.1"), port);
        QEventLoop connecting;
        link.setConnectedHandler([&] { connecting.quit(); });
        link.open();
        QTimer::singleShot(5000, &connecting, &QEventLoop::quit);
        state.PauseTiming();
        connecting.exec();
        state.ResumeTiming();
        QEventLoop loop;
        if (!link.isOpen()) {
            state.SkipWithError("no connection");
            break;
        }
        // Every write timed from the send's start: the gaps between them.
        struct Probe : signlink::Transport {
            signlink::Transport& inner;
            std::vector<std::chrono::steady_clock::time_point> at;
            explicit Probe(signlink::Transport& t) : inner(t) {}
            bool open() override { return true; }
            bool isOpen() const override { return inner.isOpen(); }
            bool write(QByteArrayView b) override {
                at.push_back(std::chrono::steady_clock::now());
                return inner.write(b);
            }
            void close() override {}
        } probe(link);
        linex::MessageSender sender(clock);
        bool ok = false;
        sender.onFinished = [&](const linex::MessageSender::Result& r) {
            ok = r.ok() && r.written == 100;
            loop.quit();
        };
        const auto t0 = std::chrono::steady_clock::now();
        sender.start(msg, probe);
        loop.exec();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (std::size_t i = 1; i < probe.at.size(); ++i)
            minGapMs = std::min(
                minGapMs,
                std::chrono::duration<double, std::milli>(probe.at[i] - probe.at[i - 1]).count());
        state.counters["seconds"] = seconds;
        if (!ok)
            state.SkipWithError("send failed");
        link.close();
    }
    state.counters["min_gap_ms"] = minGapMs;
    sim.kill();
    sim.waitForFinished();
}
BENCHMARK(BM_Send100RecordsToSignsim)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::runWithQt<QGuiApplication>(argc, argv);
}
