/*
 * Runs one group job over many signs. start or retryFailed splits the served signs into lanes: one
 * per lower-cased TCP host, and a single shared lane for the serial line. startLanes opens lanes
 * up to the link limit, and laneNext begins each lane's signs one at a time. Each sign has a
 * SignRun that owns its transfer engine and works through its step indexes, chaining every next
 * operation from the engine's finished() on a fresh clock turn. Results land in m_outcomes,
 * indexed like m_runs, and are reported through the callbacks. The shared m_alive flag voids every
 * deferred call once the publisher is destroyed.
 */
#include "common/publish/publisher.h"

#include "common/link/verify.h"
#include "common/platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace publish {

using signlink::Operation;
using signlink::Result;

namespace {

// The play log is closed by the group itself once it has the sign's first answer.
bool succeeded(Result r, Operation op) {
    // Every other result counts as a failure, including None for any operation other than
    // ShowPlayLog.
    return r == Result::TransOk || r == Result::ReceiveOk ||
           (r == Result::None && op == Operation::ShowPlayLog);
}

// How long the play log waits for the sign's first answer: polling has no time-out of its
// own, and a group must end.
constexpr int kPlayLogWaitMs = 5000;

} // namespace

// Only SendFile steps count. A command job therefore gives an empty list, which summaryText uses
// to say command rather than files.
QStringList GroupJob::files() const {
    QStringList names;
    for (const Step& s : steps)
        if (s.op == Operation::SendFile)
            names << s.signName;
    return names;
}

bool isPlayListSignName(const QString& shortName) {
    // A name without a dot has no extension and is never a play list.
    if (!shortName.contains(QLatin1Char('.')))
        return false;
    // Takes the text after the last dot and looks for SEQ or SCH anywhere in it, so both .SEQ and
    // .XSCH match. Matching is case-sensitive, which is why callers pass the upper-cased name.
    const QString ext = shortName.mid(shortName.lastIndexOf(QLatin1Char('.')) + 1);
    return ext.contains(QLatin1String("SEQ")) || ext.contains(QLatin1String("SCH"));
}

QList<Step> sendFileSteps(const QStringList& localFiles, bool skipPlayLists) {
    QList<Step> steps;
    for (const QString& file : localFiles) {
        const QFileInfo fi(file);
        // The sign name is the platform's short name of the file, upper-cased. The step keeps the
        // absolute path for reading the file.
        const QString signName = platform::shortName(fi.absolutePath(), fi.fileName()).toUpper();
        if (skipPlayLists && isPlayListSignName(signName))
            continue;
        steps.append({Operation::SendFile, fi.absoluteFilePath(), signName});
    }
    return steps;
}

QList<Step> mediaChecked(const QList<Step>& steps, bool debugDirMode,
                         const std::function<bool(const QString& text, bool question)>& ask) {
    QList<Step> kept;
    for (const Step& s : steps) {
        // Non-send steps and media files pass without a question.
        if (s.op != Operation::SendFile || signlink::isMediaFile(s.localFile)) {
            kept << s;
            continue;
        }
        // ask is called for every non-media file in both modes. In Normal mode its answer is
        // ignored and the file is always dropped.
        const bool go = ask(signlink::notMediaFileText(s.localFile, debugDirMode), debugDirMode);
        if (debugDirMode && go)
            kept << s;
    }
    return kept;
}

QString resultText(Result result) {
    // These two results get their own text before the link's report table is consulted.
    if (result == Result::ConnectFail)
        return QStringLiteral("Connect fail");
    if (result == Result::None)
        return QStringLiteral("Not done");
    return signlink::resultReport(result, signlink::Variant::Communication).text;
}

