// The maintenance link from a shell: the maintenance program's transfer engine (20-tick
// time-out, its texts, the port held open at 9600 bit/s) and its one-byte poll, over the
// serial line of the options or MENDO.INI. Each command runs whether or not the sign
// answered a poll, so a silent sign shows the time-out.
#include "common/link/linksettings.h"
#include "common/link/linksupervisor.h"
#include "common/link/serialtransport.h"
#include "common/link/transferengine.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/settings/mendoini.h"
#include "signctl/subcommands.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace signctl {

namespace {

using signlink::Operation;
using signlink::Result;

constexpr int kUsage = 64;
constexpr int kPolls = 4;
constexpr int kPollMs = 500;

const QString kRestoreQuestion = QStringLiteral(
    "This command restores the sign to factory defaults. All messages files stored on the "
    "sign will be deleted. Do you want to continue?");

int failWith(const QString& text) {
    QTextStream(stderr) << "signctl: " << text << "\n(see signctl --help)\n";
    return kUsage;
}

// Status texts on stdout, message boxes on stderr; the date or time comes from the command.
class MaintenanceHost : public signlink::TransferHost {
public:
    signlink::DateTimeEntry when;
    std::function<void()> onFinished;

    void showStatus(const QString& text) override {
        if (text.isEmpty() || text == m_last)
            return;
        m_last = text;
        QTextStream(stdout) << text << "\n";
    }
    void setGauge(int) override {}
    void showMessage(const QString& text, const QString& caption) override {
        QTextStream(stderr) << caption << " " << text << "\n";
    }
    bool askQuestion(const QString&, const QString&) override { return false; }
    std::optional<signlink::DateTimeEntry> askDateTime(signlink::DateTimeGroup) override {
        return when;
    }
    void finished(Result) override {
        if (onFinished)
            onFinished();
    }

private:
    QString m_last;
};

class Session {
public:
    Session(const QString& port, std::uint8_t signId) : m_signId(signId) {
        m_port.setPortName(port);
        m_port.setBaudRate(9600);
        m_port.setReceiveHandler([this](QByteArrayView chunk) {
            m_poll.onReceived(chunk);
            if (m_engine.isRunning())
                m_engine.onReceived(chunk);
        });
        m_port.setErrorHandler([this](const QString& text) {
            if (m_engine.isRunning())
                m_engine.onLinkError(text);
        });
        m_engine.setTransport(&m_port);
    }
    ~Session() { m_port.close(); }

    bool open(QString* error) {
        if (m_port.open())
            return true;
        *error = QStringLiteral("%1: %2").arg(m_port.deviceName(), m_port.errorString());
        return false;
    }
    MaintenanceHost& host() { return m_host; }

    Result run(Operation op, const signlink::OperationArgs& args = {}) {
        m_engine.setSettings(signlink::maintenanceEngineSettings(m_signId));
        QEventLoop loop;
        bool done = false;
        m_host.onFinished = [&] {
            done = true;
            loop.quit();
        };
        if (m_engine.start(op, args) && !done)
            loop.exec();
        m_host.onFinished = nullptr;
        return m_engine.lastResult();
    }

    // Up to four polls; true as soon as the sign answers one with "@".
    bool poll() {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (m_poll.onLine())
                loop.quit();
        });
        check.start(20);
        QTimer::singleShot(kPollMs * (kPolls + 1), &loop, &QEventLoop::quit);
        m_poll.start();
        loop.exec();
        m_poll.stop();
        return m_poll.onLine();
    }

private:
    std::uint8_t m_signId;
    platform::QtClock m_clock{platform::QtClock::Wake::OnTime};
    signlink::SerialTransport m_port;
    MaintenanceHost m_host;
    signlink::TransferEngine m_engine{m_clock, m_host};
    signlink::LinkSupervisor m_poll{m_clock, m_port, {}};
};

int exitOf(Result r) {
    const bool ok = r == Result::TransOk || r == Result::ReceiveOk || r == Result::None;
    return ok ? 0 : std::abs(int(r));
}

