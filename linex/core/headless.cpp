/*
 * Runs the editor's export and send commands, and the seeding of LINEX.INI, from command-line
 * arguments without a window. Export and send both go through prepare: the arguments become a Job,
 * LINEX.INI is loaded with its corrections printed, and the page file is read. Any failure there
 * ends the command with exit code 2 for bad arguments or 1 for an unreadable message. runExport
 * then writes only the sign text file. runSend picks the sign row and checks the name, then hands
 * the built commands to HeadlessSend, which runs its own event loop until the send ends.
 */
#include "linex/core/headless.h"

#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/settings/linexini.h"
#include "linex/core/message.h"
#include "linex/core/sender.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

namespace linex {

namespace {

// One parsed command line. Each problem found overwrites error, so only the last one is reported;
// parsing goes on after an error.
struct Job {
    QString file;
    QString out;
    QString sign;
    int id = 0; // 0: from LINEX.INI
    bool tx2 = false;
    QString error;
};

Job parse(const QStringList& args, bool allowOut, bool allowSign) {
    Job job;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--tx2")) {
            job.tx2 = true;
        } else if (a == QLatin1String("--id") && hasValue) {
            bool ok = false;
            job.id = args.at(++i).toInt(&ok);
            // toInt leaves ok false on text like "x"; the raw argument is quoted in the message,
            // and prepare stops on the error whatever id holds.
            if (!ok || job.id < 1 || job.id > 99)
                job.error = QStringLiteral("the sign ID must be 1 to 99: %1").arg(args.at(i));
        } else if (allowSign && a == QLatin1String("--sign") && hasValue) {
            job.sign = args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            job.error = QStringLiteral("unknown option %1").arg(a);
        } else if (job.file.isEmpty()) {
            job.file = a;
        } else if (allowOut && job.out.isEmpty()) {
            job.out = a;
        } else {
            job.error = QStringLiteral("one message file only: %1").arg(a);
        }
    }
    // Set only when nothing else went wrong, so an earlier error is not hidden by this one.
    if (job.file.isEmpty() && job.error.isEmpty())
        job.error = QStringLiteral("no message file given");
    return job;
}

// The message's pages as Open gives them; false (with the reason said) when it cannot be
// read.
bool loadPages(const Job& job, const settings::Tsysinfo& info, QList<signtext::TPageData>& pages,
               QTextStream& err) {
    // The absolute path gives messagePaths a real folder in which to look up the companion file's
    // case.
    const MessagePaths paths = messagePaths(QFileInfo(job.file).absoluteFilePath());
    // A missing page file is an error here, although openMessage would give an empty page list for
    // it.
    if (!QFileInfo(paths.page).isFile()) {
        err << "linex: no page file " << paths.page << "\n";
        return false;
    }
    signtext::PageFileResult r = signtext::readPageFile(paths.page, info.frames);
    if (!r.error.isEmpty()) {
        err << "linex: " << paths.page << ": " << r.error << "\n";
        return false;
    }
    // Corrections are reported but do not stop the command.
    for (const QString& c : r.corrections)
        err << "linex: " << paths.page << ": " << c << "\n";
    pages = std::move(r.pages);
    // A page file without pages becomes one empty page named "Page 1", the same as a new message.
    if (pages.isEmpty()) {
        Message m;
        m.reset(paths.text, QStringLiteral("Page 1"));
        pages = m.pages;
    }
    for (const QString& w : contentWarnings(pages, info.frames, info.width))
        err << "linex: warning: " << w << "\n";
    return true;
}

void loadSettings(settings::Tsysinfo& info, settings::LinexSignTable& table, QTextStream& err) {
    settings::LinexIni ini;
    QStringList corrections;
    ini.load(info, table, &corrections);
    for (const QString& c : corrections)
        err << "linex: " << c << "\n";
    // The start-up rules, in memory only.
    info.crcCheck = 0;
    info.speed = 6;
}

