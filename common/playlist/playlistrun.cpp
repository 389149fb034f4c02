#include "common/playlist/playlistrun.h"

#include "common/platform/paths.h"
#include "common/playlist/playlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>

namespace playlist {

namespace {

QString extensionOf(const QString& path) {
    const qsizetype sep =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString ext = path.mid(sep + 1);
    const qsizetype dot = ext.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    ext = ext.mid(dot);
    const qsizetype semi = ext.indexOf(QLatin1Char(';'));
    return semi < 0 ? ext : ext.left(semi);
}

QString fileNameOf(const QString& path) {
    const qsizetype sep =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(sep + 1);
}

// A play-list line names a file by its path; a missing file still travels under its
// upper-case long name so its send reports the file as not found. local is the real file
// (empty when missing): sending reads that, not the short path, whose "~N" parts depend on
// neighbours that may come and go meanwhile.
QString signPathOf(const QString& path, bool* exists, QString* local) {
    const QString shortP = shortUpperPath(path);
    *exists = !shortP.isEmpty();
    *local = *exists ? platform::resolvePath(path) : QString();
    return *exists ? shortP : path.toUpper();
}

// Lays out the files a sequence of a schedule lists, then returns the sign-side copy of the
// sequence (its lines with short upper-case paths, empty lines left out) as a temporary file
// in workFolder; null when it cannot be written ("File open error!!"), and then nothing of
// the sequence is sent. The user's sequence file stays as it was.
std::unique_ptr<QTemporaryFile> planSequenceOfSchedule(const QString& sequencePath,
                                                       const QString& workFolder,
                                                       QList<PlayListPlan::Item>& items) {
    const auto lines = readLines(platform::resolvePath(sequencePath));
    auto copy = std::make_unique<QTemporaryFile>(
        QDir(workFolder).filePath(QStringLiteral("sequence-XXXXXX.SEQ")));
    const auto fail = [&items] {
        items.append({QString(), QString(), QStringLiteral("File open error!!")});
        return nullptr;
    };
    if (!lines || !copy->open())
        return fail();
    QStringList signLines;
    QList<PlayListPlan::Item> toSend;
    for (const QString& line : *lines) {
        if (line.isEmpty())
            continue;
        bool exists = false;
        QString local;
        const QString signPath = signPathOf(line, &exists, &local);
        // A missing entry keeps its line as it was, so nothing of the list is lost.
        signLines << (exists ? signPath : line);
        toSend.append({signPath, local, QString()});
    }
    const QByteArray bytes = joinLines(signLines);
    if (copy->write(bytes) != bytes.size() || !copy->flush())
        return fail();
    copy->close();
    items += toSend;
    return copy;
}

// The existing local files a play list sends, those of the sequences a schedule names
// included.
QStringList localFilesOf(const QStringList& lines, bool schedule) {
    QStringList out;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const QString real = platform::resolvePath(splitEntry(line).path);
        if (!QFileInfo(real).isFile())
            continue;
        out << real;
        if (!schedule || extensionOf(real.toUpper()) != QLatin1String(".SEQ"))
            continue;
        if (const auto inner = readLines(real))
            for (const QString& entry : *inner) {
                const QString file = entry.isEmpty() ? QString() : platform::resolvePath(entry);
                if (!file.isEmpty() && QFileInfo(file).isFile())
                    out << file;
            }
    }
    return out;
}

} // namespace

QString signPlayListNameFor(const QString& path) {
    const QString ext = extensionOf(path.toUpper());
    if (ext == QLatin1String(".SEQ"))
        return QStringLiteral("RUN.SEQ");
    if (ext == QLatin1String(".SCH"))
        return QStringLiteral("RUN.SCH");
    return QString();
}

QString shortUpperPath(const QString& path) {
    const QString real = platform::resolvePath(path);
    if (real.isEmpty() || !QFileInfo::exists(real))
        return QString();
    return platform::shortPath(real).toUpper();
}

PlayListPlan::PlayListPlan() = default;

PlayListPlan::~PlayListPlan() {
    if (!m_runFile.isEmpty())
        QFile::remove(m_runFile);
}

std::unique_ptr<PlayListPlan> planPlayList(const QString& chosenPath, const QString& workFolder) {
    auto plan = std::make_unique<PlayListPlan>();
    const QString runName = signPlayListNameFor(chosenPath);
    if (runName.isEmpty())
        return plan;
    const bool schedule = runName == QLatin1String("RUN.SCH");

    QDir().mkpath(workFolder);
    const QString runPath = QDir(workFolder).filePath(runName);
    QFile runFile(runPath);
    if (!runFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        plan->status = PlayListRunStatus::RunFileError;
        return plan;
    }
    const QString chosen = platform::resolvePath(chosenPath);
    const auto lines = readLines(chosen);
    if (!QFileInfo::exists(chosen) || !lines) {
        runFile.close();
        runFile.remove();
        plan->status = PlayListRunStatus::PlayListMissing;
        return plan;
    }
    plan->m_runFile = runPath;

    // Two files that the sign would know by one name: nothing is sent.
    const QList<platform::SignNameClash> clashes =
        platform::signNameClashes(localFilesOf(*lines, schedule));
    if (!clashes.isEmpty()) {
        runFile.close();
        runFile.remove();
        plan->m_runFile.clear();
        plan->items.append({QString(), QString(), platform::signNameClashMessage(clashes.first())});
        plan->status = PlayListRunStatus::NameClash;
        return plan;
    }

    QStringList runLines;
    for (const QString& line : *lines) {
        if (line.isEmpty())
            continue;
        const PathAndRest entry = splitEntry(line);
        bool exists = false;
        QString local;
        const QString signPath = signPathOf(entry.path, &exists, &local);
        if (extensionOf(signPath) == QLatin1String(".SEQ")) {
            if (!schedule)
                continue; // sequences do not nest
            if (exists) {
                if (auto copy = planSequenceOfSchedule(entry.path, workFolder, plan->items)) {
                    local = copy->fileName();
                    plan->m_copies.push_back(std::move(copy));
                }
            }
        }
        runLines << (exists ? fileNameOf(signPath) : QString()) + entry.rest;
        plan->items.append({signPath, local, QString()});
    }
    runFile.write(joinLines(runLines));
    runFile.close();
    plan->items.append({runName, runPath, QString()});
    plan->status = PlayListRunStatus::Done;
    return plan;
}

PlayListRunStatus runPlayList(const QString& chosenPath, const QString& workFolder,
                              const PlayListRunHooks& hooks) {
    const std::unique_ptr<PlayListPlan> plan = planPlayList(chosenPath, workFolder);
    for (const PlayListPlan::Item& item : plan->items) {
        if (!item.warning.isEmpty()) {
            if (hooks.warn)
                hooks.warn(item.warning);
        } else if (hooks.send) {
            hooks.send(item.signPath, item.localFile);
        }
        if (hooks.stop && hooks.stop())
            return PlayListRunStatus::Stopped; // the plan's files go with it
    }
    return plan->status;
}

} // namespace playlist
