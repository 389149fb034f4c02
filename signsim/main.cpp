// signsim: the virtual sign. Serves the sign's packet protocol, sign text streams and the
// poll over TCP and/or a pseudo-terminal, on a folder that stands in for the sign's disk.
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "signsim/ptylink.h"
#include "signsim/signcore.h"
#include "signsim/signsession.h"
#include "signsim/signshow.h"
#include "signsim/signwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of the self-pipe: the handler writes to end 0, and a socket notifier reads end 1 on
// the event loop. Both are -1 until socketpair succeeds.
int g_signalFd[2] = {-1, -1};

void onSignal(int) {
    // Only write() is called inside the handler. The byte's value does not matter, because the
    // notifier quits on any byte, and a failed write is ignored.
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFd[0], &b, 1);
}

// %1 is filled with faultNames() when printed, both for --help and after an error.
const char* kUsage =
    "Usage: signsim [--tcp HOST:PORT] [--pty [LINK]] [--disk DIR] [--id N] [--free BYTES]\n"
    "               [--modem] [--fault KIND] [--log FILE]\n"
    "               [--show [--scale N]] [--record DIR] [--size WxH] [--clock YYYY-MM-DDTHH:MM]\n"
    "               [--for SECONDS] [--signs N]\n"
    "\n"
    "  --tcp HOST:PORT  listen for PC programs (default 127.0.0.1:3001; port 0 = any free)\n"
    "  --pty [LINK]     open a pseudo-terminal as the sign's serial line; print its path\n"
    "                   and, with LINK, make a symbolic link of that name to it\n"
    "  --disk DIR       folder that holds the sign's files (created when missing; default\n"
    "                   ~/.local/share/signsuite/virtual-sign)\n"
    "  --id N           sign ID, 1 to 255 (default 1); packets for other IDs go unanswered\n"
    "  --free BYTES     free disk space the sign reports before files are stored\n"
    "                   (default 16777216)\n"
    "  --modem          a modem answers AT commands until a dial connects\n"
    "  --fault KIND     show a fault: %1\n"
    "  --log FILE       append what the sign receives and does to FILE\n"
    "  --show           a window that plays what the sign holds, as round LEDs (needs a\n"
    "                   display; the window can be resized)\n"
    "  --scale N        screen pixels per LED in the window (1 to 32; default 6, or the\n"
    "                   largest that fits the screen)\n"
    "  --record DIR     write what the sign shows as DIR/frame-NNNNNN.png and\n"
    "                   DIR/manifest.csv (no display needed); those of an earlier\n"
    "                   recording there are removed first\n"
    "  --size WxH       the sign's matrix for --show and --record (default 128x32,\n"
    "                   at most 512x256)\n"
    "  --clock WHEN     start the sign's clock at WHEN (YYYY-MM-DDTHH:MM) instead of now\n"
    "  --for SECONDS    stop after SECONDS (the recording is written then)\n"
    "  --signs N        serve N signs, each with its own disk DIR/1 ... DIR/N under --disk:\n"
    "                   with --tcp 127.0.0.K:PORT one on each address 127.0.0.K to\n"
    "                   127.0.0.(K+N-1) at PORT, all with the ID of --id; with --pty all on\n"
    "                   the one line, with the IDs --id to --id+N-1\n"
    "\n"
    "Runs until interrupted (SIGINT or SIGTERM) or the --for time is over.\n";

struct Options {
    QString tcpHost = QStringLiteral("127.0.0.1");
    quint16 tcpPort = 3001;
    bool tcp = false;
    bool pty = false;
    QString ptyLink;
    QString logFile;
    signsim::SignConfig sign;
    bool show = false;
    int scale = 0; // 0: the default, or what fits the screen
    QString recordFolder;
    int width = 128;
    int height = 32;
    QDateTime clockStart;
    int forSeconds = 0;
    int signs = 0; // --signs: a fleet of signs
};

