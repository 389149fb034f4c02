// "signctl status": every used row of the sign table asked in turn whether it answers, what
// its listing holds and what it played last. A sign that does not answer is marked so and
// the rest are still asked.
#include "common/link/serialtransport.h"
#include "common/link/signlisting.h"
#include "common/link/tcptransport.h"
#include "common/link/transferengine.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/publish/group.h"
#include "common/settings/transini.h"
#include "signctl/subcommands.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

namespace signctl {

namespace {

using signlink::Operation;
using signlink::Result;

// Hears one operation without showing anything; the play log is closed after its first
// batch of lines.
struct SilentHost : signlink::TransferHost {
    platform::Clock* clock = nullptr; // its pending calls go with it
    signlink::TransferEngine* engine = nullptr;
    std::function<void()> done;
    QStringList logLines;
    void showStatus(const QString&) override {}
    void setGauge(int) override {}
    void showMessage(const QString&, const QString&) override {}
    bool askQuestion(const QString&, const QString&) override { return false; }
    std::optional<signlink::DateTimeEntry> askDateTime(signlink::DateTimeGroup) override {
        return std::nullopt;
    }
    void clearPlayLog() override { logLines.clear(); }
    void appendPlayLogLines(const QStringList& lines) override {
        logLines += lines;
        closeLog();
    }
    void setPlayLogState(const QString&) override { closeLog(); }
    void finished(Result) override {
        if (done)
            done();
    }
    void closeLog() {
        clock->callAfter(0, [this] { engine->closePlayLog(); });
    }
};

struct SignStatus {
    QString name;
    QString link;
    bool answers = false;
    int files = -1;
    qint64 freeBytes = -1;
    QString lastPlayed;
};

SignStatus askSign(const settings::TSIGN_TBL& row, const settings::TransSettings& s,
                   const QTemporaryDir& tmp) {
    SignStatus st;
    st.name = row.name;
    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    SilentHost host;
    signlink::TransferEngine engine(clock, host);
    host.clock = &clock;
    host.engine = &engine;
    std::unique_ptr<signlink::Transport> link;
    const std::uint8_t id = settings::signIdByte(row.id);
    if (s.commKind == 1) {
        auto t = std::make_unique<signlink::TcpTransport>();
        t->setAddress(row.ip, quint16(s.tcpPort));
        st.link = QStringLiteral("TCP %1:%2, sign ID %3").arg(row.ip).arg(s.tcpPort).arg(id);
        link = std::move(t);
    } else {
        auto t = std::make_unique<signlink::SerialTransport>();
        t->setPortName(s.comPort);
        t->setBaudRate(s.baudRate);
        st.link = QStringLiteral("%1 = %2 at %3, sign ID %4")
                      .arg(s.comPort, t->deviceName())
                      .arg(s.baudRate)
                      .arg(id);
        link = std::move(t);
    }
    engine.attach(link.get());
    signlink::EngineSettings es;
    es.signId = id;
    es.debugDirMode = true; // every file counts
    es.baudRate = std::uint32_t(s.baudRate);
    engine.setSettings(es);
    // A sign that answers does so in the first connecting cycle: ask no longer than that.
    signlink::Transport* raw = link.get();
    clock.callAfter(900, [&engine, raw] {
        if (!raw->isOpen())
            engine.cancel();
    });
    if (id == 0)
        return st;

    const auto run = [&](Operation op, const signlink::OperationArgs& args) {
        QEventLoop loop;
        bool finished = false;
        host.done = [&] {
            finished = true;
            loop.quit();
        };
        if (!engine.start(op, args))
            return Result::ConnectFail;
        if (!finished)
            loop.exec();
        host.done = nullptr;
        return engine.lastResult();
    };
    signlink::OperationArgs listing;
    listing.targetFolder = tmp.path();
    QFile::remove(platform::resolvePath(signlink::kListingFileName, tmp.path()));
    if (run(Operation::Listing, listing) != Result::ReceiveOk)
        return st;
    st.answers = true;
    QFile f(platform::resolvePath(signlink::kListingFileName, tmp.path()));
    if (f.open(QIODevice::ReadOnly)) {
        const signlink::SignListing l = signlink::parseSignListing(f.readAll(), true);
        st.files = int(l.entries.size());
        static const QRegularExpression freeRe(QStringLiteral("([\\d,.]+)\\s*bytes free"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = freeRe.match(l.freeSpaceText);
        if (m.hasMatch())
            st.freeBytes =
                m.captured(1).remove(QLatin1Char(',')).remove(QLatin1Char('.')).toLongLong();
    }
    run(Operation::ShowPlayLog, {});
    for (qsizetype i = host.logLines.size() - 1; i >= 0; --i)
        if (!host.logLines[i].trimmed().isEmpty()) {
            st.lastPlayed = host.logLines[i].trimmed();
            break;
        }
    return st;
}

} // namespace

namespace {

// Asks each row in turn and prints what it found; 0 when every sign answered, else 10.
int statusOf(const settings::SignTable& table, const settings::TransSettings& s,
             const QList<int>& rows, bool json) {
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        QTextStream(stderr) << "signctl: cannot create a temporary folder\n";
        return 1;
    }
    QTextStream out(stdout);
    QJsonArray list;
    bool allAnswer = true;
    for (int r : rows) {
        const SignStatus st = askSign(table[size_t(r)], s, tmp);
        allAnswer = allAnswer && st.answers;
        if (json) {
            QJsonObject o;
            o[QStringLiteral("name")] = st.name;
            o[QStringLiteral("link")] = st.link;
            o[QStringLiteral("answers")] = st.answers;
            o[QStringLiteral("files")] = st.files >= 0 ? QJsonValue(st.files) : QJsonValue();
            o[QStringLiteral("freeBytes")] =
                st.freeBytes >= 0 ? QJsonValue(double(st.freeBytes)) : QJsonValue();
            o[QStringLiteral("lastPlayLogLine")] =
                st.answers ? QJsonValue(st.lastPlayed) : QJsonValue();
            list.append(o);
            continue;
        }
        out << st.name << "\n  link:     " << st.link
            << "\n  answers:  " << (st.answers ? "yes" : "no (no answer within one connect cycle)")
            << "\n";
        if (st.answers) {
            out << "  files:    " << (st.files >= 0 ? QString::number(st.files) : "?") << "\n"
                << "  free:     "
                << (st.freeBytes >= 0 ? QString::number(st.freeBytes) + " bytes" : "?") << "\n"
                << "  last log: "
                << (st.lastPlayed.isEmpty() ? "(no new lines since the last read)" : st.lastPlayed)
                << "\n";
        }
        out.flush();
    }
    if (json)
        out << QJsonDocument(list).toJson(QJsonDocument::Indented);
    else if (rows.isEmpty())
        out << "The sign table in TRANS.INI has no signs.\n";
    return allAnswer ? 0 : std::abs(int(Result::ConnectFail));
}

} // namespace

int runStatusCommand(const QStringList& args) {
    const bool json = args.contains(QStringLiteral("--json"));
    if (args.size() > (json ? 1 : 0)) {
        QTextStream(stderr) << "signctl: status takes only --json\n(see signctl --help)\n";
        return 64;
    }
    settings::TransIni ini;
    const settings::TransSettings s = ini.load(QString(), false);
    const settings::SignTable table = ini.signTable();
    QList<int> rows;
    for (int r = 0; r < settings::kSignTableRows; ++r)
        if (!table[size_t(r)].name.isEmpty())
            rows << r;
    return statusOf(table, s, rows, json);
}

int runStatusOfGroup(const QString& group, bool json) {
    settings::TransIni ini;
    const settings::TransSettings s = ini.load(QString(), false);
    const settings::SignTable table = ini.signTable();
    const publish::GroupMembers members = publish::resolveGroup(table, s, group);
    if (!members.ok()) {
        QTextStream(stderr) << "signctl: " << members.error << "\n";
        return 64;
    }
    QList<int> rows;
    for (const publish::SignTarget& t : members.signs)
        rows << t.row - 1;
    return statusOf(table, s, rows, json);
}

QString statusUsage() {
    return QStringLiteral(
        "Status of every sign: signctl status [--json]\n"
        "  asks each used row of the sign table in TRANS.INI in turn: the link, whether it\n"
        "  answers (within one connect cycle), its file count and free bytes from its\n"
        "  listing, and the last line of its play log. Exit status 0 when every sign\n"
        "  answered, 10 otherwise.\n");
}

} // namespace signctl
