#pragma once
// The playback engine: plays an ANX message frame by frame, or a sign text file page by
// page, onto a 512 x 256 RGB332 screen plane exactly as a sign would, one step at a time.
// Time comes from an injected clock and sparkle positions from an injected random source,
// so a message plays the same way every time; every presented step goes to a sink (the
// window paints it, the headless renderer saves it, tests compare it).
#include "common/fonts/ptnfont.h"
#include "common/platform/clock.h"
#include "common/player/task.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace player {

inline constexpr int kPlaneWidth = 512;
inline constexpr int kPlaneHeight = 256;
inline constexpr int kPlaneSize = kPlaneWidth * kPlaneHeight;

// Uniform choice of columns for the sparkle effects.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A value in 0 .. n - 1; n is at least 1.
    virtual int below(int n) = 0;
};

// Mersenne twister with a fixed seed: the same seed gives the same sparkle.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed = 1) : m_gen(seed) {}
    int below(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(m_gen); }

private:
    std::mt19937 m_gen;
};

// What one presented step shows.
struct PresentedStep {
    int index = 0;            // 0-based count of presented steps in this run
    std::int64_t startMs = 0; // clock time at which the step was shown
    int intervalMs = 1;       // the step's interval (the step lasts at least this long)
    int firstRow = 0;         // rows of the display picture converted for this step
    int rowCount = 0;
    const std::uint8_t* plane = nullptr; // the 512 x 256 screen, rows of 512 bytes
    const QImage* display = nullptr;     // SW x SH display picture (Format_RGB32)
};

// Receives what the engine shows.
class PresentSink {
public:
    virtual ~PresentSink() = default;
    // A step is on show; the data stays valid only during the call.
    virtual void present(const PresentedStep& step) = 0;
    // Page counter text ("3/12", empty for sign text) and progress 0..100.
    virtual void progress(const QString& pageText, int percent) {
        Q_UNUSED(pageText);
        Q_UNUSED(percent);
    }
    // A failure while playing, e.g. "PCB1624.PTN file not found"; shown in preview mode only.
    virtual void playError(const QString& message) { Q_UNUSED(message); }
};

enum class FileKind { None, Anx, SignText };
// The player's choice by the file's name (the last component of path): upper-case name
// containing ".TXT" is sign text, else containing ".ANX" an ANX message, else nothing.
FileKind fileKindOf(const QString& path);

// ANX step time of a speed letter: "A" 44, "B" 32, "C" 24, "D" 16, "E" 8, others 24 ms.
int anxStepTime(std::uint8_t speedLetter);
// Sign text action step time of a speed digit: "1" 33 .. "5" 6 ms, others 18 ms.
int actionStepTime(char speedDigit);
// Temperature text for a field drawn in font (value 0 Celsius, 32 Fahrenheit).
QByteArray temperatureText(int font, bool fahrenheit);

class Engine {
public:
    // Sign size is clamped to 1..512 x 1..256.
    Engine(platform::Clock& clock, RandomSource& random, PresentSink& sink, int signWidth,
           int signHeight);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    int signWidth() const { return m_sw; }
    int signHeight() const { return m_sh; }

    // Folder of the PTN font files (the working directory when not set).
    void setFontFolder(const QString& folder) { m_fontFolder = folder; }
    // Date and time format codes; when either lacks "!V40" both defaults are used.
    void setFormatCodes(QString dateCode, QString timeCode);

    // Starts playing file by its kind (fileKindOf). done runs once, from the clock, when
    // the playing has ended or was stopped (also at once when there is nothing to play).
    void play(const QString& path, std::function<void()> done);
    void playAnx(const QString& path, std::function<void()> done);
    void playSignText(const QString& path, std::function<void()> done);
    bool isPlaying() const { return m_playing; }

    // Stop: the current step ends at once and nothing more is drawn. Never cleared.
    void requestStop();
    bool stopRequested() const { return m_stop; }
    // Pause takes effect at the end of the current step and freezes the picture there.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    const std::uint8_t* screen() const { return m_screen.data(); }
    const QImage& display() const { return m_display; }
    int stepsPresented() const { return m_stepIndex; }

private:
    struct Pic {
        const std::uint8_t* data = nullptr;
        int w = 0;
        int h = 0;
        int stride = 0;
        std::uint8_t at(int r, int c) const { return data[r * stride + c]; }
    };
    using Band = std::vector<std::uint8_t>; // 6 whole screen rows

