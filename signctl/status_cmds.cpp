// "signctl status": every used row of the sign table (or of a group) asked whether it
// answers, what its listing holds and what it played last, side by side over TCP/IP as a
// group command goes. A sign that does not answer is marked so; the rest are still asked.
#include "common/link/linksettings.h"
#include "common/link/serialtransport.h"
#include "common/link/signlisting.h"
#include "common/link/tcptransport.h"
#include "common/link/transferengine.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/publish/publisher.h"
#include "common/settings/transini.h"
#include "signctl/grouplinks.h"
#include "signctl/subcommands.h"

#include <QDir>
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

// One sign's row of the report. The value -1 in files and freeBytes means "not known": the text
// output prints it as "?" and JSON as null. answers stays false unless the sign's listing file
// could be opened.
struct SignStatus {
    QString name;
    QString link;
    bool answers = false;
    int files = -1;
    qint64 freeBytes = -1;
    QString lastPlayed;
};

// TCP signs show host, port and ID. Other signs show the port name, the device that
// settings::comPortDevice gives for it, and the baud rate from the settings. That baud rate is the
// one value every serial sign of the report shares here.
QString linkTextOf(const publish::SignTarget& t, const settings::TransSettings& s) {
    if (t.tcp)
        return QStringLiteral("TCP %1:%2, sign ID %3").arg(t.host).arg(t.port).arg(t.signId);
    return QStringLiteral("%1 = %2 at %3, sign ID %4")
        .arg(t.portName, settings::comPortDevice(t.portName))
        .arg(s.baudRate)
        .arg(t.signId);
}

