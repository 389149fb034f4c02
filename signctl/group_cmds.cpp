// "signctl --group NAME ..." and "--all": one command to every sign of a group of the sign
// table, side by side over TCP/IP (one after another on the serial line), with the publish
// core that Trans's group window uses. One line per sign as it ends, then the summary; the
// run is recorded in publish.log of the work folder.
#include "common/link/linksettings.h"
#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/playlist/playlistrun.h"
#include "common/publish/publisher.h"
#include "common/publish/publishlog.h"
#include "common/settings/transini.h"
#include "signctl/grouplinks.h"
#include "signctl/signrunner.h"
#include "signctl/subcommands.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace signctl {

namespace {

// One or more signs were tried and did not take everything.
constexpr int kGroupFailedExit = 13;

// Options of a group command line, filled by takeGroupOptions. group stays a null string until
// --group or --all sets it. jobs 0 means the System / Group Links setting applies. baud 0 keeps
// the rate of TRANS.INI.
struct GroupOptions {
    QString group;
    int jobs = 0; // 0: System / Group Links
    int baud = 0;
    bool json = false;
    bool yes = false;
};

// The options before the command; --json may also follow it.
QString takeGroupOptions(QStringList& args, GroupOptions& o) {
    // removeAll takes --json from anywhere in args, so it may come before or after the command,
    // and repeating it does no harm.
    if (args.removeAll(QStringLiteral("--json")) > 0)
        o.json = true;
    bool all = false;
    // Options are taken only from the front. The first word without "--" ends the loop and stays
    // in args as the command.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--all")) {
            all = true;
            continue;
        }
        if (opt == QLatin1String("--yes")) {
            o.yes = true;
            continue;
        }
        // These three are refused before any value is read, because each sign's address and ID are
        // taken from the sign table.
        if (opt == QLatin1String("--tcp") || opt == QLatin1String("--serial") ||
            opt == QLatin1String("--id"))
            return QStringLiteral("%1 does not go with --group or --all: each sign's address "
                                  "and ID come from the sign table")
                .arg(opt);
        // Every option still left takes a value. For example, a trailing "--jobs" gives "--jobs
        // needs a value".
        if (args.isEmpty())
            return QStringLiteral("%1 needs a value").arg(opt);
        const QString v = args.takeFirst();
        bool ok = true;
        if (opt == QLatin1String("--group")) {
            // A second --group is refused rather than replacing the first.
            if (!o.group.isNull())
                return QStringLiteral("one --group at a time");
            o.group = v;
        } else if (opt == QLatin1String("--jobs")) {
            o.jobs = v.toInt(&ok);
            // The value must be a number from 1 to kMaxGroupLinks. "--jobs 0" or "--jobs x" gives
            // "bad value for --jobs: ...".
            ok = ok && o.jobs >= 1 && o.jobs <= settings::kMaxGroupLinks;
        } else if (opt == QLatin1String("--baud")) {
            o.baud = v.toInt(&ok);
            ok = ok && o.baud > 0;
        } else {
            return QStringLiteral("unknown option %1").arg(opt);
        }
        if (!ok)
            return QStringLiteral("bad value for %1: %2").arg(opt, v);
    }
    // This is checked after the loop, so the order does not matter: "--all --group A" and "--group
    // A --all" are both refused.
    if (all && !o.group.isNull())
        return QStringLiteral("--group and --all exclude each other");
    if (all)
        o.group = QString::fromLatin1(settings::kAllSignsGroup);
    // An empty result means success. The caller treats any other text as a usage error.
    return QString();
}

// Builds "name (address): result", then ", took FILES (N bytes)" when the sign took any files,
// then the seconds to one decimal. For example, a sign that took A.ANX and B.ANX, 900 bytes in
// all, in 12 s ends with ", took A.ANX, B.ANX (900 bytes), 12.0 s".
QString signLine(const publish::SignOutcome& o) {
    QString line = QStringLiteral("%1 (%2): %3").arg(o.sign.name, o.sign.address());
    // A sign that never started gets only "not begun", with no files or time.
    if (o.state == publish::SignState::NotBegun)
        return line.arg(QStringLiteral("not begun"));
    // The two-argument arg above filled %1 and %2, so this fills the remaining %3.
    line = line.arg(o.resultText.trimmed());
    if (!o.took.isEmpty())
        line += QStringLiteral(", took %1 (%2 bytes)").arg(o.took.join(u", ")).arg(o.bytes);
    return line + QStringLiteral(", %1 s").arg(o.seconds, 0, 'f', 1);
}

} // namespace