// "M-D-YYYY" or "H:M:S" into three numbers.
bool parseTriple(const QString& text, QChar sep, int* a, int* b, int* c) {
    const QRegularExpression re(QStringLiteral("^(\\d{1,4})%1(\\d{1,4})%1(\\d{1,4})$")
                                    .arg(QRegularExpression::escape(QString(sep))));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    *a = m.captured(1).toInt();
    *b = m.captured(2).toInt();
    *c = m.captured(3).toInt();
    return true;
}

} // namespace

QString maintenanceUsage() {
    return QStringLiteral(
        "Maintenance link: signctl --maintenance [--serial COMn|DEVICE] [--id N] COMMAND ...\n"
        "  poll                   up to four polls: \"On Line\" (exit 0) or \"Off Line\" (1)\n"
        "  comtest                the link test (the sign starts its playing again)\n"
        "  restart                reboot the sign\n"
        "  restore [--yes]        restore the sign to factory defaults, deleting its files\n"
        "                         (asks on a terminal; --yes answers; refused otherwise)\n"
        "  disconnect             end the sign's link program\n"
        "  date [M-D-YYYY]        set the sign's date (default: today)\n"
        "  time [H:M:S]           set the sign's time (default: now)\n"
        "  dir                    print the sign's listing, every line\n"
        "  send FILE...           send files as they are, under their 8.3 names\n"
        "  get NAME... [--to DIR] fetch files (into DIR, default: here)\n"
        "  delete NAME            delete a file on the sign\n"
        "  9600 bit/s, 10 s time-out. Without --serial and --id the port and sign ID come\n"
        "  from MENDO.INI as the Sign Maintenance program keeps them. Exit status as for\n"
        "  the sign operations.\n");
}