// What a sign's listing and play log said; answers when its listing came.
SignStatus statusFrom(const publish::SignOutcome& o, const QString& listing) {
    // Only the name is set before the listing is opened. A sign whose listing file cannot be
    // opened is returned with answers false and every count unknown.
    SignStatus st;
    st.name = o.sign.name;
    QFile f(listing);
    if (!f.open(QIODevice::ReadOnly))
        return st;
    st.answers = true;
    const signlink::SignListing l = signlink::parseSignListing(f.readAll(), true);
    st.files = int(l.entries.size());
    // Built once, it matches case-insensitively the number before "bytes free". Commas and dots
    // are both removed as group separators, so "1,234,567 bytes free" and "1.234.567 bytes free"
    // both give 1234567.
    static const QRegularExpression freeRe(QStringLiteral("([\\d,.]+)\\s*bytes free"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = freeRe.match(l.freeSpaceText);
    if (m.hasMatch())
        st.freeBytes = m.captured(1).remove(QLatin1Char(',')).remove(QLatin1Char('.')).toLongLong();
    // Walks the play log from its end to the last line that is not blank, so trailing blank lines
    // are skipped. An empty or all-blank log leaves lastPlayed empty, which the text output prints
    // as no new lines.
    for (qsizetype i = o.playLog.size() - 1; i >= 0; --i)
        if (!o.playLog[i].trimmed().isEmpty()) {
            st.lastPlayed = o.playLog[i].trimmed();
            break;
        }
    return st;
}

// Asks every sign for its listing and play log (side by side over TCP/IP, as a group command
// goes) and prints what each said, in table order; 0 when every sign answered, else 10.
int statusOf(const settings::TransSettings& s, const QList<publish::SignTarget>& signs, bool json) {
    // Every sign's listing and play log are received into this folder, which is removed when tmp
    // goes out of scope, after the report has been printed. If it cannot be made, the exit status
    // is 1.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        QTextStream(stderr) << "signctl: cannot create a temporary folder\n";
        return 1;
    }
    // A sign ID of 0 is never asked.
    QList<publish::SignTarget> asked;
    // ID 0 signs are left out of the job only. They still get a row in the report, which walks the
    // full signs list, and there they show as not answering, so they make the exit status 10.
    for (const publish::SignTarget& t : signs)
        if (t.signId != 0)
            asked << t;
    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    const GroupLinks links = groupLinksFor(s);
    publish::GroupPublisher publisher(clock, links.links);
    signlink::EngineSettings es = signlink::engineSettings(s, false);
    es.debugDirMode = true; // every file counts
    publisher.setEngineSettings(es);
    publisher.setMaxLinks(s.groupLinks);
    publisher.setWorkFolder(tmp.path());
    publish::GroupJob job;
    job.command = QStringLiteral("status");
    job.steps = {{Operation::Listing, {}, {}}, {Operation::ShowPlayLog, {}, {}}};
    job.receiveFolder = tmp.path();
    // A sign that answers does so in the first connecting cycle: ask no longer than that.
    job.connectLimitMs = 900;
    job.stopAtFailure = true;
    QEventLoop loop;
    // The local loop runs until the publisher reports its end. If start returns false, the loop is
    // skipped and the report is built from whatever outcomes() holds.
    publisher.onFinished = [&loop] {
        loop.quit();
    };
    if (publisher.start(job, asked))
        loop.exec();

    QTextStream out(stdout);
    QJsonArray list;
    bool allAnswer = true;
    // Rows follow the signs list in table order, not the asked list. Each row is matched to its
    // outcome by table row, and its listing is looked for under a subfolder named by the row
    // number (row 3 under tmp/3). A sign with no outcome keeps only its name.
    for (const publish::SignTarget& t : signs) {
        SignStatus st;
        st.name = t.name;
        for (const publish::SignOutcome& o : publisher.outcomes())
            if (o.sign.row == t.row)
                st = statusFrom(
                    o, platform::resolvePath(signlink::kListingFileName,
                                             QDir(tmp.path()).filePath(QString::number(t.row))));
        // Set after statusFrom, because a matching outcome replaces the whole SignStatus.
        st.link = linkTextOf(t, s);
        allAnswer = allAnswer && st.answers;
        if (json) {
            QJsonObject o;
            o[QStringLiteral("name")] = st.name;
            o[QStringLiteral("link")] = st.link;
            o[QStringLiteral("answers")] = st.answers;
            // QJsonValue holds numbers as double, hence the cast for freeBytes. lastPlayLogLine is
            // null for a sign that did not answer, and may be an empty string for one that did.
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
    }
    // JSON is written as one array after the loop. The empty-table note is for text output only,
    // so JSON with no signs prints an empty array.
    if (json)
        out << QJsonDocument(list).toJson(QJsonDocument::Indented);
    else if (signs.isEmpty())
        out << "The sign table in TRANS.INI has no signs.\n";
    // With no signs at all, allAnswer stays true and the status is 0. Otherwise any silent sign
    // gives the absolute value of ConnectFail, which the usage text gives as 10.
    return allAnswer ? 0 : std::abs(int(Result::ConnectFail));
}

} // namespace

int runStatusCommand(const QStringList& args) {
    const bool json = args.contains(QStringLiteral("--json"));
    // Only a single "--json" is accepted. Any other word, or "--json" twice (size 2 > 1), exits
    // 64.
    if (args.size() > (json ? 1 : 0)) {
        QTextStream(stderr) << "signctl: status takes only --json\n(see signctl --help)\n";
        return 64;
    }
    settings::TransIni ini;
    const settings::TransSettings s = ini.load(QString(), false);
    const settings::SignTable table = ini.signTable();
    QList<publish::SignTarget> signs;
    // Rows with an empty name are skipped. Rows are numbered from 1 (r + 1), and that number is
    // the subfolder name statusOf reads the listing from.
    for (int r = 0; r < settings::kSignTableRows; ++r)
        if (!table[size_t(r)].name.isEmpty())
            signs << publish::signTargetOf(table[size_t(r)], r + 1, s);
    return statusOf(s, signs, json);
}

int runStatusOfGroup(const QString& group, bool json) {
    settings::TransIni ini;
    const settings::TransSettings s = ini.load(QString(), false);
    const publish::GroupMembers members = publish::resolveGroup(ini.signTable(), s, group);
    // A group that cannot be resolved prints its error and exits 64. Otherwise only its member
    // signs are asked and reported.
    if (!members.ok()) {
        QTextStream(stderr) << "signctl: " << members.error << "\n";
        return 64;
    }
    return statusOf(s, members.signs, json);
}

QString statusUsage() {
    return QStringLiteral(
        "Status of every sign: signctl status [--json]\n"
        "  asks each used row of the sign table in TRANS.INI (over TCP/IP side by side, at\n"
        "  most System / Group Links at once): the link, whether it answers (within one\n"
        "  connect cycle), its file count and free bytes from its listing, and the last\n"
        "  line of its play log; the signs in table order. Exit status 0 when every sign\n"
        "  answered, 10 otherwise.\n");
}

} // namespace signctl
