/*
 * Drives the virtual sign's picture: it picks the next file from the loaded list, plays text and
 * ANX files through a player engine and holds BMP and GIF frames itself, then hands each screen to
 * the sink, dimmed to the current brightness. Every interruption, and destruction too, bumps
 * m_generation. Interrupt() also cancels the one pending timer. Timer and engine callbacks carry
 * the generation they were made in and do nothing once it has moved on. Playback is a chain:
 * scheduleNext arms a timer, next picks a file, and playFile starts it. Finished or the last
 * picture frame then calls scheduleNext again. In schedule mode the rows are worked out from the
 * sign's clock at every pick.
 */
#include "signsim/signshow.h"

#include "common/player/engine.h"
#include "common/playlist/playlist.h"
#include "common/playlist/timeline.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace signsim {

namespace {

// The upper-cased text after the last dot; "" for a name without one.
QString extensionOf(const QString& name) {
    return QFileInfo(name).suffix().toUpper();
}

// The sign-side name of a play-list line: the file name of its path part, upper-cased.
QString signName(const QString& line) {
    QString path = playlist::splitEntry(line).path.trimmed();
    // Backslashes become slashes so QFileInfo splits DOS-style paths on any platform: a path part
    // "c:\show\intro.txt" gives "INTRO.TXT".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(path).fileName().toUpper();
}

} // namespace

// Passes the engine's steps on to the show.
class SignShow::EngineSink : public player::PresentSink {
public:
    explicit EngineSink(SignShow& show) : m_show(show) {}
    void present(const player::PresentedStep& step) override { m_show.present(*step.display); }

private:
    SignShow& m_show;
};

// Width is clamped to 1..512 and height to 1..256. Both m_raw and m_shown start as a black screen,
// so screen() is valid before anything plays.
SignShow::SignShow(SignCore& core, platform::Clock& clock, int width, int height, ShowSink& sink,
                   QString fontFolder)
    : m_core(core), m_clock(clock), m_signClock(clock, core), m_w(std::clamp(width, 1, 512)),
      m_h(std::clamp(height, 1, 256)), m_sink(sink), m_fontFolder(std::move(fontFolder)),
      m_random(std::make_unique<player::SeededRandom>(1)),
      m_engineSink(std::make_unique<EngineSink>(*this)) {
    m_raw = QImage(m_w, m_h, QImage::Format_RGB32);
    m_raw.fill(Qt::black);
    m_shown = m_raw;
    m_core.setPlayListener(this);
}

SignShow::~SignShow() {
    m_core.setPlayListener(nullptr);
    // Bumped before the engine is destroyed, so a done callback that fires during teardown finds a
    // newer generation and returns.
    ++m_generation;
    if (m_timer)
        m_clock.cancel(m_timer);
    m_engine.reset();
}

void SignShow::start() {
    const QString seq = m_core.disk().pathOf(QStringLiteral("RUN.SEQ"));
    const QString sch = m_core.disk().pathOf(QStringLiteral("RUN.SCH"));
    QString chosen;
    // When both lists are on the disk, the one modified later wins; equal times pick RUN.SEQ.
    // pathOf gives "" for a file that is not there.
    if (!seq.isEmpty() && !sch.isEmpty())
        chosen = QFileInfo(sch).lastModified() > QFileInfo(seq).lastModified()
                     ? QStringLiteral("RUN.SCH")
                     : QStringLiteral("RUN.SEQ");
    else if (!seq.isEmpty())
        chosen = QStringLiteral("RUN.SEQ");
    else if (!sch.isEmpty())
        chosen = QStringLiteral("RUN.SCH");
    if (chosen.isEmpty()) {
        dark();
        return;
    }
    runList(chosen);
}

int SignShow::brightnessPercent() const {
    // Level 1 is always low and level 2 always full; any other level follows the sign's hour. For
    // example, 06:59 gives 35 percent, 07:00 gives 100, and 19:00 gives 35 again.
    switch (m_core.dimming()) {
    case 1:
        return kLowPercent;
    case 2:
        return 100;
    default: {
        const int hour = m_core.signTime().time().hour();
        return hour >= kDayBeginsHour && hour < kNightBeginsHour ? 100 : kLowPercent;
    }
    }
}

void SignShow::runList(const QString& name) {
    // Interrupting first keeps the old list's timer or engine from advancing into the new one.
    interrupt();
    loadList(name);
    scheduleNext();
}

