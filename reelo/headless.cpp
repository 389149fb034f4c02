#include "reelo/headless.h"

#include "common/platform/clock.h"
#include "common/player/engine.h"
#include "common/player/framewriter.h"
#include "common/player/gifwriter.h"

#include <QDateTime>
#include <QDir>

#include <memory>

namespace reelo {

namespace {

// Passes steps to the writer and failures to the error stream.
class Forward : public player::PresentSink {
public:
    Forward(player::PresentSink& to, QTextStream& err) : m_to(to), m_err(err) {}
    void present(const player::PresentedStep& step) override {
        ++steps;
        m_to.present(step);
    }
    void playError(const QString& message) override { m_err << message << Qt::endl; }
    int steps = 0;

private:
    player::PresentSink& m_to;
    QTextStream& m_err;
};

} // namespace

int renderHeadless(const PlayerOptions& o, const QString& fontFolder, const QString& dateCode,
                   const QString& timeCode, QTextStream& out, QTextStream& err) {
    std::unique_ptr<player::FrameWriter> frames;
    std::unique_ptr<player::GifWriter> gif;
    player::PresentSink* writer = nullptr;
    if (o.run == PlayerOptions::Run::Frames) {
        if (!QDir().mkpath(o.output)) {
            err << "Cannot create the folder " << QDir::toNativeSeparators(o.output) << Qt::endl;
            return 1;
        }
        frames = std::make_unique<player::FrameWriter>(o.output);
        writer = frames.get();
    } else {
        gif = std::make_unique<player::GifWriter>(o.output, o.signWidth, o.signHeight);
        if (!gif->isOpen()) {
            err << gif->error() << Qt::endl;
            return 1;
        }
        writer = gif.get();
    }

    platform::VirtualClock clock(QDateTime::currentDateTime()); // fields show the time of the run
    player::SeededRandom random(1);
    Forward sink(*writer, err);
    {
        player::Engine engine(clock, random, sink, o.signWidth, o.signHeight);
        engine.setFontFolder(fontFolder);
        engine.setFormatCodes(dateCode, timeCode);
        engine.play(o.file, [] {});
        clock.runUntilIdle();
    }
    const bool ok = frames ? frames->finish() : gif->finish();
    if (!ok) {
        err << (frames ? frames->error() : gif->error()) << Qt::endl;
        return 1;
    }
    if (sink.steps == 0) {
        err << "Nothing was played from " << o.file << Qt::endl;
        return 1;
    }
    out << sink.steps << " steps, " << clock.nowMs() << " ms, written to "
        << QDir::toNativeSeparators(o.output) << Qt::endl;
    return 0;
}

} // namespace reelo