    // Awaiter returned by present(): suspends until the step clock has elapsed and the
    // player is not paused; yields true when a stop was requested.
    struct StepWait {
        Engine* engine;
        bool await_ready() const noexcept { return engine->m_stop; }
        void await_suspend(std::coroutine_handle<> h);
        bool await_resume() const noexcept { return engine->m_stop; }
    };

    void start(Task task, std::function<void()> done);
    void finishSoon();
    void startStep(int ms);
    StepWait present(int firstRow = 0, int rowCount = -1);
    void onStepElapsed();
    void resumeWaiting();
    void convertRows(int first, int count);

    // Screen drawing, clipped to the plane.
    void clear();
    void copyRect(const Pic& p, int sc, int sr, int w, int h, int dx, int dy);
    void fillRect(int x, int y, int w, int h, std::uint8_t value);
    // clear() followed by copying the whole picture to (x, y), in one pass.
    void showPicture(const Pic& p, int x, int y);
    void putPixel(int x, int y, std::uint8_t v) {
        if (x >= 0 && y >= 0 && x < kPlaneWidth && y < kPlaneHeight)
            m_screen[y * kPlaneWidth + x] = v;
    }
    Band makeBand(const Pic& p, int bottom, int x) const;
    void putBand(const Band& band, int topRow, int cutAt);
    void blankRows(int topRow, int count, int cutAt);
    void drawRowAtWidth(const Pic& p, int row, int width, int x, int y, bool blankRest);

    // ANX
    Task runAnx(QString path);
    Task runFunctions(QByteArray codes, Pic p, int x, int y, int t);
    Task hold(Pic p, int x, int y, int ms);
    Task blink(Pic p, int x, int y, int firstRow, int rowCount);
    Task travel(char code, Pic p, int x, int y, int t);
    Task scroll(char code, Pic p, int x, int y, int t);
    Task wipe(char code, Pic p, int x, int y, int t);
    Task peel(Pic p, int x, int y, int t, bool mirror, int firstRow, int rowCount);
    Task sparkle(bool on, Pic p, int x, int y, int t);
    Task bandsOn(Pic p, int x, int y, int t, bool style2);
    Task bandsOff(Pic p, int x, int y, int t, bool style2);
    Task leak(Pic p, int x, int y, int t);
    Task sink(Pic p, int x, int y, int t);
    Task travelFrame(Pic p, int x, int y, int t);
    Task showField(char code, int x, int y, int w, int h);

    // Sign text
    struct TimeField {
        int kind = 0; // 0 none, 1 date, 2 time, 3 date and time
        int x = 0, y = 0, font = 0;
        fonts::PtnStyle style = fonts::PtnStyle::Normal;
        quint32 colour = 0xE0;
    };
    struct TempField {
        int kind = 0; // 0 none, 1 Fahrenheit, 2 Celsius
        int x = 0, y = 0;
    };
    Task runSignText(QString path);
    Task action(int function, int first, int end, int t);
    bool loadFonts(fonts::PtnFontSet& set);
    QByteArray fieldText(int kind) const;
    std::optional<int> drawText(int x, int y, const fonts::PtnPen& pen, QByteArrayView text);
    void copyLayerToScreen();

    platform::Clock& m_clock;
    RandomSource& m_random;
    PresentSink& m_sink;
    int m_sw;
    int m_sh;
    QString m_fontFolder;
    QString m_dateCode;
    QString m_timeCode;

    std::vector<std::uint8_t> m_screen;
    std::vector<std::uint8_t> m_picture;
    std::vector<std::uint8_t> m_layer; // text layer of the page player
    fonts::PtnFontSet m_fonts;
    QImage m_display;

    // Background store.
    std::vector<std::uint8_t> m_bg;
    int m_bgW = 0, m_bgRows = 0, m_bgX = 0, m_bgY = 0;
    int m_activeBg = 0;

    // Step clock.
    int m_interval = 1;
    std::int64_t m_deadline = 0;
    bool m_haveDeadline = false;
    platform::TimerId m_timer = 0;
    platform::TimerId m_finishTimer = 0;
    bool m_elapsed = false;
    std::coroutine_handle<> m_waiting;
    int m_stepIndex = 0;

    bool m_stop = false;
    bool m_paused = false;
    bool m_playing = false;
    Task m_root;
    std::function<void()> m_done;
};

} // namespace player
