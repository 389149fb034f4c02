#pragma once
// The sign's face: plays what the virtual sign holds the way a sign would, on the sign's own
// clock, with the suite's player engine. After Run of a sequence the files of RUN.SEQ loop in
// order; after Run of a schedule the rows of RUN.SCH that hold now play in turn (nothing
// holds: the sign is dark; a row that cannot play is tried again the next minute); an
// insert play interrupts once; Replay starts the list again;
// Restart blanks the sign for its boot time. Pictures (BMP, GIF) hold on their own. Every
// screen goes to a ShowSink (a window, or frames on disk) already dimmed.
#include "common/platform/clock.h"
#include "signsim/signcore.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace player {
class Engine;
class RandomSource;
} // namespace player

namespace signsim {

// Receives what the sign shows: screen is width x height, Format_RGB32, dimmed, valid only
// during the call; atMs is the clock's time.
class ShowSink {
public:
    virtual ~ShowSink() = default;
    virtual void showScreen(const QImage& screen, std::int64_t atMs) = 0;
};

// A clock that runs as the base clock does but whose date and time are the sign's.
class SignClock : public platform::Clock {
public:
    SignClock(platform::Clock& base, const SignCore& core) : m_base(base), m_core(core) {}
    std::int64_t nowMs() const override { return m_base.nowMs(); }
    QDateTime localDateTime() const override { return m_core.signTime(); }
    platform::TimerId callAfter(std::int64_t ms, std::function<void()> fn) override {
        return m_base.callAfter(ms, std::move(fn));
    }
    void cancel(platform::TimerId id) override { m_base.cancel(id); }

private:
    platform::Clock& m_base;
    const SignCore& m_core;
};

class SignShow : public PlayListener {
public:
    // How long a picture file holds, and how long a restart keeps the sign dark.
    static constexpr int kPictureHoldMs = 5000;
    static constexpr int kBootMs = 3000;
    // The brightness of the dimming levels, in percent: Low, and Auto outside the day.
    static constexpr int kLowPercent = 35;
    // Auto dimming shows full brightness from 07:00 up to 19:00 of the sign's clock.
    static constexpr int kDayBeginsHour = 7;
    static constexpr int kNightBeginsHour = 19;

    // Sizes are clamped to the player's 512 x 256. PTN fonts come from fontFolder. Registers
    // itself as core's play listener.
    SignShow(SignCore& core, platform::Clock& clock, int width, int height, ShowSink& sink,
             QString fontFolder);
    ~SignShow() override;
    SignShow(const SignShow&) = delete;
    SignShow& operator=(const SignShow&) = delete;

    // Starts with the play list the disk already holds (the newer of RUN.SEQ and RUN.SCH), as
    // a sign does after power-on; a dark sign when there is none.
    void start();

    int width() const { return m_w; }
    int height() const { return m_h; }
    // The screen as last shown (dimmed).
    const QImage& screen() const { return m_shown; }
    // The file on show ("" while dark).
    const QString& nowPlaying() const { return m_current; }
    // Brightness in percent that the dimming level gives at the sign's current time.
    int brightnessPercent() const;

    // PlayListener
    void runList(const QString& name) override;
    void playOnce(const QString& name) override;
    void replay() override;
    void restart() override;
    void dimmingChanged(int level) override;

private:
    class EngineSink;
    enum class Mode { None, Sequence, Schedule };

    void loadList(const QString& name);
    void interrupt();
    void scheduleNext(std::int64_t delayMs = 0);
    void next();
    // The file to play next from the list, or nothing (dark) with the wait before asking again.
    std::optional<QString> pickFromList(std::int64_t* waitMs);
    void playFile(const QString& name);
    void finished(std::uint64_t generation);
    void holdPicture(const QString& name, const QString& path);
    void showGifFrame(std::uint64_t generation, int frame);
    void present(const QImage& raw);
    void dark();
    QStringList sequenceFiles(const QString& seqName) const;
    // A file reached the screen: its pass, and its schedule row, played.
    void shown();
    // Forgets which schedule row plays and which could not (a new list, replay, restart).
    void forgetRows();

    SignCore& m_core;
    platform::Clock& m_clock;
    SignClock m_signClock;
    int m_w;
    int m_h;
    ShowSink& m_sink;
    QString m_fontFolder;
    std::unique_ptr<player::RandomSource> m_random;
    std::unique_ptr<EngineSink> m_engineSink;
    std::unique_ptr<player::Engine> m_engine;

    Mode m_mode = Mode::None;
    QStringList m_sequence;      // RUN.SEQ's files
    QStringList m_scheduleLines; // RUN.SCH's lines
    int m_nextItem = 0;          // sequence position
    int m_lastRow = -1;          // schedule row played last
    QStringList m_rowSequence;   // files of a sequence a schedule row names
    int m_rowSequenceNext = 0;
    std::optional<QString> m_once; // insert play waiting
    bool m_skippedAll = false;     // every file of the last pass failed to play
    // The schedule row whose file (or whose sequence's files) plays now, and whether any of
    // it reached the screen. A row that could not play is left out for the rest of that
    // minute of the sign's clock, so that it is tried, and logged, once a minute.
    int m_rowPlaying = -1;
    bool m_rowShown = false;
    QSet<int> m_unplayableRows;
    qint64 m_unplayableMinute = -1;

    std::uint64_t m_generation = 0; // bumped by every interruption
    platform::TimerId m_timer = 0;
    QString m_current;
    QImage m_raw; // last screen before dimming
    QImage m_shown;
    std::vector<QImage> m_gifFrames;
    std::vector<int> m_gifDelays;
};

} // namespace signsim
