// The launcher from process start to its window being mapped on an X server of its own
// (Xvfb), and its resident memory once mapped. Each iteration starts a fresh gatex on
// empty settings, waits for the MapNotify of its top-level window, and ends it.
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// An Xvfb for the whole run; its display name is learnt through -displayfd.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 9);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            // -noreset: the server would otherwise reset whenever one iteration's launcher
            // leaves, and the next might find no display.
            execlp("Xvfb", "Xvfb", "-displayfd", "9", "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Kilobytes of resident memory of a process.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Milliseconds of processor time (user and system) a process has used so far.
double cpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // After the command's ")": state is field 3, utime field 14, stime field 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::strtod(field.c_str(), nullptr);
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits up to timeoutMs for a top-level window to be mapped. True when one was.
bool waitForMap(xcb_connection_t* c, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const bool mapped = (ev->response_type & ~0x80) == XCB_MAP_NOTIFY &&
                                !reinterpret_cast<xcb_map_notify_event_t*>(ev)->override_redirect;
            free(ev);
            if (mapped)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
    }
}

void BM_StartToMapped(benchmark::State& state, const char* programPath) {
    static XServer server;
    if (server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    char folderTemplate[] = "/tmp/gatex-bench-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = folderTemplate;

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s(*e);
        if (s.rfind("DISPLAY=", 0) && s.rfind("QT_QPA_PLATFORM=", 0) && s.rfind("SIGNSUITE_", 0))
            env.push_back(s);
    }
    env.push_back("DISPLAY=" + server.display());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("SIGNSUITE_WINDIR=" + folder + "/settings");
    env.push_back("SIGNSUITE_WORKDIR=" + folder + "/work");
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string programText(programPath);
    char* program = programText.data();
    char* argv[] = {program, nullptr};
    // The programs' own chatter would only clutter the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

    xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    double rssTotalKb = 0;
    double cpuTotalMs = 0;
    long rssMaxKb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program, &quiet, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("gatex did not start");
            break;
        }
        const bool mapped = waitForMap(c, 10000);
        const auto end = std::chrono::steady_clock::now();
        const long rss = residentKb(pid);
        cpuTotalMs += cpuMs(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (!mapped) {
            state.SkipWithError("the launcher's window was not mapped within 10 s");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        rssTotalKb += rss;
        rssMaxKb = std::max(rssMaxKb, rss);
    }
    xcb_disconnect(c);
    posix_spawn_file_actions_destroy(&quiet);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (state.iterations() > 0) {
        state.counters["rss_MB"] = rssTotalKb / 1024.0 / static_cast<double>(state.iterations());
        state.counters["rss_max_MB"] = static_cast<double>(rssMaxKb) / 1024.0;
        // Processor time until mapped: the start's own work, whatever else the machine runs.
        state.counters["cpu_ms"] = cpuTotalMs / static_cast<double>(state.iterations());
    }
}
// The launcher, and a plain Qt window (a menu, a button) as the floor any Qt program pays.
BENCHMARK_CAPTURE(BM_StartToMapped, gatex, GATEX_PROGRAM)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToMapped, plain_qt_window, FLOOR_PROGRAM)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