QString summaryText(const GroupJob& job, const std::vector<SignOutcome>& outcomes, bool cancelled) {
    QStringList failed, notBegun;
    int ok = 0;
    // Waiting and Running outcomes appear in none of the lists but still count in the total.
    for (const SignOutcome& o : outcomes) {
        if (o.state == SignState::Done)
            ++ok;
        else if (o.state == SignState::Failed)
            failed << QStringLiteral("%1 (%2)").arg(o.sign.name, o.resultText.trimmed());
        else if (o.state == SignState::NotBegun)
            notBegun << o.sign.name;
    }
    const bool files = !job.files().isEmpty();
    // For example, three outcomes with two Done and one Failed give "2 of 3 signs took the files;
    // 1 failed: Name (reason)".
    QString text = QStringLiteral("%1 of %2 signs took the %3")
                       .arg(ok)
                       .arg(outcomes.size())
                       .arg(files ? QStringLiteral("files") : QStringLiteral("command"));
    if (!failed.isEmpty())
        text += QStringLiteral("; %1 failed: %2").arg(failed.size()).arg(failed.join(u", "));
    if (!notBegun.isEmpty())
        text += QStringLiteral("; %1 not begun: %2").arg(notBegun.size()).arg(notBegun.join(u", "));
    // Only file jobs list what each sign took after a cancel. Signs that never began are skipped.
    if (cancelled && files)
        for (const SignOutcome& o : outcomes)
            if (o.state != SignState::NotBegun)
                text += QStringLiteral("\n%1 took %2")
                            .arg(o.sign.name,
                                 o.took.isEmpty() ? QStringLiteral("nothing") : o.took.join(u", "));
    return text;
}

// One sign: its engine, its link and the steps it has still to take.
class GroupPublisher::SignRun : public signlink::TransferHost {
public:
    // The engine gets the publisher's clock and this run as its host, so all engine callbacks come
    // back to this object.
    SignRun(GroupPublisher& p, int index) : m_p(p), m_index(index) {
        m_engine = std::make_unique<signlink::TransferEngine>(p.m_clock, *this);
    }
    ~SignRun() override {
        m_engine.reset(); // before the link it may still hold
    }

    QList<int>& todo() { return m_todo; }
    QList<int>& retry() { return m_retry; }

    // Resets the row for a fresh run or a retry while keeping took and bytes from earlier runs. It
    // also fixes the step count that setGauge divides by.
    void begin() {
        SignOutcome& o = outcome();
        o.state = SignState::Running;
        o.result = Result::None;
        o.resultText.clear();
        o.linkMessages.clear();
        o.percent = 0;
        o.seconds = 0;
        m_failure.reset();
        m_failureText.clear();
        m_started = m_p.m_clock.nowMs();
        m_stepsThisRun = int(m_todo.size());
        m_doneThisRun = 0;
        nextStep();
    }

    void cancel() {
        if (m_engine->isRunning())
            m_engine->cancel();
    }

    // TransferHost: nothing here is modal; questions were asked before the group began.
    void showStatus(const QString& text) override {
        if (text.isEmpty())
            return;
        outcome().status = text;
        m_p.changed(m_index);
    }
    void setGauge(int percent) override {
        // The gauge stays put during a verify fetch. The zero-steps check prevents a division by
        // zero.
        if (m_verifying || m_stepsThisRun == 0)
            return;
        // A file's share is what has gone of it: a transfer that ended early stays short of
        // 100 (the engine fills its gauge at every end).
        if (const std::uint32_t size = m_engine->fileSize())
            percent = int(std::uint64_t(m_engine->bytesTransferred()) * 100 / size);
        // For example, with 4 steps, 1 done and the current file at 50%: (100 + 50) / 4 gives 37.
        outcome().percent = (m_doneThisRun * 100 + std::clamp(percent, 0, 100)) / m_stepsThisRun;
        m_p.changed(m_index);
    }
    void showMessage(const QString& text, const QString& caption) override {
        // A result's own box is the row's result text; anything else the link said is kept.
        if (caption != signlink::kWarningCaption)
            outcome().linkMessages << text;
    }
    bool askQuestion(const QString&, const QString&) override { return true; }
    // The date, time and dim level come from the job. An unset optional is passed through as it
    // is.
    std::optional<signlink::DateTimeEntry> askDateTime(signlink::DateTimeGroup) override {
        return m_p.m_job.dateTime;
    }
    std::optional<std::uint8_t> askDimming() override { return m_p.m_job.dimLevel; }
    // The play log: the lines of the first answer are kept, then the log is closed.
    void openPlayLog() override {
        outcome().playLog.clear();
        // Arms the wait, so a sign that never answers still has its log closed after
        // kPlayLogWaitMs.
        closeLogAfter(kPlayLogWaitMs);
    }
    void clearPlayLog() override { outcome().playLog.clear(); }
    void appendPlayLogLines(const QStringList& lines) override {
        outcome().playLog += lines;
        // Closing on the next turn after the first lines means only the first answer is kept.
        closeLogAfter(0);
    }
    void setPlayLogState(const QString&) override { closeLogAfter(0); }
    void finished(Result result) override {
        // The turn is released only if this operation claimed it. exchange clears the flag, so a
        // repeated finished() cannot release twice.
        if (std::exchange(m_claimed, false) && m_p.m_links.releaseLine)
            m_p.m_links.releaseLine();
        // The next operation starts on a fresh turn, not inside the engine's own call.
        std::weak_ptr<bool> alive = m_p.m_alive;
        m_p.m_clock.callAfter(0, [this, alive, result] {
            if (!alive.expired())
                stepDone(result);
        });
    }

private:
    SignOutcome& outcome() { return m_p.m_outcomes[size_t(m_index)]; }