// Always sets a factory that opens a new TCP link for each call. A serial port is created only
// when the comm kind is not 1, the kind runLinkCommand treats as TCP. links.serial points into the
// owned port, so the returned GroupLinks must stay alive as long as a publisher uses its links.
GroupLinks groupLinksFor(const settings::TransSettings& s) {
    GroupLinks g;
    g.links.makeTcp = [](const QString& host, quint16 port) {
        return signlink::tcpLinkTo(host, port);
    };
    if (s.commKind != 1) {
        g.port = std::make_unique<signlink::SerialTransport>();
        // The port takes its name and speed from the settings. runGroupCommand has already written
        // any --baud override into them.
        signlink::applySettings(*g.port, s);
        g.links.serial = g.port.get();
    }
    return g;
}

// Looks for --group or --all among the leading options. The word after each option that takes a
// value is skipped, so that "--jobs 4 --all send x" is still found: the scan goes from --jobs to
// index 2 and meets --all.
bool isGroupCommandLine(const QStringList& args) {
    static const QStringList withValue = {QStringLiteral("--tcp"),   QStringLiteral("--serial"),
                                          QStringLiteral("--baud"),  QStringLiteral("--id"),
                                          QStringLiteral("--group"), QStringLiteral("--jobs")};
    // The scan stops at the command word, so a --group placed after the command is not seen here.
    for (qsizetype i = 0; i < args.size() && args[i].startsWith(QLatin1String("--")); ++i) {
        if (args[i] == QLatin1String("--group") || args[i] == QLatin1String("--all"))
            return true;
        if (withValue.contains(args[i]))
            ++i;
    }
    return false;
}