int runMaintenanceCommand(const QStringList& argsIn) {
    QStringList args = argsIn;
    const settings::MendoSettings saved =
        settings::MendoIni().load(platform::withTrailingSlash(platform::programFolder()));
    QString port = saved.comPort;
    int signId = saved.signId;
    bool yes = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString o = args.takeFirst();
        if (o == QLatin1String("--yes")) {
            yes = true;
            continue;
        }
        if (args.isEmpty())
            return failWith(QStringLiteral("%1 needs a value").arg(o));
        const QString v = args.takeFirst();
        if (o == QLatin1String("--serial")) {
            port = v;
        } else if (o == QLatin1String("--id")) {
            bool ok = false;
            signId = v.toInt(&ok);
            if (!ok || signId < 0 || signId > 255)
                return failWith(QStringLiteral("bad value for --id: %1").arg(v));
        } else {
            return failWith(QStringLiteral("unknown option %1").arg(o));
        }
    }
    if (args.isEmpty())
        return failWith(QStringLiteral("no command"));
    const QString cmd = args.takeFirst();
    if (args.removeAll(QStringLiteral("--yes")) > 0)
        yes = true;

    // The command line is checked before the port opens.
    signlink::DateTimeEntry when;
    const QDateTime now = QDateTime::currentDateTime();
    when = {now.date().month(), now.date().day(),    now.date().year(),
            now.time().hour(),  now.time().minute(), now.time().second()};
    QString toDir = QDir::currentPath();
    QStringList names;
    static const QStringList bare = {QStringLiteral("poll"),       QStringLiteral("comtest"),
                                     QStringLiteral("restart"),    QStringLiteral("restore"),
                                     QStringLiteral("disconnect"), QStringLiteral("dir")};
    if (bare.contains(cmd)) {
        if (!args.isEmpty())
            return failWith(QStringLiteral("%1 takes no arguments").arg(cmd));
    } else if (cmd == QLatin1String("date") || cmd == QLatin1String("time")) {
        const bool date = cmd == QLatin1String("date");
        if (args.size() > 1)
            return failWith(QStringLiteral("%1 takes at most one value").arg(cmd));
        const bool ok =
            args.isEmpty() ||
            (date
                 ? parseTriple(args[0], QLatin1Char('-'), &when.month, &when.day, &when.year) &&
                       signlink::isValidDate(when.month, when.day, when.year)
                 : parseTriple(args[0], QLatin1Char(':'), &when.hour, &when.minute, &when.second) &&
                       signlink::isValidTime(when.hour, when.minute, when.second));
        if (!ok)
            return failWith(QStringLiteral("not a %1: %2 (expected %3)")
                                .arg(cmd, args[0],
                                     date ? QStringLiteral("M-D-YYYY") : QStringLiteral("H:M:S")));
    } else if (cmd == QLatin1String("send") || cmd == QLatin1String("delete")) {
        names = args;
        if (names.isEmpty() || (cmd == QLatin1String("delete") && names.size() != 1))
            return failWith(QStringLiteral("%1 needs %2")
                                .arg(cmd, cmd == QLatin1String("send")
                                              ? QStringLiteral("a file")
                                              : QStringLiteral("one sign file name")));
    } else if (cmd == QLatin1String("get")) {
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i] != QLatin1String("--to"))
                names << args[i];
            else if (i + 1 < args.size())
                toDir = args[++i];
            else
                return failWith(QStringLiteral("--to needs a folder"));
        }
        if (names.isEmpty())
            return failWith(QStringLiteral("get needs a sign file name"));
        if (!QFileInfo(toDir).isDir())
            return failWith(QStringLiteral("no such folder: %1").arg(toDir));
        toDir = QFileInfo(toDir).absoluteFilePath();
    } else {
        return failWith(QStringLiteral("unknown maintenance command: %1").arg(cmd));
    }
    if (signId == 0) {
        QTextStream(stderr) << "Warning.... Sign ID can't equal 0,Please change it\n";
        return kUsage;
    }
    if (cmd == QLatin1String("restore") && !yes) {
        QTextStream err(stderr);
        err << "Warning.... " << kRestoreQuestion << "\n";
        if (!::isatty(STDIN_FILENO)) {
            err << "(not asked: standard input is not a terminal; --yes answers Yes)\n";
            return kUsage;
        }
        err << "[y/N] ";
        err.flush();
        const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            return 0;
    }

    Session session(port, std::uint8_t(std::clamp(signId, 1, 255)));
    QString error;
    if (!session.open(&error)) {
        QTextStream(stderr) << "signctl: cannot open the serial port " << error << "\n";
        return std::abs(int(Result::ConnectFail));
    }
    session.host().when = when;

    if (cmd == QLatin1String("poll")) {
        const bool up = session.poll();
        QTextStream(stdout) << signlink::LinkSupervisor::stateText(up) << "\n";
        return up ? 0 : 1;
    }
    // A multi-file command goes on after a failed file; the first failure is the exit status.
    int first = 0;
    const auto note = [&first](Result r) {
        if (first == 0)
            first = exitOf(r);
        return r;
    };
    if (cmd == QLatin1String("send")) {
        for (const QString& f : names) {
            const QFileInfo fi(f);
            signlink::OperationArgs a;
            a.text = fi.absoluteFilePath();
            a.remoteName = platform::shortName(fi.absolutePath(), fi.fileName()).toUpper();
            note(session.run(Operation::SendFile, a));
        }
    } else if (cmd == QLatin1String("get")) {
        for (const QString& n : names)
            note(session.run(Operation::GetFile, {.text = n.toUpper(), .targetFolder = toDir}));
    } else if (cmd == QLatin1String("delete")) {
        note(session.run(Operation::Delete, {.text = names[0].toUpper()}));
    } else if (cmd == QLatin1String("dir")) {
        QTemporaryDir tmp;
        if (!tmp.isValid()) {
            QTextStream(stderr) << "signctl: cannot create a temporary folder\n";
            return 1;
        }
        if (note(session.run(Operation::Listing, {.targetFolder = tmp.path()})) ==
            Result::ReceiveOk) {
            QFile f(platform::resolvePath(signlink::kListingFileName, tmp.path()));
            if (f.open(QIODevice::ReadOnly))
                QTextStream(stdout) << QString::fromLatin1(f.readAll()).remove(QLatin1Char('\r'));
        }
    } else {
        static const QHash<QString, Operation> simple = {
            {QStringLiteral("comtest"), Operation::Replay},
            {QStringLiteral("restart"), Operation::Restart},
            {QStringLiteral("restore"), Operation::Restore},
            {QStringLiteral("disconnect"), Operation::Disconnect},
            {QStringLiteral("date"), Operation::SetDate},
            {QStringLiteral("time"), Operation::SetTime},
        };
        note(session.run(simple.value(cmd)));
    }
    return first;
}

} // namespace signctl