    void closeLogAfter(int ms) {
        // The snapshot of m_opCount ties this timer to the current operation. A later operation
        // increments the count and voids the timer.
        std::weak_ptr<bool> alive = m_p.m_alive;
        const std::uint64_t op = m_opCount;
        m_p.m_clock.callAfter(ms, [this, alive, op] {
            if (!alive.expired() && op == m_opCount && m_engine->isRunning())
                m_engine->closePlayLog();
        });
    }
    const Step& step(int i) const { return m_p.m_job.steps[i]; }

    // The link of the next operation: the lane's serial line, or a new TCP connection (one
    // per operation, as a single sign's operations have).
    signlink::Transport* link() {
        // Serial signs share the caller's link, which this run does not own.
        if (!outcome().sign.tcp)
            return m_p.m_links.serial;
        // This sign's previous TCP connection is closed and replaced, so every operation gets a
        // fresh one.
        if (m_tcp)
            m_tcp->close();
        // Without a factory the link is null, and startOp reports ConnectFail.
        m_tcp = m_p.m_links.makeTcp ? m_p.m_links.makeTcp(outcome().sign.host, outcome().sign.port)
                                    : nullptr;
        return m_tcp.get();
    }

    // Starts an operation; its end comes through finished(), also when it cannot start.
    void startOp(Operation op, const signlink::OperationArgs& args) {
        signlink::Transport* t = link();
        const GroupPublisher::Links& links = m_p.m_links;
        // Turns are taken only on the serial line, and only when the caller supplies claimLine.
        const bool turns = !outcome().sign.tcp && links.claimLine;
        auto go = [this, t, op, args] {
            // Cancellation is checked when the turn is granted, which may be long after it was
            // requested.
            if (m_p.m_cancelled) {
                finished(Result::UserBreak);
                return;
            }
            signlink::EngineSettings es = m_p.m_base;
            // Each sign uses its own ID. On TCP links, linkHeldOpen and wakeBurst from the base
            // settings are switched off.
            es.signId = outcome().sign.signId;
            if (outcome().sign.tcp)
                es.linkHeldOpen = es.wakeBurst = false;
            m_engine->setSettings(es);
            m_engine->attach(t); // the serial link is the lane's: each sign takes it in turn
            // Numbers this operation so that the connect-limit timer and closeLogAfter can tell
            // whether it is still current.
            const std::uint64_t count = ++m_opCount;
            // A start that fails is reported through finished() like any other end, so there is a
            // single end path.
            if (!m_engine->start(op, args)) {
                finished(Result::ConnectFail);
                return;
            }
            // The timer cancels only if the same operation still runs and its link never opened.
            // For example, with a limit of 3000 ms, a silent host is given up after 3 s.
            if (const int limit = m_p.m_job.connectLimitMs; limit > 0 && outcome().sign.tcp) {
                std::weak_ptr<bool> alive = m_p.m_alive;
                m_p.m_clock.callAfter(limit, [this, alive, count, t] {
                    if (!alive.expired() && count == m_opCount && m_engine->isRunning() &&
                        !t->isOpen())
                        m_engine->cancel();
                });
            }
        };
        // A missing link fails at once, before any turn is claimed.
        if (!t) {
            finished(Result::ConnectFail);
            return;
        }
        if (!turns) {
            go();
            return;
        }
        // A held line that another program writes to as well: this operation takes its turn.
        m_claimed = true;
        std::weak_ptr<bool> alive = m_p.m_alive;
        links.claimLine([alive, go] {
            if (!alive.expired())
                go();
        });
    }