void SignShow::loadList(const QString& name) {
    m_mode = Mode::None;
    m_nextItem = 0;
    forgetRows();
    m_skippedAll = false;
    const auto lines = playlist::readLines(m_core.disk().pathOf(name));
    // An unreadable list leaves the mode at None, so pickFromList yields nothing with no wait and
    // the sign stays dark until the next listener call.
    if (!lines) {
        m_core.note(QStringLiteral("show: cannot read ") + name);
        return;
    }
    if (name.compare(QLatin1String("RUN.SCH"), Qt::CaseInsensitive) == 0) {
        m_mode = Mode::Schedule;
        // Schedule lines are kept raw and parsed again at every pick; sequence lines are reduced
        // to sign names with blank lines dropped.
        m_scheduleLines = *lines;
    } else {
        m_mode = Mode::Sequence;
        m_sequence.clear();
        for (const QString& line : *lines)
            if (!line.trimmed().isEmpty())
                m_sequence << signName(line);
    }
}

void SignShow::playOnce(const QString& name) {
    interrupt();
    // The list position is left alone, so once the insert play ends next() carries on where the
    // list was.
    m_once = name.toUpper();
    scheduleNext();
}

void SignShow::replay() {
    interrupt();
    m_nextItem = 0;
    forgetRows();
    scheduleNext();
}

void SignShow::restart() {
    interrupt();
    // A pending insert play does not survive a restart, and the first pick waits out kBootMs on a
    // dark screen.
    m_once.reset();
    m_nextItem = 0;
    forgetRows();
    dark();
    scheduleNext(kBootMs);
}

void SignShow::forgetRows() {
    m_lastRow = -1;
    m_rowSequence.clear();
    m_rowSequenceNext = 0;
    m_rowPlaying = -1;
    m_unplayableRows.clear();
    m_unplayableMinute = -1;
}

void SignShow::shown() {
    // One file reaching the screen means the current sequence pass was not all skipped.
    m_skippedAll = false;
    m_rowShown = true;
}

void SignShow::dimmingChanged(int) {
    // Passing m_raw itself makes present skip its copy and only dim again.
    present(m_raw); // the same picture at the new brightness
}

void SignShow::interrupt() {
    ++m_generation;
    if (m_timer) {
        m_clock.cancel(m_timer);
        m_timer = 0;
    }
    if (m_engine)
        m_engine->requestStop(); // its done callback finds a newer generation and does nothing
    // A row cut short is not judged: it may well play when it comes round again.
    m_rowPlaying = -1;
    // Frames of an interrupted picture are dropped; its pending frame callback already fails the
    // generation check.
    m_gifFrames.clear();
    m_gifDelays.clear();
}

// Only one timer is kept. The generation is captured now, so an interrupt before the timer fires
// voids this call.
void SignShow::scheduleNext(std::int64_t delayMs) {
    if (m_timer)
        m_clock.cancel(m_timer);
    const std::uint64_t generation = m_generation;
    m_timer = m_clock.callAfter(delayMs, [this, generation] {
        // Cleared before next(), because next() may arm a new timer through scheduleNext.
        m_timer = 0;
        if (generation == m_generation)
            next();
    });
}

void SignShow::next() {
    // The engine of the last file may still be unwinding its stop; it is done with now.
    m_engine.reset();
    // An insert play goes before the list and is taken out with exchange, so it plays once.
    if (m_once) {
        const QString name = *std::exchange(m_once, std::nullopt);
        playFile(name);
        return;
    }
    std::int64_t waitMs = 0;
    const std::optional<QString> name = pickFromList(&waitMs);
    if (!name) {
        dark();
        // With no wait given the sign stays dark; nothing is scheduled again until a listener
        // call.
        if (waitMs > 0)
            scheduleNext(waitMs);
        return;
    }
    playFile(*name);
}

QStringList SignShow::sequenceFiles(const QString& seqName) const {
    QStringList files;
    const auto lines = playlist::readLines(m_core.disk().pathOf(seqName));
    for (const QString& line : lines.value_or(QStringList()))
        if (!line.trimmed().isEmpty())
            files << signName(line);
    return files;
}