// Serves as the SendController's host. The controller calls beginSending when it is ready and
// linkError when the link fails, and every ending path goes through end(), which quits the loop
// that run() is waiting in.
class HeadlessSend : public SendController::Host {
public:
    HeadlessSend(QTextStream& out, QTextStream& err, const settings::Tsysinfo& info)
        : m_out(out), m_err(err), m_info(info),
          m_controller(m_clock, *this, [](const QString& host, quint16 port) {
              auto t = std::make_unique<signlink::TcpTransport>();
              t->setAddress(host, port);
              return t;
          }) {
        m_controller.setTcp(info.tcp != 0);
    }

    int run(int signCount, const QString& ip, const QString& msgPath,
            const QList<QByteArray>& commands) {
        m_msgPath = msgPath;
        m_commands = commands;
        // A serial setup that cannot be read fails here, before the controller starts or any link
        // opens; serialPortSettings fills the port name and baud rate.
        if (!m_controller.tcp() && !serialPortSettings(m_info, &m_portName, &m_baud)) {
            m_err << "linex: " << kSerialSetupError << "\n";
            return 1;
        }
        m_controller.start();
        // When the request is refused, the loop is never entered and the exit code is 1.
        if (!m_controller.requestSend(signCount, ip))
            return 1;
        m_loop.exec();
        return m_exit;
    }

    void warn(const QString& text) override { m_err << "linex: " << text << "\n" << Qt::flush; }
    void linkError(const QString& text) override {
        warn(text);
        end(1);
    }
    // Writes the command list to the send file first, then sends it over the controller's TCP link
    // or the serial port opened here. The sender reports progress on out and its result through
    // onFinished.
    void beginSending() override {
        QString why;
        if (!writeSendMsg(m_msgPath, m_commands, &why)) {
            warn(why);
            end(1);
            return;
        }
        signlink::Transport* link = m_controller.tcpLink();
        if (!m_controller.tcp()) {
            m_serial.setPortName(m_portName);
            m_serial.setBaudRate(m_baud);
            if (!m_serial.open()) {
                warn(m_serial.errorString());
                end(1);
                return;
            }
            link = &m_serial;
        }
        m_sender.onProgress = [this](qint64 done, qint64 total) {
            m_out << progressText(done, total) << "\n" << Qt::flush;
        };
        m_sender.onFinished = [this](const MessageSender::Result& r) {
            if (!r.error.isEmpty())
                warn(r.error);
            // Written bytes leave the socket from the loop before the link closes.
            m_clock.callAfter(100, [this, ok = r.ok()] {
                m_serial.close();
                m_controller.sendingEnded();
                end(ok ? 0 : 1);
            });
        };
        m_sender.start(m_msgPath, *link);
    }

private:
    // Stores the exit code and quits the loop; if end is called more than once, the last code
    // wins.
    void end(int code) {
        m_exit = code;
        m_loop.quit();
    }

    QTextStream& m_out;
    QTextStream& m_err;
    settings::Tsysinfo m_info;
    // Declared before m_controller and m_sender, which are both built with it; members are
    // constructed in declaration order.
    platform::QtClock m_clock;
    SendController m_controller;
    MessageSender m_sender{m_clock};
    signlink::SerialTransport m_serial;
    QString m_portName;
    int m_baud = 9600;
    QString m_msgPath;
    QList<QByteArray> m_commands;
    QEventLoop m_loop;
    // Stays 1 unless a finished send reports success.
    int m_exit = 1;
};

// The job, the settings and the message's pages; a non-zero exit code when something is
// missing or wrong.
struct Prepared {
    Job job;
    settings::Tsysinfo info;
    settings::LinexSignTable table;
    QList<signtext::TPageData> pages;
};

// Export accepts an output file but not --sign, and send the reverse.
int prepare(const QStringList& args, bool isExport, QTextStream& err, Prepared& p) {
    p.job = parse(args, isExport, !isExport);
    if (!p.job.error.isEmpty()) {
        err << "linex: " << p.job.error << "\n";
        return 2;
    }
    loadSettings(p.info, p.table, err);
    return loadPages(p.job, p.info, p.pages, err) ? 0 : 1;
}

} // namespace