    void nextStep() {
        // A cancel seen between steps records UserBreak once and moves the remaining steps to
        // retry. The run then ends below.
        if (m_p.m_cancelled && !m_todo.isEmpty()) {
            fail(Result::UserBreak, resultText(Result::UserBreak));
            giveUpRest();
        }
        if (m_todo.isEmpty()) {
            end();
            return;
        }
        const Step& s = step(m_todo.first());
        signlink::OperationArgs args;
        args.text = s.localFile;
        args.remoteName = s.signName;
        args.dimLevel = m_p.m_job.dimLevel;
        // With a receive folder, this sign's files go to a subfolder named by its row (row 7 gives
        // receiveFolder/7), created on demand.
        if (!m_p.m_job.receiveFolder.isEmpty()) {
            args.targetFolder =
                QDir(m_p.m_job.receiveFolder).filePath(QString::number(outcome().sign.row));
            QDir().mkpath(args.targetFolder);
        }
        startOp(s.op, args);
    }

    void startVerify() {
        const Step& s = step(m_todo.first());
        // Fetches the sign's copy of the file just sent into a fresh temporary folder. m_verifying
        // makes stepDone treat the next result as that fetch.
        QDir().mkpath(m_p.m_workFolder);
        m_verifyDir = std::make_unique<QTemporaryDir>(
            QDir(m_p.m_workFolder).filePath(QStringLiteral("verify-XXXXXX")));
        m_verifying = true;
        signlink::OperationArgs args;
        args.text = s.signName;
        args.targetFolder = m_verifyDir->path();
        // An unusable temporary folder fails the step without any operation on the sign.
        if (!m_verifyDir->isValid()) {
            m_verifyDir.reset();
            m_verifying = false;
            stepFailed(Result::FileOpenError,
                       QStringLiteral("Verify of %1 failed: no temporary folder in %2.")
                           .arg(s.signName, m_p.m_workFolder));
            return;
        }
        startOp(Operation::GetFile, args);
    }

    // Results are handled in a fixed order: the pending replace delete, then SameFile with
    // replace, then the verify fetch, then a finished send, then the generic success or failure.
    void stepDone(Result result) {
        const int index = m_todo.first();
        const Step& s = step(index);
        if (m_replacing) {
            // The sign's older copy is gone: the file goes again; a refused delete ends it.
            m_replacing = false;
            if (result == Result::TransOk)
                nextStep();
            else
                stepFailed(result, resultText(result));
            return;
        }
        // Each step index is replaced only once. m_replaced stops a loop if the sign answers
        // SameFile again after the delete.
        if (s.op == Operation::SendFile && result == Result::SameFile && m_p.m_job.replace &&
            !m_replaced.contains(index)) {
            m_replacing = true;
            m_replaced << index;
            signlink::OperationArgs args;
            args.text = s.signName;
            startOp(Operation::Delete, args);
            return;
        }
        if (m_verifying) {
            m_verifying = false;
            if (result != Result::ReceiveOk) {
                m_verifyDir.reset();
                stepFailed(result, resultText(result));
                return;
            }
            // A non-empty text means the copies differ. That is failed with Result::None and the
            // text as the reason.
            const QString text = signlink::verifyFailureText(
                s.signName,
                signlink::compareWithSignCopy(
                    s.localFile, platform::resolvePath(s.signName, m_verifyDir->path())));
            // The temporary folder is dropped on every path once the fetch has ended.
            m_verifyDir.reset();
            if (!text.isEmpty()) {
                stepFailed(Result::None, text);
                return;
            }
            stepTaken();
            return;
        }
        if (s.op == Operation::SendFile && result == Result::TransOk) {
            // The send's byte count is taken now, before the verify fetch runs another operation
            // on the same engine.
            m_sentBytes = m_engine->bytesTransferred();
            if (m_p.m_job.verify) {
                startVerify();
                return;
            }
        }
        if (succeeded(result, s.op)) {
            stepTaken();
            return;
        }
        stepFailed(result, resultText(result));
    }

    void stepTaken() {
        // Only sent files add to took and bytes. Other steps only advance the gauge.
        const Step& s = step(m_todo.takeFirst());
        if (s.op == Operation::SendFile) {
            outcome().took << s.signName;
            outcome().bytes += m_sentBytes;
        }
        ++m_doneThisRun;
        nextStep();
    }