// Steps in order: parse the options, hand off status, parse and restrict the command, load
// TRANS.INI, resolve the group, lay out the job, run the media check, publish inside an event
// loop, then report, log and choose the exit code.
int runGroupCommand(const QStringList& argsIn) {
    QStringList args = argsIn;
    GroupOptions opt;
    if (const QString error = takeGroupOptions(args, opt); !error.isEmpty())
        return usageError(error);
    // status leaves here, before the command parser runs, and so never reaches the publish log.
    if (args.value(0) == QLatin1String("status")) {
        if (args.size() > 1)
            return usageError(QStringLiteral("status takes only --json"));
        return runStatusOfGroup(opt.group, opt.json);
    }
    SignCommand cmd;
    // This is the same parser the single-sign link uses, so the command syntax is the same. The
    // allowed commands are narrowed just below.
    if (const QString error = parseSignCommand(LinkFamily::Communication, args, cmd);
        !error.isEmpty())
        return usageError(error);
    static const QStringList groupCommands = {QStringLiteral("send"), QStringLiteral("run"),
                                              QStringLiteral("date"), QStringLiteral("time"),
                                              QStringLiteral("dim")};
    if (!groupCommands.contains(cmd.name))
        return usageError(QStringLiteral("%1 does not go to a group (send, run, status, date, "
                                         "time and dim do)")
                              .arg(cmd.name));

    settings::TransIni ini;
    settings::TransSettings s = ini.load(platform::programFolder(), false);
    // The override goes into the settings before groupLinksFor and engineSettings read them.
    if (opt.baud > 0)
        s.baudRate = opt.baud;
    const publish::GroupMembers members = publish::resolveGroup(ini.signTable(), s, opt.group);
    // A group that cannot be resolved ends the run before any link is opened.
    if (!members.ok()) {
        // The sign table's own messages end without a stop ("...Please change it").
        const char* stop = members.error.endsWith(QLatin1Char('.')) ? " " : ". ";
        QTextStream(stderr) << "signctl: " << members.error << stop << "Nothing was sent.\n";
        return kUsageExit;
    }

    // The job: what each sign gets, laid out once.
    publish::GroupJob job;
    job.group = opt.group;
    job.command = cmd.name;
    job.verify = cmd.verify;
    job.replace = cmd.replace;
    QString workError;
    // Its error text is kept and printed only when the playlist's RUN file cannot be opened.
    platform::ensureWorkFolder(&workError);
    std::unique_ptr<playlist::PlayListPlan> plan;
    QTextStream err(stderr);
    if (cmd.name == QLatin1String("send")) {
        // Every file is checked before any step is built, so one missing file stops the whole
        // group with nothing sent.
        for (const QString& f : cmd.files)
            if (!QFileInfo(f).isFile()) {
                err << "signctl: no such file: " << QFileInfo(f).absoluteFilePath()
                    << "\nNothing was sent.\n";
                return kUsageExit;
            }
        job.steps = publish::sendFileSteps(cmd.files, false);
    } else if (cmd.name == QLatin1String("run")) {
        // The sequence or schedule is planned against the work folder, from its absolute path.
        plan = playlist::planPlayList(QFileInfo(cmd.files[0]).absoluteFilePath(),
                                      platform::workFolder());
        if (plan->status == playlist::PlayListRunStatus::RunFileError) {
            err << "Warning....  RUN.SEQ or RUN.SCH File open error !!! " << workError << "\n";
            return kUsageExit;
        }
        // A name clash prints the first item's warning and exits with kNotDoneExit. Other failures
        // that are not Done exit with kUsageExit.
        if (plan->status == playlist::PlayListRunStatus::NameClash) {
            err << signlink::kWarningCaption << " " << plan->items.value(0).warning << "\n";
            return kNotDoneExit;
        }
        if (plan->status != playlist::PlayListRunStatus::Done) {
            err << "Warning....  Sequence or Schedule File open error !!! \n";
            return kUsageExit;
        }
        // Each plan item becomes one SendFile step under the file name of its sign path. An item
        // with a warning is reported and left out. An item with no local file is reported but
        // still sent.
        for (const playlist::PlayListPlan::Item& item : plan->items) {
            if (!item.warning.isEmpty()) {
                err << signlink::kWarningCaption << " " << item.warning << "\n";
                continue;
            }
            if (item.localFile.isEmpty())
                err << "signctl: no such file: " << item.signPath << "\n";
            // A file that is gone travels under its long name, reported as not found.
            job.steps.append({signlink::Operation::SendFile,
                              item.localFile.isEmpty() ? item.signPath : item.localFile,
                              signlink::fileNameOfPath(item.signPath)});
        }
    } else {
        // Only date, time and dim reach this branch, because the groupCommands filter let through
        // only these three besides send and run, so each finds its entry.
        static const QHash<QString, signlink::Operation> ops = {
            {QStringLiteral("date"), signlink::Operation::SetDate},
            {QStringLiteral("time"), signlink::Operation::SetTime},
            {QStringLiteral("dim"), signlink::Operation::SetDimming}};
        // A single step with no file names. The date and time or the dim level travel in the job's
        // own fields.
        job.steps = {{ops.value(cmd.name), {}, {}}};
        job.dateTime = cmd.when;
        job.dimLevel = cmd.one.dimLevel;
    }
    // The media check, once per file before anything goes out.
    ConsoleHost asker;
    // --yes answers the media check's questions with OK.
    asker.answerYes = opt.yes;
    // The planned count is kept so the number of files the check dropped can be reported.
    const qsizetype planned = job.steps.size();
    // Questions return the console's answer. Plain messages are shown, and the callback returns
    // false for them. dirMode 1 is passed as the debug mode, as in runLinkCommand.
    job.steps = publish::mediaChecked(job.steps, s.dirMode == 1,
                                      [&asker](const QString& text, bool question) {
                                          if (question)
                                              return asker.confirm(text, signlink::kMediaCaption);
                                          asker.showMessage(text, signlink::kMediaCaption);
                                          return false;
                                      });
    // When the check dropped every step, for example because each question was declined, the run
    // stops before any link opens.
    if (job.steps.isEmpty()) {
        err << "signctl: nothing to send. Nothing was sent.\n";
        return kUsageExit;
    }
    // For example, 3 planned steps with 1 left prints "2 file(s) left out by the media check".
    if (job.steps.size() < planned)
        err << "signctl: " << planned - job.steps.size()
            << " file(s) left out by the media check; the rest go to the group\n";

    // The links: a TCP connection per sign and operation, or the one serial port.
    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    // links stays alive until the end of this function, past the event loop, while the publisher
    // uses it.
    const GroupLinks links = groupLinksFor(s);
    publish::GroupPublisher publisher(clock, links.links);
    publisher.setEngineSettings(signlink::engineSettings(s, false));
    // --jobs overrides the Group Links setting for this run.
    publisher.setMaxLinks(opt.jobs > 0 ? opt.jobs : s.groupLinks);
    publisher.setWorkFolder(platform::workFolder());
    QTextStream out(stdout);
    // Runs as each sign ends, while the event loop is still running. The flush makes each line
    // appear at once. With --json the per-sign line is not printed, but failures still go to
    // stderr.
    publisher.onSignFinished = [&](int i) {
        const publish::SignOutcome& o = publisher.outcomes()[size_t(i)];
        if (!opt.json) {
            out << signLine(o) << "\n";
            out.flush();
        }
        if (o.state != publish::SignState::Done) {
            err << "signctl: " << o.sign.name << " (" << o.sign.address()
                << "): " << o.resultText.trimmed();
            // Link messages that only repeat the result text are left out.
            for (const QString& m : o.linkMessages)
                if (m != o.resultText)
                    err << " (" << m << ")";
            err << "\n";
            err.flush();
        }
    };
    // The loop runs until the publisher's onFinished quits it. If start returns false, the loop is
    // never entered and reporting goes on at once.
    QEventLoop loop;
    publisher.onFinished = [&loop] {
        loop.quit();
    };
    {
        // SIGINT and SIGTERM cancel the group as "Cancel" does.
        const InterruptHandler interrupts([&publisher] { publisher.cancel(); });
        if (publisher.start(job, members.signs))
            loop.exec();
    }

    // A fatal error is printed, but the summary, the log and the exit code still follow.
    if (!publisher.fatalError().isEmpty())
        err << "signctl: " << publisher.fatalError() << "\n";
    int failed = 0;
    // Every outcome that is not Done counts as failed, including signs that never began. The bool
    // adds 0 or 1.
    for (const publish::SignOutcome& o : publisher.outcomes()) {
        if (o.state == publish::SignState::NotBegun)
            err << "signctl: " << o.sign.name << " (" << o.sign.address() << "): not begun\n";
        failed += o.state != publish::SignState::Done;
    }
    const QString summary =
        publish::summaryText(publisher.job(), publisher.outcomes(), publisher.cancelled());
    QJsonObject record =
        publish::publishRecord(publisher.job(), publisher.outcomes(), publisher.served(),
                               clock.localDateTime(), publisher.cancelled());
    // The run is recorded even when it was cancelled. A write failure only warns and does not
    // change the exit code.
    if (const QString e = publish::appendPublishLog(platform::workFolder(), record); !e.isEmpty())
        err << "signctl: the record could not be written: " << e << "\n";
    if (opt.json) {
        // The summary is added after the record was written, so it appears only on stdout and not
        // in publish.log.
        record[QStringLiteral("summary")] = summary;
        out << QJsonDocument(record).toJson(QJsonDocument::Indented);
    } else {
        out << summary << "\n";
    }
    // Returns 13 when any sign is not Done, including signs left by a cancel, and 0 otherwise.
    return failed ? kGroupFailedExit : 0;
}