// A fleet: many independent signs from one process, so that a group of signs sits in the
// sign table as real signs do. Over TCP each has an address of its own (Linux routes all of
// 127/8 to the loopback), over a pseudo-terminal each its own ID on the one line.
QString checkFleet(const Options& o) {
    // Checks for a fleet, run only once all options are known, since each rule depends on other
    // options.
    if (o.show || !o.recordFolder.isEmpty())
        return QStringLiteral("--show and --record take one sign, not --signs");
    if (o.sign.modem)
        return QStringLiteral("--modem takes one sign, not --signs");
    if (o.tcp && o.pty)
        return QStringLiteral("--signs serves either TCP or a pseudo-terminal, not both");
    if (o.pty) {
        // IDs run from --id to --id+N-1, so --id 250 --signs 6 ends at 255 and passes, while
        // --signs 10 would reach 259 and is refused.
        if (o.sign.signId + o.signs - 1 > 255)
            return QStringLiteral("--signs %1 from ID %2 goes past ID 255")
                .arg(o.signs)
                .arg(o.sign.signId);
        return QString();
    }
    const QHostAddress first(o.tcpHost);
    if (first.protocol() != QAbstractSocket::IPv4Protocol)
        return QStringLiteral("--signs needs --tcp with an IPv4 address such as 127.0.0.2:3001");
    const quint32 last = (first.toIPv4Address() & 0xFF) + quint32(o.signs) - 1;
    if (last > 254)
        return QStringLiteral("--signs %1 from %2 needs addresses up to %3.%4; the last is %3.254")
            .arg(o.signs)
            .arg(o.tcpHost, first.toString().section(QLatin1Char('.'), 0, 2))
            .arg(last);
    return QString();
}

// The address of sign n (0 for the first) of a TCP fleet.
QHostAddress fleetAddress(const QString& first, int n) {
    return QHostAddress(QHostAddress(first).toIPv4Address() + quint32(n));
}

// Parses the command line; returns an error text, empty when fine.
QString parseOptions(const QStringList& args, Options* o, bool* help) {
    bool haveDisk = false;
    // Takes a decimal number within [low, high] and writes out only on success.
    const auto number = [](const QString& text, int low, int high, int* out) {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < low || n > high)
            return false;
        *out = n;
        return true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next word whatever it is, even one starting with "--", and advances i so the
        // loop skips it.
        const auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        // Help returns at once: an error in an earlier word is reported instead, and later words
        // are not checked.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            *help = true;
            return QString();
        } else if (a == QLatin1String("--tcp")) {
            if (!value(&v))
                return QStringLiteral("--tcp needs HOST:PORT");
            // The last colon splits host from port, so "::1:3001" gives host "::1". An empty host
            // (colon at 0) or a port above 65535 is refused; port 0 passes.
            const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
            bool ok = colon >= 0;
            const uint port = ok ? v.mid(colon + 1).toUInt(&ok) : 0;
            if (!ok || port > 65535 || colon == 0)
                return QStringLiteral("--tcp needs HOST:PORT, not \"%1\"").arg(v);
            o->tcp = true;
            o->tcpHost = v.left(colon);
            o->tcpPort = quint16(port);
        } else if (a == QLatin1String("--pty")) {
            o->pty = true;
            // The optional LINK is taken only when the next word does not start with "--".
            if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                o->ptyLink = args[++i];
        } else if (a == QLatin1String("--disk")) {
            if (!value(&v))
                return QStringLiteral("--disk needs a folder");
            o->sign.diskFolder = QDir(v).absolutePath();
            haveDisk = true;
        } else if (a == QLatin1String("--id")) {
            bool ok = value(&v);
            const uint id = ok ? v.toUInt(&ok) : 0;
            if (!ok || id < 1 || id > 255)
                return QStringLiteral("--id needs a number from 1 to 255");
            o->sign.signId = std::uint8_t(id);
        } else if (a == QLatin1String("--free")) {
            bool ok = value(&v);
            const qint64 n = ok ? v.toLongLong(&ok) : -1;
            if (!ok || n < 0)
                return QStringLiteral("--free needs a number of bytes");
            o->sign.freeBytes = n;
        } else if (a == QLatin1String("--modem")) {
            o->sign.modem = true;
        } else if (a == QLatin1String("--fault")) {
            if (!value(&v))
                return QStringLiteral("--fault needs one of %1").arg(signsim::faultNames());
            const auto f = signsim::parseFault(v);
            if (!f)
                return QStringLiteral("unknown fault \"%1\"; one of %2")
                    .arg(v, signsim::faultNames());
            o->sign.fault = *f;
        } else if (a == QLatin1String("--log")) {
            if (!value(&v))
                return QStringLiteral("--log needs a file");
            o->logFile = v;
        } else if (a == QLatin1String("--show")) {
            o->show = true;
        } else if (a == QLatin1String("--scale")) {
            if (!value(&v) || !number(v, 1, 32, &o->scale))
                return QStringLiteral("--scale needs a number from 1 to 32");
        } else if (a == QLatin1String("--record")) {
            if (!value(&v))
                return QStringLiteral("--record needs a folder");
            o->recordFolder = QDir(v).absolutePath();
        } else if (a == QLatin1String("--size")) {
            const QStringList wh = value(&v) ? v.split(QLatin1Char('x')) : QStringList();
            if (wh.size() != 2 || !number(wh[0], 1, 512, &o->width) ||
                !number(wh[1], 1, 256, &o->height))
                return QStringLiteral("--size needs WxH, at most 512x256");
        } else if (a == QLatin1String("--clock")) {
            o->clockStart = value(&v) ? QDateTime::fromString(v, QStringLiteral("yyyy-MM-ddTHH:mm"))
                                      : QDateTime();
            if (!o->clockStart.isValid())
                return QStringLiteral("--clock needs YYYY-MM-DDTHH:MM");
        } else if (a == QLatin1String("--for")) {
            // Allows from 1 second up to 365 days.
            if (!value(&v) || !number(v, 1, 86400 * 365, &o->forSeconds))
                return QStringLiteral("--for needs a number of seconds");
        } else if (a == QLatin1String("--signs")) {
            if (!value(&v) || !number(v, 1, 255, &o->signs))
                return QStringLiteral("--signs needs a number from 1 to 255");
        } else {
            return QStringLiteral("unknown argument \"%1\"").arg(a);
        }
    }
    // The default disk: $XDG_DATA_HOME when it is absolute, else ~/.local/share, then
    // /signsuite/virtual-sign.
    if (!haveDisk) {
        // The folder the suite's first run points its programs at.
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        o->sign.diskFolder =
            (QDir::isAbsolutePath(data) ? data
                                        : QDir::homePath() + QStringLiteral("/.local/share")) +
            QStringLiteral("/signsuite/virtual-sign");
    }
    // --pty alone means no TCP. --tcp with --pty serves both, and no option gives TCP only.
    if (!o->pty)
        o->tcp = true;
    if (o->signs > 0)
        return checkFleet(*o);
    return QString();
}