    void stepFailed(Result result, const QString& text) {
        // Serial ConnectFail and any LinkLost show the first link message, falling back to text. A
        // TCP ConnectFail shows the result text, Connect fail.
        const bool unreachable = result == Result::ConnectFail || result == Result::LinkLost;
        // A port that could not be opened, or a link that went away, says why in its own
        // words; a connection that did not come is the Part's "Connect fail".
        const bool ownWords = result == Result::LinkLost || (unreachable && !outcome().sign.tcp);
        fail(result, ownWords ? outcome().linkMessages.value(0, text) : text);
        // The failed step goes to retry and still counts as done, so the gauge moves on.
        m_retry << m_todo.takeFirst();
        ++m_doneThisRun;
        if (unreachable && !outcome().sign.tcp) {
            // The one port cannot be opened or is gone: no sign of the group can be reached.
            giveUpRest();
            // portFailed sets m_fatal, which stops laneNext from beginning any further sign.
            m_p.portFailed(m_failureText);
            end();
            return;
        }
        // A sign that cannot be reached takes nothing more; a cancelled one neither.
        if (unreachable || result == Result::UserBreak || m_p.m_job.stopAtFailure)
            giveUpRest();
        nextStep();
    }

    // Only the first failure is kept. Later failures only move their steps to retry.
    void fail(Result result, const QString& text) {
        if (m_failure)
            return;
        m_failure = result;
        m_failureText = text;
    }

    void giveUpRest() {
        m_retry += m_todo;
        m_todo.clear();
        std::sort(m_retry.begin(), m_retry.end());
    }

    void end() {
        SignOutcome& o = outcome();
        o.seconds = double(m_p.m_clock.nowMs() - m_started) / 1000.0;
        o.status.clear();
        // A failed sign keeps its last percent. A finished one is set to 100.
        if (m_failure) {
            o.state = SignState::Failed;
            o.result = *m_failure;
            o.resultText = m_failureText;
        } else {
            o.state = SignState::Done;
            o.result = Result::TransOk;
            o.resultText = resultText(Result::TransOk);
            o.percent = 100;
        }
        // signEnded schedules the lane's next sign.
        m_p.signEnded(m_index);
    }

    GroupPublisher& m_p;
    const int m_index;
    std::unique_ptr<signlink::Transport> m_tcp;
    std::unique_ptr<signlink::TransferEngine> m_engine;
    QList<int> m_todo;  // step indexes still to take in this run
    QList<int> m_retry; // step indexes a retry takes again
    std::optional<Result> m_failure;
    QString m_failureText;
    std::unique_ptr<QTemporaryDir> m_verifyDir;
    bool m_verifying = false;
    bool m_replacing = false;
    bool m_claimed = false;      // this sign's operation holds its turn on the line
    std::uint64_t m_opCount = 0; // operations started: a late timer of an earlier one is void
    QList<int> m_replaced;       // steps whose older copy was deleted once already
    std::uint32_t m_sentBytes = 0;
    std::int64_t m_started = 0;
    int m_stepsThisRun = 0;
    int m_doneThisRun = 0;
};

GroupPublisher::GroupPublisher(platform::Clock& clock, Links links)
    : m_clock(clock), m_links(std::move(links)), m_workFolder(platform::workFolder()) {}

GroupPublisher::~GroupPublisher() {
    // Expiring the flag first voids every pending clock call before the runs they point at are
    // destroyed.
    m_alive.reset();
    m_runs.clear();
}

bool GroupPublisher::start(const GroupJob& job, const QList<SignTarget>& signs) {
    // The runs of the previous job are discarded here, together with their retry lists.
    if (m_running || signs.isEmpty() || job.steps.isEmpty())
        return false;
    m_runs.clear();
    m_job = job;
    m_outcomes.clear();
    QList<int> all;
    for (const SignTarget& t : signs) {
        const int index = int(m_outcomes.size());
        SignOutcome o;
        o.sign = t;
        m_outcomes.push_back(o);
        auto run = std::make_unique<SignRun>(*this, index);
        // Every sign starts with all step indexes, 0 to n-1.
        for (int i = 0; i < job.steps.size(); ++i)
            run->todo() << i;
        m_runs.push_back(std::move(run));
        all << index;
    }
    begin(all);
    return true;
}

