#include "trans/core/playlistrun.h"

#include "common/platform/paths.h"
#include "common/playlist/playlist.h"
#include "trans/core/actionrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace trans {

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

void sendSequenceOfSchedule(const QString& sequencePath, const PlayListRunHooks& hooks) {
    const QString real = platform::resolvePath(sequencePath);
    const auto lines = playlist::readLines(real);
    if (!lines) {
        hooks.warn(QStringLiteral("File open error!!"));
        return;
    }
    QStringList rewritten;
    QList<std::pair<QString, QString>> toSend; // sign path, local file
    for (const QString& line : *lines) {
        if (line.isEmpty())
            continue;
        bool exists = false;
        QString local;
        const QString signPath = signPathOf(line, &exists, &local);
        // A missing entry keeps its line as it was, so nothing of the list is lost.
        rewritten << (exists ? signPath : line);
        toSend.append({signPath, local});
    }
    if (!playlist::writeLines(real, rewritten)) {
        hooks.warn(QStringLiteral("File open error!!"));
        return;
    }
    for (const auto& [signPath, local] : toSend)
        hooks.send(signPath, local);
}

} // namespace

QString shortUpperPath(const QString& path) {
    const QString real = platform::resolvePath(path);
    if (real.isEmpty() || !QFileInfo::exists(real))
        return QString();
    return platform::shortPath(real).toUpper();
}

PlayListRunStatus runPlayList(const QString& chosenPath, const QString& localFolder,
                              const PlayListRunHooks& hooks) {
    const QString runName = signPlayListNameFor(chosenPath.toUpper());
    if (runName.isEmpty())
        return PlayListRunStatus::NotPlayList;
    const bool schedule = runName == QLatin1String("RUN.SCH");

    const QString runPath = QDir(localFolder).filePath(runName);
    QFile runFile(runPath);
    if (!runFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return PlayListRunStatus::RunFileError;
    const QString chosen = platform::resolvePath(chosenPath);
    const auto lines = playlist::readLines(chosen);
    if (!QFileInfo::exists(chosen) || !lines) {
        runFile.close();
        runFile.remove();
        return PlayListRunStatus::PlayListMissing;
    }

    QStringList runLines;
    for (const QString& line : *lines) {
        if (line.isEmpty())
            continue;
        const playlist::PathAndRest entry = playlist::splitEntry(line);
        bool exists = false;
        QString local;
        const QString signPath = signPathOf(entry.path, &exists, &local);
        if (extensionOf(signPath) == QLatin1String(".SEQ")) {
            if (!schedule)
                continue; // sequences do not nest
            if (exists)
                sendSequenceOfSchedule(entry.path, hooks);
        }
        runLines << (exists ? fileNameOf(signPath) : QString()) + entry.rest;
        hooks.send(signPath, local);
    }
    runFile.write(playlist::joinLines(runLines));
    runFile.close();
    hooks.send(shortUpperPath(runPath), runPath);
    QFile::remove(runPath);
    return PlayListRunStatus::Done;
}

} // namespace trans