// True when Qt can be expected to find a screen for the window: a platform chosen for it,
// or an X11 or Wayland display named. Without one Qt would abort the program.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    // Read before any application object exists, because the arguments decide which application
    // class is made.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A fleet never shows a window: the option is refused below, without a display.
    const bool wantsHelp =
        arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
    // A window is not wanted with --signs or --help. "--show --signs 3" thus reaches parseOptions'
    // refusal, and "--show --help" prints help, both without a display.
    const bool wantsWindow = arguments.contains(QStringLiteral("--show")) &&
                             !arguments.contains(QStringLiteral("--signs")) && !wantsHelp;
    if (wantsWindow && !hasDisplay()) {
        QTextStream(stderr) << "signsim: --show needs a display, and there is no display "
                               "(DISPLAY is not set); --record DIR writes what the sign shows "
                               "without one\n";
        return 2;
    }
    // Only the window needs a display; the sign itself and its recorder run without one.
    std::unique_ptr<QCoreApplication> application =
        wantsWindow ? std::make_unique<QApplication>(argc, argv)
                    : std::make_unique<QCoreApplication>(argc, argv);
    // Only a QApplication can show the window. The sign and the recorder run under the plain
    // QCoreApplication.
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("signsim"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    Options opt;
    bool help = false;
    const QString problem = parseOptions(arguments, &opt, &help);
    // Help exits 0. A parse problem prints the usage after the error and exits 2, as the missing
    // display does.
    if (help) {
        out << QString::fromLatin1(kUsage).arg(signsim::faultNames());
        return 0;
    }
    if (!problem.isEmpty()) {
        err << "signsim: " << problem << "\n"
            << QString::fromLatin1(kUsage).arg(signsim::faultNames());
        return 2;
    }
    // Made before the signs start; for a fleet this is the parent of DIR/1 to DIR/N.
    if (!QDir().mkpath(opt.sign.diskFolder)) {
        err << "signsim: cannot create the disk folder " << opt.sign.diskFolder << "\n";
        return 1;
    }

    QFile logFile;
    if (!opt.logFile.isEmpty()) {
        logFile.setFileName(opt.logFile);
        // Opened for appending, so earlier runs' lines are kept.
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            err << "signsim: cannot open the log " << opt.logFile << ": " << logFile.errorString()
                << "\n";
            return 1;
        }
    }

    // One clock serves every sign, the show and the recording's length.
    platform::QtClock clock;
    // The signs served: one, or a fleet with a disk of its own for each.
    std::vector<std::unique_ptr<signsim::SignCore>> cores;
    // At least one core is made. For example, --pty --signs 3 --id 5 gives disks DIR/1 to DIR/3
    // with IDs 5, 6 and 7, while over TCP every sign keeps the --id value.
    for (int n = 0; n < std::max(1, opt.signs); ++n) {
        signsim::SignConfig cfg = opt.sign;
        if (opt.signs > 0) {
            cfg.diskFolder = QDir(opt.sign.diskFolder).filePath(QString::number(n + 1));
            if (opt.pty)
                cfg.signId = std::uint8_t(opt.sign.signId + n);
            if (!QDir().mkpath(cfg.diskFolder)) {
                err << "signsim: cannot create the disk folder " << cfg.diskFolder << "\n";
                return 1;
            }
        }
        cores.push_back(std::make_unique<signsim::SignCore>(clock, cfg));
    }
    // The first sign is the one that the single-sign TCP server and the show use.
    signsim::SignCore& core = *cores.front();
    for (int n = 0; n < int(cores.size()); ++n) {
        if (opt.clockStart.isValid())
            cores[n]->setSignTime(opt.clockStart);
        // A fleet's lines say which sign they are about.
        const QString who =
            opt.signs == 0 ? QString()
            : opt.pty      ? QStringLiteral("sign %1 (ID %2): ").arg(n + 1).arg(opt.sign.signId + n)
                           : QStringLiteral("sign %1 (%2): ")
                            .arg(n + 1)
                            .arg(fleetAddress(opt.tcpHost, n).toString());
        // Each line is timestamped with milliseconds, prefixed with which sign, and flushed at
        // once. logFile is captured by reference and lives in main past the event loop.
        if (logFile.isOpen())
            cores[n]->setEventSink([&logFile, who](const QString& line) {
                logFile.write((QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                               QLatin1Char(' ') + who + line + QLatin1Char('\n'))
                                  .toUtf8());
                logFile.flush();
            });
    }

    // SIGINT and SIGTERM end the event loop through a self-pipe, so the sign closes cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0) {
        err << "signsim: cannot set up signal handling\n";
        return 1;
    }
    // Watches the read end. The read in the slot empties the byte, so the notifier does not fire
    // again for the same signal.
    QSocketNotifier sigNotifier(g_signalFd[1], QSocketNotifier::Read);
    // Quitting only ends app.exec(); the cleanup after it still runs, which is the clean close the
    // self-pipe exists for.
    QObject::connect(&sigNotifier, &QSocketNotifier::activated, &app, [] {
        char b;
        [[maybe_unused]] const ssize_t n = ::read(g_signalFd[1], &b, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal restart rather than fail with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a peer that has gone then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Each connection is a session of its own with the sign at the address it reached.
    const auto serve = [](QTcpServer& server, signsim::SignCore& sign) {
        // server and sign are captured by reference. Both are owned by vectors in main that
        // outlive the event loop. The while loop takes every pending connection at each signal.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &sign] {
            while (QTcpSocket* sock = server.nextPendingConnection()) {
                // Answers are a few bytes each; the PC waits for every one of them.
                sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                // The guard makes the write and abort callbacks do nothing once the socket has
                // been deleted.
                QPointer<QTcpSocket> guard(sock);
                auto* session = new signsim::SignSession(
                    sign,
                    [guard](const QByteArray& b) {
                        if (guard) // the PC is waiting for exactly these bytes
                            signlink::writeNow(*guard, b);
                    },
                    [guard] {
                        if (guard)
                            guard->abort();
                    });
                session->setAnswerAtOnce(true);
                sign.note(
                    QStringLiteral("TCP connection from %1").arg(sock->peerAddress().toString()));
                // Each readyRead hands all bytes read so far to this connection's session.
                QObject::connect(sock, &QTcpSocket::readyRead, sock,
                                 [sock, session] { session->receive(sock->readAll()); });
                // The session is deleted right away. The socket is deleted with deleteLater,
                // because it is the object emitting this signal.
                QObject::connect(sock, &QTcpSocket::disconnected, sock, [sock, session, &sign] {
                    sign.note(QStringLiteral("TCP connection closed"));
                    delete session;
                    sock->deleteLater();
                });
            }
        });
    };
    std::vector<std::unique_ptr<QTcpServer>> servers;
    if (opt.tcp && opt.signs > 0) {
        // Every sign of the fleet at the same port; port 0 takes one that is free at every
        // address.
        QString why;
        // Repeating only matters for port 0. The first server takes a free port and the rest must
        // listen on that same port at their own addresses. If one fails, all are closed and the
        // first picks again, up to 20 times. A fixed port gets one attempt.
        for (int attempt = 0; attempt < 20 && servers.size() < cores.size(); ++attempt) {
            servers.clear();
            quint16 port = opt.tcpPort;
            for (int n = 0; n < int(cores.size()); ++n) {
                auto server = std::make_unique<QTcpServer>();
                const QHostAddress host = fleetAddress(opt.tcpHost, n);
                if (!server->listen(host, port)) {
                    why = QStringLiteral("cannot listen on %1:%2: %3")
                              .arg(host.toString())
                              .arg(port)
                              .arg(server->errorString());
                    break;
                }
                // After the first server this is the port it took, so the next addresses try that
                // port.
                port = server->serverPort();
                servers.push_back(std::move(server));
            }
            if (opt.tcpPort != 0)
                break;
        }
        // why holds the last failure only.
        if (servers.size() < cores.size()) {
            err << "signsim: " << why << "\n";
            return 1;
        }
        for (int n = 0; n < int(cores.size()); ++n) {
            serve(*servers[n], *cores[n]);
            out << "signsim: listening on " << servers[n]->serverAddress().toString() << ":"
                << servers[n]->serverPort() << " (sign " << n + 1 << ", disk "
                << cores[n]->config().diskFolder << ")\n";
        }
    } else if (opt.tcp) {
        QHostAddress host;
        // "localhost" is mapped here because setAddress takes numeric addresses only. A fleet
        // never reaches this, since checkFleet refuses the name.
        if (opt.tcpHost == QLatin1String("localhost"))
            host = QHostAddress::LocalHost;
        else if (!host.setAddress(opt.tcpHost)) {
            err << "signsim: not an IP address: " << opt.tcpHost << "\n";
            return 2;
        }
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(host, opt.tcpPort)) {
            err << "signsim: cannot listen on " << opt.tcpHost << ":" << opt.tcpPort << ": "
                << server->errorString() << "\n";
            return 1;
        }
        serve(*server, core);
        out << "signsim: listening on " << server->serverAddress().toString() << ":"
            << server->serverPort() << "\n";
        servers.push_back(std::move(server));
    }

    signsim::PtyLink pty;
    // Signs sharing one line: every sign hears every byte and answers its own ID only.
    std::vector<std::unique_ptr<signsim::SignSession>> ptySessions;
    bool madeLink = false;
    if (opt.pty) {
        QString why;
        if (!pty.open(&why)) {
            err << "signsim: cannot open a pseudo-terminal: " << why << "\n";
            return 1;
        }
        // All sessions share the one pseudo-terminal and write their answers to it. Each sign has
        // its own ID when there are several.
        for (const auto& sign : cores) {
            ptySessions.push_back(std::make_unique<signsim::SignSession>(
                *sign, [&pty](const QByteArray& b) { pty.write(b); }));
            ptySessions.back()->setAnswerAtOnce(true);
        }
        // Every chunk the line receives goes to every session.
        pty.setReceiveHandler([&ptySessions](const QByteArray& b) {
            for (const auto& session : ptySessions)
                session->receive(b);
        });
        if (!opt.ptyLink.isEmpty()) {
            // An existing symbolic link at LINK is replaced. Any other file there, or a link that
            // could not be removed, makes the program exit 1 rather than overwrite it.
            const QFileInfo existing(opt.ptyLink);
            if (existing.isSymLink())
                QFile::remove(opt.ptyLink);
            if (QFileInfo::exists(opt.ptyLink) || QFileInfo(opt.ptyLink).isSymLink() ||
                !QFile::link(pty.devicePath(), opt.ptyLink)) {
                err << "signsim: cannot link " << opt.ptyLink << " to " << pty.devicePath() << "\n";
                return 1;
            }
            madeLink = true;
        }
        out << "signsim: pty " << pty.devicePath();
        if (madeLink)
            out << " linked at " << opt.ptyLink;
        out << "\n";
    }
    for (const auto& sign : cores)
        out << "signsim: sign " << sign->config().signId << " on disk " << sign->config().diskFolder
            << "\n";

    // The sign's face: a window, frames on disk, or both (one show, two sinks).
    struct Fanout : signsim::ShowSink {
        // Passes each frame to every sink in the order added: the recorder first, then the window.
        std::vector<signsim::ShowSink*> sinks;
        void showScreen(const QImage& screen, std::int64_t atMs) override {
            for (signsim::ShowSink* s : sinks)
                s->showScreen(screen, atMs);
        }
    } fanout;
    std::unique_ptr<signsim::SignWindow> window;
    std::unique_ptr<signsim::FrameRecorder> recorder;
    std::unique_ptr<signsim::SignShow> show;
    if (!opt.recordFolder.isEmpty()) {
        if (!QDir().mkpath(opt.recordFolder)) {
            err << "signsim: cannot create the folder " << opt.recordFolder << "\n";
            return 1;
        }
        recorder = std::make_unique<signsim::FrameRecorder>(opt.recordFolder);
        // A recorder that reports an error right after construction ends the program with 1.
        if (!recorder->error().isEmpty()) {
            err << "signsim: " << recorder->error() << "\n";
            return 1;
        }
        fanout.sinks.push_back(recorder.get());
    }
    if (opt.show) {
        // An explicit --scale wins. Without one, the largest scale that fits the primary screen is
        // used, or kDefaultScale when there is no screen. opt.show here implies a QApplication was
        // made.
        int scale = opt.scale > 0 ? opt.scale : signsim::SignWindow::kDefaultScale;
        if (const QScreen* screen = QGuiApplication::primaryScreen(); opt.scale == 0 && screen)
            scale = signsim::SignWindow::fittingScale(QSize(opt.width, opt.height),
                                                      screen->availableGeometry().size());
        window =
            std::make_unique<signsim::SignWindow>(opt.sign.signId, opt.width, opt.height, scale);
        fanout.sinks.push_back(window.get());
    }
    if (!fanout.sinks.empty()) {
        // The show plays the first sign only, and is made only when there is a window or a
        // recording.
        show = std::make_unique<signsim::SignShow>(core, clock, opt.width, opt.height, fanout,
                                                   platform::programFolder());
        if (window)
            window->show();
        show->start();
    }
    if (opt.forSeconds > 0)
        QTimer::singleShot(std::chrono::seconds(opt.forSeconds), &app, &QCoreApplication::quit);
    out.flush();
    // Taken just before the loop, so the recording's reported length covers the run.
    const std::int64_t startMs = clock.nowMs();

    int rc = app.exec();
    // The show is stopped first so no frame reaches the recorder after it finishes.
    show.reset();
    if (recorder) {
        // A recording that cannot be finished makes the exit status 1 even when the loop ended
        // normally.
        if (!recorder->finish(clock.nowMs())) {
            err << "signsim: " << recorder->error() << "\n";
            rc = 1;
        } else {
            out << "signsim: " << recorder->framesWritten() << " frame(s) of "
                << (clock.nowMs() - startMs) / 1000 << " s written to " << opt.recordFolder << "\n";
        }
    }

    // The sessions are released while the pseudo-terminal and the cores still exist. The symbolic
    // link is removed only when this run made it.
    ptySessions.clear();
    if (madeLink)
        QFile::remove(opt.ptyLink);
    for (const auto& sign : cores)
        sign->note(QStringLiteral("stopped"));
    out << "signsim: stopped\n";
    return rc;
}
