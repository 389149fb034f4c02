/*
 * Renders a message without a display. renderHeadless checks the input, opens a frame-folder or
 * GIF writer under a temporary name beside the target, and plays the file through player::Engine
 * on a VirtualClock limited to maxSeconds of sign time. Forward passes to the writer only the
 * steps that start before that limit. The writer is finished, and only then is the result renamed
 * onto the target. Each failure prints one line to err and returns 1; success prints a summary to
 * out and returns 0.
 */
#include "reelo/headless.h"

#include "common/platform/clock.h"
#include "common/player/engine.h"
#include "common/player/framewriter.h"
#include "common/player/gifwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <memory>

namespace reelo {

namespace {

// Passes the steps that start before endMs to the writer, and failures to the error stream.
class Forward : public player::PresentSink {
public:
    Forward(player::PresentSink& to, QTextStream& err, std::int64_t endMs)
        : m_to(to), m_err(err), m_endMs(endMs) {}
    void present(const player::PresentedStep& step) override {
        // Steps that start at or after the limit are dropped, e.g. with 600 s a step at 600000 ms
        // is not written.
        if (step.startMs >= m_endMs)
            return;
        // Only forwarded steps are counted; renderHeadless treats a count of 0 as nothing played.
        ++steps;
        m_to.present(step);
    }
    void playError(const QString& message) override { m_err << message << Qt::endl; }
    int steps = 0;

private:
    player::PresentSink& m_to;
    QTextStream& m_err;
    std::int64_t m_endMs;
};

// Gives the finished temporary file the target's name, replacing what stood there.
bool publishFile(QTemporaryFile& file, const QString& target, QString& error) {
    // The file is closed before renaming so everything written is under the temporary name; a
    // failed rename reports errno's text.
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(target).constData()) != 0) {
        error = QStringLiteral("Cannot write %1: %2")
                    .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Auto-removal is turned off only after success; on failure the temporary file is still
    // deleted with its QTemporaryFile.
    file.setAutoRemove(false);
    return true;
}

// Moves the finished frames into the target folder: the whole folder when there is none yet,
// else file by file over what it holds.
bool publishFolder(QTemporaryDir& dir, const QString& target, QString& error) {
    // With no target yet, one rename moves the whole folder; if that rename fails, the code falls
    // through to moving file by file.
    if (!QFileInfo::exists(target)) {
        if (QDir().rename(dir.path(), target)) {
            dir.setAutoRemove(false);
            return true;
        }
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(target)) {
        error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(target));
        return false;
    }
    const QDir from(dir.path()), to(target);
    for (const QString& name : from.entryList(QDir::Files)) {
        // A same-named file is removed first because QFile::rename does not overwrite. Target
        // files not among the new frames are left in place. Files not yet moved after a failure go
        // away with the temporary folder.
        QFile::remove(to.filePath(name));
        if (!QFile::rename(from.filePath(name), to.filePath(name))) {
            error =
                QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(to.filePath(name)));
            return false;
        }
    }
    return true;
}

} // namespace

int renderHeadless(const PlayerOptions& o, const QString& fontFolder, const QString& dateCode,
                   const QString& timeCode, QTextStream& out, QTextStream& err) {
    const QFileInfo input(o.file);
    if (!input.isFile()) {
        err << QDir::toNativeSeparators(o.file) << " not found" << Qt::endl;
        return 1;
    }
    if (!input.isReadable()) {
        err << QDir::toNativeSeparators(o.file) << " cannot be read" << Qt::endl;
        return 1;
    }

    // Everything is written beside the target under a temporary name and takes the target's
    // name only when the whole run succeeded, so a failed run leaves no broken output.
    const QFileInfo target(o.output);
    // The target's folder is created first because the temporary output is made inside it, beside
    // the target.
    if (!QDir().mkpath(target.absolutePath())) {
        err << "Cannot create the folder " << QDir::toNativeSeparators(target.absolutePath())
            << Qt::endl;
        return 1;
    }
    std::unique_ptr<QTemporaryDir> framesDir;
    std::unique_ptr<QTemporaryFile> gifFile;
    std::unique_ptr<player::FrameWriter> frames;
    std::unique_ptr<player::GifWriter> gif;
    player::PresentSink* writer = nullptr;
    if (o.run == PlayerOptions::Run::Frames) {
        // QTemporaryDir replaces XXXXXX with random characters, giving a unique sibling that the
        // final rename can move without leaving the folder.
        framesDir = std::make_unique<QTemporaryDir>(target.absoluteFilePath() +
                                                    QStringLiteral(".partial-XXXXXX"));
        if (!framesDir->isValid()) {
            err << "Cannot create a folder beside " << QDir::toNativeSeparators(o.output) << ": "
                << framesDir->errorString() << Qt::endl;
            return 1;
        }
        frames = std::make_unique<player::FrameWriter>(framesDir->path());
        writer = frames.get();
    } else {
        gifFile = std::make_unique<QTemporaryFile>(target.absoluteFilePath() +
                                                   QStringLiteral(".partial-XXXXXX"));
        if (!gifFile->open()) {
            err << "Cannot write " << QDir::toNativeSeparators(o.output) << ": "
                << gifFile->errorString() << Qt::endl;
            return 1;
        }
        gif = std::make_unique<player::GifWriter>(gifFile->fileName(), o.signWidth, o.signHeight);
        if (!gif->isOpen()) {
            err << gif->error() << Qt::endl;
            return 1;
        }
        writer = gif.get();
    }

    platform::VirtualClock clock(QDateTime::currentDateTime()); // fields show the time of the run
    // A fixed seed makes the random choices the same on every run of the same input.
    player::SeededRandom random(1);
    // The rendering covers --max-seconds of sign time and not a step more.
    const std::int64_t limitMs = std::int64_t(o.maxSeconds) * 1000;
    Forward sink(*writer, err, limitMs);
    bool cut = false;
    {
        player::Engine engine(clock, random, sink, o.signWidth, o.signHeight);
        engine.setFontFolder(fontFolder);
        engine.setFormatCodes(dateCode, timeCode);
        engine.play(o.file, [] {});
        // When runUntilIdle(limitMs) returns false, the run counts as cut. A stop is requested and
        // the clock runs on with no limit so the engine can wind down; Forward drops whatever it
        // presents past the limit.
        if (!clock.runUntilIdle(limitMs)) {
            cut = true;
            engine.requestStop();
            clock.runUntilIdle();
        }
    }
    // A cut run ends the output at the limit; a complete run passes no end time.
    const std::optional<std::int64_t> end = cut ? std::optional(limitMs) : std::nullopt;
    const bool ok = frames ? frames->finish(end) : gif->finish(end);
    if (!ok) {
        err << (frames ? frames->error() : gif->error()) << Qt::endl;
        return 1;
    }
    // This check comes after finish, so a writer error is reported ahead of an empty play.
    if (sink.steps == 0) {
        err << "Nothing was played from " << o.file << Qt::endl;
        return 1;
    }
    QString error;
    if (!(frames ? publishFolder(*framesDir, o.output, error)
                 : publishFile(*gifFile, o.output, error))) {
        err << error << Qt::endl;
        return 1;
    }
    if (cut)
        out << "Stopped after " << o.maxSeconds
            << " s of sign time (--max-seconds); the rest was not rendered" << Qt::endl;
    // The reported time is the limit for a cut run, and otherwise the clock's time when play went
    // idle.
    out << sink.steps << " steps, " << (cut ? limitMs : clock.nowMs()) << " ms, written to "
        << QDir::toNativeSeparators(o.output) << Qt::endl;
    return 0;
}

} // namespace reelo