std::optional<QString> SignShow::pickFromList(std::int64_t* waitMs) {
    if (m_mode == Mode::Sequence) {
        if (m_sequence.isEmpty())
            return std::nullopt;
        // Wrap-around trace with a sequence [A, B]. The first wrap sets m_skippedAll and plays A.
        // If neither A nor B reaches shown() before the next wrap, that wrap finds the flag
        // already set, waits 1000 ms and clears it.
        if (m_nextItem >= m_sequence.size()) {
            m_nextItem = 0;
            // A whole pass without one playable file: wait a moment instead of spinning.
            if (std::exchange(m_skippedAll, true)) {
                *waitMs = 1000;
                m_skippedAll = false;
                return std::nullopt;
            }
        }
        return m_sequence.at(m_nextItem++);
    }
    if (m_mode != Mode::Schedule)
        return std::nullopt;

    // A row naming a sequence plays its files in turn before the next row.
    if (m_rowSequenceNext < m_rowSequence.size())
        return m_rowSequence.at(m_rowSequenceNext++);
    m_rowSequence.clear();
    m_rowSequenceNext = 0;

    const QDateTime now = m_core.signTime();
    const int minute = now.time().hour() * 60 + now.time().minute();
    // The day number keeps, for example, 10:05 today and 10:05 tomorrow apart, so the unplayable
    // rows are forgotten whenever the minute changes.
    const qint64 minuteOfTime = now.date().toJulianDay() * playlist::kMinutesPerDay + minute;
    if (minuteOfTime != m_unplayableMinute) {
        m_unplayableRows.clear();
        m_unplayableMinute = minuteOfTime;
    }
    // The row that just ended without showing anything waits for the next minute's check.
    if (m_rowPlaying >= 0 && !m_rowShown)
        m_unplayableRows.insert(m_rowPlaying);
    m_rowPlaying = -1;

    QList<playlist::ScheduleRow> rows = playlist::parseSchedule(m_scheduleLines);
    const playlist::ScheduleTimeline timeline(rows);
    QList<int> playing = timeline.rowsPlayingAt(now.date(), minute);
    // Each turn either returns or adds a row to m_unplayableRows, which the next turn removes, so
    // the loop ends.
    for (;;) {
        playing.removeIf([this](int r) { return m_unplayableRows.contains(r); });
        if (playing.isEmpty()) {
            // Dark until the next minute, when another row may begin or a failed one be tried.
            *waitMs = 60000 - (now.time().second() * 1000 + now.time().msec());
            m_lastRow = -1;
            return std::nullopt;
        }
        // Takes the first playing row numbered above the last one, or wraps to the first. With
        // rows [2, 5, 7], a last row of 5 gives 7 and a last row of 7 gives 2.
        auto after =
            std::find_if(playing.begin(), playing.end(), [this](int r) { return r > m_lastRow; });
        const int row = after != playing.end() ? *after : playing.first();
        m_lastRow = row;
        const QString name = signName(rows.at(row).cells[playlist::FileName]);
        // A row naming a sequence plays that sequence's first file now. m_rowSequenceNext = 1
        // makes the later picks return the rest before another row is chosen. An empty sequence
        // marks the row unplayable for this minute, and the loop tries the others.
        if (extensionOf(name) == QLatin1String("SEQ")) {
            m_rowSequence = sequenceFiles(name);
            if (m_rowSequence.isEmpty()) {
                m_core.played(QStringLiteral("Skipped ") + name);
                m_unplayableRows.insert(row);
                continue;
            }
            m_rowSequenceNext = 1;
        }
        m_rowPlaying = row;
        m_rowShown = false;
        return m_rowSequence.isEmpty() ? name : m_rowSequence.first();
    }
}

void SignShow::playFile(const QString& name) {
    const QString path = m_core.disk().pathOf(name);
    const QString ext = extensionOf(name);
    const std::uint64_t generation = m_generation;
    const bool known = ext == QLatin1String("ANX") || ext == QLatin1String("TXT") ||
                       ext == QLatin1String("TX2") || ext == QLatin1String("BMP") ||
                       ext == QLatin1String("GIF");
    // A missing or unknown file moves on at once without shown(), so its schedule row will count
    // as not shown at the next pick.
    if (path.isEmpty() || !known) {
        m_core.played(QStringLiteral("Skipped %1: %2")
                          .arg(name, path.isEmpty() ? QStringLiteral("not on the disk")
                                                    : QStringLiteral("cannot be played")));
        scheduleNext();
        return;
    }
    m_current = name;
    m_core.played(QStringLiteral("Play ") + name);
    if (ext == QLatin1String("BMP") || ext == QLatin1String("GIF")) {
        holdPicture(name, path);
        return;
    }
    // A fresh engine for each file, running on the sign's clock so that date and time codes show
    // the sign's time; the captured generation voids the done callback of a superseded play.
    m_engine = std::make_unique<player::Engine>(m_signClock, *m_random, *m_engineSink, m_w, m_h);
    m_engine->setFontFolder(m_fontFolder);
    m_engine->setFormatCodes(m_core.dateFormat(), m_core.timeFormat());
    auto done = [this, generation] {
        finished(generation);
    };
    if (ext == QLatin1String("ANX"))
        m_engine->playAnx(path, done);
    else
        m_engine->playSignText(path, done);
}