QString groupUsage() {
    return QStringLiteral(
        "Groups of signs: signctl --group NAME | --all [--jobs N] [--json] [--yes] COMMAND ...\n"
        "  send [--verify] [--replace] FILE...   run [--replace] FILE.SEQ|FILE.SCH\n"
        "  status   date [M-D-YYYY]   time [H:M:S]   dim auto|low|high\n"
        "  The command goes to every sign of the group NAME of the sign table in TRANS.INI\n"
        "  (key Groups of each SIGN n; --all: \"All signs\", every sign of the table), each\n"
        "  at its own address and ID: over TCP/IP side by side, at most N signs at once\n"
        "  (--jobs N, 1 to 50; default System / Group Links, 16); signs behind one IP address\n"
        "  and signs on the serial line one after another. --tcp, --serial and --id do not go\n"
        "  with a group. One line per sign as it ends, then the summary (--json: one JSON\n"
        "  object); every run but status is appended to publish.log in the work folder.\n"
        "  Exit status: 0 when every sign took everything, 13 when one or more were tried and\n"
        "  failed (each named on stderr), 64 when nothing was tried (a wrong command line, a\n"
        "  group that is not there or has no signs, a sign without an IP Address or with ID\n"
        "  0). status keeps its own exit status.\n");
}

} // namespace signctl
