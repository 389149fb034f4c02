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

// Sends the files a sequence of a schedule lists, then returns the sign-side copy of the
// sequence (its lines with short upper-case paths, empty lines left out) as a temporary file
// in workFolder; null when it cannot be written ("File open error!!"), and then nothing of
// the sequence is sent. The user's sequence file stays as it was.
std::unique_ptr<QTemporaryFile> sendSequenceOfSchedule(const QString& sequencePath,
                                                       const QString& workFolder,
                                                       const PlayListRunHooks& hooks) {
    const auto lines = readLines(platform::resolvePath(sequencePath));
    auto copy = std::make_unique<QTemporaryFile>(
        QDir(workFolder).filePath(QStringLiteral("sequence-XXXXXX.SEQ")));
    if (!lines || !copy->open()) {
        hooks.warn(QStringLiteral("File open error!!"));
        return nullptr;
    }
    QStringList signLines;
    QList<std::pair<QString, QString>> toSend; // sign path, local file
    for (const QString& line : *lines) {
        if (line.isEmpty())
            continue;
        bool exists = false;
        QString local;
        const QString signPath = signPathOf(line, &exists, &local);
        // A missing entry keeps its line as it was, so nothing of the list is lost.
        signLines << (exists ? signPath : line);
        toSend.append({signPath, local});
    }
    const QByteArray bytes = joinLines(signLines);
    if (copy->write(bytes) != bytes.size() || !copy->flush()) {
        hooks.warn(QStringLiteral("File open error!!"));
        return nullptr;
    }
    copy->close();
    for (const auto& [signPath, local] : toSend)
        hooks.send(signPath, local);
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

PlayListRunStatus runPlayList(const QString& chosenPath, const QString& workFolder,
                              const PlayListRunHooks& hooks) {
    const QString runName = signPlayListNameFor(chosenPath);
    if (runName.isEmpty())
        return PlayListRunStatus::NotPlayList;
    const bool schedule = runName == QLatin1String("RUN.SCH");

    QDir().mkpath(workFolder);
    const QString runPath = QDir(workFolder).filePath(runName);
    QFile runFile(runPath);
    if (!runFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return PlayListRunStatus::RunFileError;
    const QString chosen = platform::resolvePath(chosenPath);
    const auto lines = readLines(chosen);
    if (!QFileInfo::exists(chosen) || !lines) {
        runFile.close();
        runFile.remove();
        return PlayListRunStatus::PlayListMissing;
    }

    // Two files that the sign would know by one name: nothing is sent.
    const QList<platform::SignNameClash> clashes =
        platform::signNameClashes(localFilesOf(*lines, schedule));
    if (!clashes.isEmpty()) {
        runFile.close();
        runFile.remove();
        hooks.warn(platform::signNameClashMessage(clashes.first()));
        return PlayListRunStatus::NameClash;
    }

    QStringList runLines;
    for (const QString& line : *lines) {
        if (line.isEmpty())
            continue;
        const PathAndRest entry = splitEntry(line);
        bool exists = false;
        QString local;
        const QString signPath = signPathOf(entry.path, &exists, &local);
        std::unique_ptr<QTemporaryFile> sequenceCopy;
        if (extensionOf(signPath) == QLatin1String(".SEQ")) {
            if (!schedule)
                continue; // sequences do not nest
            if (exists)
                sequenceCopy = sendSequenceOfSchedule(entry.path, workFolder, hooks);
        }
        runLines << (exists ? fileNameOf(signPath) : QString()) + entry.rest;
        hooks.send(signPath, sequenceCopy ? sequenceCopy->fileName() : local);
    }
    runFile.write(joinLines(runLines));
    runFile.close();
    hooks.send(runName, runPath);
    QFile::remove(runPath);
    return PlayListRunStatus::Done;
}

} // namespace playlist