void SignShow::finished(std::uint64_t generation) {
    if (generation != m_generation)
        return;
    // A file counts as shown only if its engine presented at least one step.
    if (m_engine && m_engine->stepsPresented() > 0)
        shown();
    else if (m_engine)
        m_core.played(QStringLiteral("Skipped %1: nothing to show").arg(m_current));
    m_current.clear();
    scheduleNext();
}

void SignShow::holdPicture(const QString& name, const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    m_gifFrames.clear();
    m_gifDelays.clear();
    QImage frame;
    // Reads at most 1000 frames. A picture the reader reports as one image without animation stops
    // after its first frame, and a frame without a delay holds for 5000 ms.
    while (reader.read(&frame) && m_gifFrames.size() < 1000) {
        m_gifFrames.push_back(frame.convertToFormat(QImage::Format_RGB32));
        // A still picture, or a GIF frame without a delay, holds for the picture's time.
        const int delay = reader.nextImageDelay();
        m_gifDelays.push_back(delay > 0 ? delay : kPictureHoldMs);
        if (reader.imageCount() <= 1 && !reader.supportsAnimation())
            break;
    }
    if (m_gifFrames.empty()) {
        m_core.played(QStringLiteral("Skipped %1: %2").arg(name, reader.errorString()));
        m_current.clear();
        scheduleNext();
        return;
    }
    // The picture counts as shown before its first frame is drawn.
    shown();
    showGifFrame(m_generation, 0);
}

void SignShow::showGifFrame(std::uint64_t generation, int frame) {
    // Past the last frame the file is over and the next is picked; a stale generation does nothing
    // at all.
    if (generation != m_generation || frame >= int(m_gifFrames.size())) {
        if (generation == m_generation) {
            m_current.clear();
            scheduleNext();
        }
        return;
    }
    // The picture stands at the sign's top-left corner; what lies outside is not shown.
    QImage screen(m_w, m_h, QImage::Format_RGB32);
    screen.fill(Qt::black);
    const QImage& picture = m_gifFrames.at(std::size_t(frame));
    // Clipping example: a 600 x 300 picture on a 512 x 256 sign copies 512 pixels of each of the
    // first 256 rows. A smaller picture leaves black to its right and below.
    for (int y = 0; y < std::min(m_h, picture.height()); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(screen.scanLine(y));
        std::copy(from, from + std::min(m_w, picture.width()), to);
    }
    present(screen);
    m_timer = m_clock.callAfter(m_gifDelays.at(std::size_t(frame)), [this, generation, frame] {
        m_timer = 0;
        showGifFrame(generation, frame + 1);
    });
}

void SignShow::dark() {
    m_current.clear();
    QImage black(m_w, m_h, QImage::Format_RGB32);
    black.fill(Qt::black);
    present(black);
}

void SignShow::present(const QImage& raw) {
    // Kept undimmed so that a change of dimming can present the same picture again at another
    // brightness.
    if (&raw != &m_raw)
        m_raw = raw.copy();
    const int percent = brightnessPercent();
    if (percent >= 100) {
        m_shown = m_raw;
    } else {
        m_shown = QImage(m_w, m_h, QImage::Format_RGB32);
        for (int y = 0; y < m_h; ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(m_raw.constScanLine(y));
            QRgb* to = reinterpret_cast<QRgb*>(m_shown.scanLine(y));
            for (int x = 0; x < m_w; ++x)
                to[x] = qRgb(qRed(from[x]) * percent / 100, qGreen(from[x]) * percent / 100,
                             qBlue(from[x]) * percent / 100);
        }
    }
    m_sink.showScreen(m_shown, m_clock.nowMs());
}

} // namespace signsim