int runExport(const QStringList& args, QTextStream& out, QTextStream& err) {
    Prepared p;
    if (const int code = prepare(args, true, err, p))
        return code;
    const Job& job = p.job;
    const settings::Tsysinfo& info = p.info;
    const QList<signtext::TPageData>& pages = p.pages;
    // Without OUT, the sign text goes to the message's .TXT companion; an OUT name is made
    // absolute so it can be compared with the page file.
    const QString target = job.out.isEmpty()
                               ? messagePaths(QFileInfo(job.file).absoluteFilePath()).text
                               : QFileInfo(job.out).absoluteFilePath();
    const signtext::BuildOptions o =
        buildOptions(info, job.id ? job.id : startSignId(info.signId), job.tx2, target);
    const QString pageFile = messagePaths(QFileInfo(job.file).absoluteFilePath()).page;
    // Refuses to overwrite the page file, compared without case; "A.LNX A.LNX" exits with 2.
    if (target.compare(pageFile, Qt::CaseInsensitive) == 0) {
        err << "linex: " << target << " is the message's page file; the sign text goes to a .TXT "
            << "or .TX2 file\n";
        return 2;
    }
    // For export an unsendable name is only a warning; runSend treats the same problem as fatal.
    if (const QString problem = nameProblem(target); !problem.isEmpty())
        err << "linex: warning: " << problem << "\n";
    // The sign text alone: the page file is the user's document and stays as it is.
    QString why;
    if (!writeSignText(pages, o, &why)) {
        err << "linex: " << why << "\n";
        return 1;
    }
    out << target << "\n";
    return 0;
}

int runSend(const QStringList& args, QTextStream& out, QTextStream& err) {
    Prepared p;
    if (const int code = prepare(args, false, err, p))
        return code;
    const Job& job = p.job;
    const settings::Tsysinfo& info = p.info;
    const settings::LinexSignTable& table = p.table;
    const QList<signtext::TPageData>& pages = p.pages;
    const QStringList names = settings::LinexIni::selectorNames(table);
    // Row 0 is used unless --sign names a row. The first name equal to it after trimming, ignoring
    // case, is taken.
    int row = 0;
    if (!job.sign.isEmpty()) {
        row = -1;
        for (int i = 0; i < names.size() && row < 0; ++i)
            if (names.at(i).trimmed().compare(job.sign.trimmed(), Qt::CaseInsensitive) == 0)
                row = i;
        if (row < 0) {
            err << "linex: no sign named " << job.sign << " in "
                << settings::LinexIni::defaultPath() << "\n";
            return 1;
        }
    }
    const QString textPath = messagePaths(QFileInfo(job.file).absoluteFilePath()).text;
    if (const QString problem = nameProblem(textPath); !problem.isEmpty()) {
        err << "linex: " << problem << "\n";
        return 1;
    }
    const signtext::BuildOptions o =
        buildOptions(info, job.id ? job.id : startSignId(info.signId), job.tx2, textPath);
    QString why;
    // The send file is written in the settings folder, so that folder has to exist first.
    if (!platform::ensureSettingsFolder(&why)) {
        err << "linex: " << why << "\n";
        return 1;
    }
    HeadlessSend send(out, err, info);
    // The sign text is built in memory here and written to the send file in beginSending; an empty
    // sign table passes an empty address.
    return send.run(int(names.size()), names.isEmpty() ? QString() : table[std::size_t(row)].ip,
                    platform::settingsFilePath(QString::fromLatin1(kSendMsgName)),
                    signtext::buildSignText(pages, o));
}

int seedSettings(QTextStream& err) {
    QString why;
    if (!platform::ensureSettingsFolder(&why)) {
        err << "linex: " << why << "\n";
        return 1;
    }
    settings::LinexIni ini;
    // An existing LINEX.INI is left untouched and counts as success.
    if (ini.exists()) {
        err << "linex: settings kept: " << ini.file().path() << "\n";
        return 0;
    }
    settings::Tsysinfo info;
    info.signId = 1;
    settings::LinexSignTable table;
    // The only table row is a sign at the local host, with an empty last cell.
    table[0] = {QStringLiteral("Virtual sign"), QStringLiteral("127.0.0.1"), QString()};
    if (ini.save(info, table) != settings::WriteStatus::Ok) {
        err << "linex: cannot write the settings: " << ini.lastError() << "\n";
        return 1;
    }
    err << "linex: settings prepared for the virtual sign: " << ini.file().path() << "\n";
    return 0;
}

} // namespace linex
