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
// upper-case long name so its send reports the file as not found.
QString signPathOf(const QString& path, bool* exists) {
    const QString shortP = shortUpperPath(path);
    *exists = !shortP.isEmpty();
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
    QStringList toSend;
    for (const QString& line : *lines) {
        if (line.isEmpty())
            continue;
        bool exists = false;
        const QString signPath = signPathOf(line, &exists);
        // A missing entry keeps its line as it was, so nothing of the list is lost.
        rewritten << (exists ? signPath : line);
        toSend << signPath;
    }
    if (!playlist::writeLines(real, rewritten)) {
        hooks.warn(QStringLiteral("File open error!!"));
        return;
    }
    for (const QString& p : toSend)
        hooks.send(p);
}

} // namespace

QString shortUpperPath(const QString& path) {
    const QString real = platform::resolvePath(path);
    if (real.isEmpty() || !QFileInfo::exists(real))
        return QString();
    return platform::shortPath(real).toUpper();
}

QString localFileOfShortPath(const QString& shortPath) {
    QString p = shortPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.startsWith(QLatin1Char('/')))
        return QString();
    QString current = QStringLiteral("/");
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString entry = platform::longName(current, part);
        if (entry.isEmpty())
            return QString();
        current = QDir(current).filePath(entry);
    }
    return current;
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
        const QString signPath = signPathOf(entry.path, &exists);
        if (extensionOf(signPath) == QLatin1String(".SEQ")) {
            if (!schedule)
                continue; // sequences do not nest
            if (exists)
                sendSequenceOfSchedule(entry.path, hooks);
        }
        runLines << (exists ? fileNameOf(signPath) : QString()) + entry.rest;
        hooks.send(signPath);
    }
    runFile.write(playlist::joinLines(runLines));
    runFile.close();
    hooks.send(shortUpperPath(runPath));
    QFile::remove(runPath);
    return PlayListRunStatus::Done;
}

} // namespace trans