bool GroupPublisher::retryFailed() {
    if (m_running)
        return false;
    QList<int> again;
    for (int i = 0; i < int(m_outcomes.size()); ++i) {
        const SignState st = m_outcomes[size_t(i)].state;
        if (st != SignState::Failed && st != SignState::NotBegun)
            continue;
        SignRun& run = *m_runs[size_t(i)];
        run.todo() += run.retry();
        run.retry().clear();
        std::sort(run.todo().begin(), run.todo().end());
        again << i;
    }
    if (again.isEmpty())
        return false;
    begin(again);
    return true;
}

void GroupPublisher::begin(const QList<int>& signs) {
    m_running = true;
    m_cancelled = false;
    m_fatal.clear();
    m_served = signs;
    m_lanes.clear();
    // Signs not served in this run keep lane -1.
    m_laneOf.assign(m_outcomes.size(), -1);
    // Over TCP/IP a lane per IP address: signs behind one interface one after another. The
    // serial line is one lane.
    QStringList keys;
    for (int i : signs) {
        SignOutcome& o = m_outcomes[size_t(i)];
        o.state = SignState::Waiting;
        o.status.clear();
        o.percent = 0;
        // All serial signs share the empty key and form one lane. For example, two signs on host A
        // and one on host B give lanes 0, 0 and 1.
        const QString key = o.sign.tcp ? o.sign.host.toLower() : QString();
        qsizetype lane = keys.indexOf(key);
        if (lane < 0) {
            lane = keys.size();
            keys << key;
            m_lanes.emplace_back();
        }
        m_lanes[size_t(lane)].signs << i;
        m_laneOf[size_t(i)] = int(lane);
        changed(i);
    }
    startLanes();
}

void GroupPublisher::startLanes() {
    // Starts waiting lanes until m_activeLinks reaches m_maxLinks. The serial lane also takes one
    // slot. The function is called again whenever a lane finishes.
    for (size_t l = 0; l < m_lanes.size() && m_activeLinks < m_maxLinks; ++l) {
        if (m_lanes[l].started)
            continue;
        m_lanes[l].started = true;
        ++m_activeLinks;
        laneNext(int(l));
    }
    // With no lane active, finishAll decides whether every lane is done.
    if (m_activeLinks == 0)
        finishAll();
}

void GroupPublisher::laneNext(int lane) {
    Lane& l = m_lanes[size_t(lane)];
    // A lane serves one sign at a time. A cancel or a port failure stops it from beginning more.
    if (l.next < l.signs.size() && !m_cancelled && m_fatal.isEmpty()) {
        const int index = l.signs[l.next++];
        m_runs[size_t(index)]->begin();
        return;
    }
    // Signs not begun when the group was cancelled or the port failed stay so.
    for (; l.next < l.signs.size(); ++l.next) {
        const int index = l.signs[l.next];
        m_outcomes[size_t(index)].state = SignState::NotBegun;
        changed(index);
    }
    // A finished lane frees its link slot, so startLanes can open a lane that is still waiting.
    l.done = true;
    --m_activeLinks;
    startLanes();
}

void GroupPublisher::signEnded(int index) {
    changed(index);
    if (onSignFinished)
        onSignFinished(index);
    const int lane = m_laneOf[size_t(index)];
    std::weak_ptr<bool> alive = m_alive;
    // Deferred, so the lane's next sign does not start inside the call stack of the sign that just
    // ended.
    m_clock.callAfter(0, [this, alive, lane] {
        if (!alive.expired())
            laneNext(lane);
    });
}

void GroupPublisher::portFailed(const QString& message) {
    m_fatal = message;
}

void GroupPublisher::changed(int index) {
    if (onSignChanged)
        onSignChanged(index);
}

void GroupPublisher::cancel() {
    if (!m_running)
        return;
    // Waiting signs become NotBegun at once. Running ones cancel their engine and end through
    // finished() as usual.
    m_cancelled = true;
    for (int i : m_served) {
        SignOutcome& o = m_outcomes[size_t(i)];
        if (o.state == SignState::Waiting) {
            o.state = SignState::NotBegun;
            changed(i);
        } else if (o.state == SignState::Running) {
            m_runs[size_t(i)]->cancel();
        }
    }
}

void GroupPublisher::finishAll() {
    if (!m_running)
        return;
    for (const Lane& l : m_lanes)
        if (!l.done)
            return;
    // m_running is cleared before onFinished, so the handler may call start or retryFailed.
    m_running = false;
    if (onFinished)
        onFinished();
}

} // namespace publish
