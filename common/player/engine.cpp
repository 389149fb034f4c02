/*
 * Plays ANX and sign text files as coroutines that draw into the byte screen plane and pace
 * themselves with a step clock. play picks a Task by file kind and start runs it until its first
 * suspension. Each step calls startStep to set the deadline, then co_awaits present. present
 * composes the background, expands rows into m_display and hands a PresentedStep to the sink.
 * StepWait parks the coroutine handle behind a clock timer; onStepElapsed, requestStop and
 * setPaused decide when resumeWaiting continues it. When the root task is done, finishSoon calls
 * done from the clock.
 */
#include "common/player/engine.h"

#include "common/anx/anx.h"
#include "common/anx/rgb332.h"
#include "common/settings/datetimeformat.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace player {

FileKind fileKindOf(const QString& path) {
    // Only the file's own name counts: a folder named "notes.txt.d" says nothing of it.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString upper = path.mid(slash + 1).toUpper();
    if (upper.contains(QLatin1String(".TXT")))
        return FileKind::SignText;
    if (upper.contains(QLatin1String(".ANX")))
        return FileKind::Anx;
    return FileKind::None;
}

// Only upper-case letters match; any other byte, lower case included, gets 24, the same as 'C'.
int anxStepTime(std::uint8_t speed) {
    switch (speed) {
    case 'A':
        return 44;
    case 'B':
        return 32;
    case 'C':
        return 24;
    case 'D':
        return 16;
    case 'E':
        return 8;
    default:
        return 24;
    }
}

// Any other character gets 18, the same as '3'.
int actionStepTime(char digit) {
    switch (digit) {
    case '1':
        return 33;
    case '2':
        return 24;
    case '3':
        return 18;
    case '4':
        return 12;
    case '5':
        return 6;
    default:
        return 18;
    }
}

// The three planes are always full 512 x 256, while m_display has only the clamped sign size. The
// default format codes are set so the codes hold a value before any setFormatCodes call.
Engine::Engine(platform::Clock& clock, RandomSource& random, PresentSink& sink, int signWidth,
               int signHeight)
    : m_clock(clock), m_random(random), m_sink(sink), m_sw(std::clamp(signWidth, 1, kPlaneWidth)),
      m_sh(std::clamp(signHeight, 1, kPlaneHeight)), m_screen(kPlaneSize, 0),
      m_picture(kPlaneSize, 0), m_layer(kPlaneSize, 0),
      m_display(m_sw, m_sh, QImage::Format_RGB32) {
    m_display.fill(Qt::black);
    setFormatCodes(QString::fromLatin1(settings::datetimeformat::kDefaultDateCode),
                   QString::fromLatin1(settings::datetimeformat::kDefaultTimeCode));
}

// Every pending callback captures this, so both timers are cancelled before the engine goes away.
Engine::~Engine() {
    if (m_timer)
        m_clock.cancel(m_timer);
    if (m_finishTimer)
        m_clock.cancel(m_finishTimer);
}

void Engine::setFormatCodes(QString dateCode, QString timeCode) {
    // The codes are taken by value because applyVersionMark may rewrite either one in place before
    // they are stored.
    settings::datetimeformat::applyVersionMark(dateCode, timeCode);
    m_dateCode = dateCode;
    m_timeCode = timeCode;
}

void Engine::play(const QString& path, std::function<void()> done) {
    switch (fileKindOf(path)) {
    case FileKind::SignText:
        playSignText(path, std::move(done));
        break;
    case FileKind::Anx:
        playAnx(path, std::move(done));
        break;
    case FileKind::None:
        // start calls finishSoon when the task is already done, which is how done still runs once
        // here.
        start(Task(), std::move(done));
        break;
    }
}

void Engine::playAnx(const QString& path, std::function<void()> done) {
    start(runAnx(path), std::move(done));
}

void Engine::playSignText(const QString& path, std::function<void()> done) {
    start(runSignText(path), std::move(done));
}

void Engine::start(Task task, std::function<void()> done) {
    // A second play while one runs is ignored, and its done callback is dropped without ever being
    // called.
    if (m_playing)
        return; // one file per run
    m_playing = true;
    m_done = std::move(done);
    m_root = std::move(task);
    // Runs the coroutine until it first suspends. Unless it finished synchronously, resumeWaiting
    // later notices completion.
    m_root.start();
    if (m_root.done())
        finishSoon();
}

void Engine::finishSoon() {
    // done always runs from the clock, never inside play. m_playing is cleared and m_done emptied
    // first, so done may start a new play.
    m_finishTimer = m_clock.callAfter(0, [this] {
        m_finishTimer = 0;
        m_playing = false;
        auto done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done(); // may destroy the engine: touch nothing after this
    });
}

// ---------------------------------------------------------------------------------------
// Step clock and presenting

void Engine::startStep(int ms) {
    // Example with interval 24 and previous deadline 1000: now 1005 gives base 1000 and deadline
    // 1024. Now 1030 is 30, not under 24, behind, so the deadline becomes 1054. A step started
    // before the deadline bases on now.
    m_interval = std::clamp(ms, 1, 0xFFFF);
    const std::int64_t now = m_clock.nowMs();
    // Schedule against the previous deadline so that timer lateness and drawing time do not
    // add up; a step that fell a whole interval behind starts afresh from now.
    std::int64_t base = now;
    if (m_haveDeadline && now >= m_deadline && now - m_deadline < m_interval)
        base = m_deadline;
    m_deadline = base + m_interval;
    m_haveDeadline = true;
    m_elapsed = false;
}

namespace {

// Screen pixels that are 0 take the background's pixel. Written without a branch so that
// the compiler turns it into vector selects: black and coloured pixels alternate freely.
void fillBlackFrom(std::uint8_t* __restrict row, const std::uint8_t* __restrict src, int n) {
    for (int k = 0; k < n; ++k)
        row[k] = row[k] | (src[k] & std::uint8_t(row[k] == 0 ? 0xFF : 0));
}

// The player's colour expansion (anx::playerColour) of a row. Sixteen pixels at a time:
// each channel is made in byte lanes and the four channel vectors are interleaved into
// blue, green, red, alpha order, which is QRgb in memory.
void expandRow(const std::uint8_t* __restrict src, QRgb* __restrict dst, int n) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi8(char(0xFF));
    auto lane = [](int v) {
        return _mm_set1_epi8(char(v));
    };
    for (; x + 16 <= n; x += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        // Bits are masked before each shift, so nothing crosses into the next byte.
        const __m128i r = _mm_and_si128(c, lane(0xE0));
        const __m128i g = _mm_and_si128(c, lane(0x1C));
        const __m128i b = _mm_and_si128(c, lane(0x03));
        const __m128i rOn = _mm_andnot_si128(_mm_cmpeq_epi8(r, zero), lane(0x1F));
        const __m128i gOn = _mm_andnot_si128(_mm_cmpeq_epi8(g, zero), lane(0x1F));
        const __m128i bOn = _mm_andnot_si128(_mm_cmpeq_epi8(b, zero), lane(0x3F));
        // Each on-mask fills the low bits when a channel is non-zero. 0xFF expands to FF,FF,FF,
        // 0x20 to red 0x3F, and 0x00 stays black.
        const __m128i rr = _mm_or_si128(r, rOn);
        const __m128i gg = _mm_or_si128(_mm_slli_epi16(g, 3), gOn);
        const __m128i bb = _mm_or_si128(_mm_slli_epi16(b, 6), bOn);
        const __m128i bgLo = _mm_unpacklo_epi8(bb, gg), bgHi = _mm_unpackhi_epi8(bb, gg);
        const __m128i raLo = _mm_unpacklo_epi8(rr, alpha), raHi = _mm_unpackhi_epi8(rr, alpha);
        auto* out = reinterpret_cast<__m128i*>(dst + x);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLo, raLo));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLo, raLo));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHi, raHi));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHi, raHi));
    }
#endif
    for (; x < n; ++x)
        dst[x] = anx::playerColour(src[x]);
}

} // namespace

Engine::StepWait Engine::present(int firstRow, int rowCount) {
    if (rowCount < 0) {
        // The ANX present: background first, then the whole shown screen. Both go row by
        // row, so a row is converted while it is still in the cache.
        const bool bg = m_activeBg != 0;
        // Background columns k0..k1 are clipped to the plane. m_bgX -10 with width 100 gives k0 10
        // and k1 100, so 90 pixels land at screen column 0. With no active background k1 is 0 and
        // compose writes nothing.
        const int k0 = std::max(0, -m_bgX);
        const int k1 = bg ? std::min(m_bgW, kPlaneWidth - m_bgX) : 0;
        const int bgTop = std::max(0, m_bgY);
        const int bgEnd = std::min(kPlaneHeight, m_bgY + m_bgRows);
        auto compose = [&](int y) {
            if (k1 > k0 && y >= bgTop && y < bgEnd)
                fillBlackFrom(&m_screen[y * kPlaneWidth + m_bgX + k0],
                              &m_bg[std::size_t(y - m_bgY) * m_bgW + k0], k1 - k0);
        };
        uchar* bits = m_display.bits();
        const qsizetype stride = m_display.bytesPerLine();
        for (int y = 0; y < m_sh; ++y) {
            compose(y);
            expandRow(&m_screen[y * kPlaneWidth], reinterpret_cast<QRgb*>(bits + y * stride), m_sw);
        }
        // Background rows below the shown screen are composed too: the screen keeps them.
        for (int y = m_sh; y < bgEnd; ++y)
            compose(y);
        firstRow = 0;
        rowCount = m_sh;
    } else {
        // A partial present converts only the given rows of m_screen and composes no background.
        convertRows(firstRow, rowCount);
    }
    PresentedStep step;
    step.index = m_stepIndex++;
    step.startMs = m_clock.nowMs();
    step.intervalMs = m_interval;
    // Example: firstRow -2, rowCount 5, sign height 256 gives firstRow 0 and rowCount 3.
    step.firstRow = std::clamp(firstRow, 0, m_sh);
    step.rowCount = std::clamp(firstRow + rowCount, 0, m_sh) - step.firstRow;
    step.plane = m_screen.data();
    step.display = &m_display;
    m_sink.present(step);
    // If a stop is already requested, await_ready is true and the coroutine never suspends here.
    return StepWait{this};
}

void Engine::convertRows(int first, int count) {
    const int from = std::clamp(first, 0, m_sh);
    const int to = std::clamp(first + count, 0, m_sh);
    // bits() once: scanLine() of a non-const image checks for sharing on every call.
    uchar* bits = m_display.bits();
    const qsizetype stride = m_display.bytesPerLine();
    for (int y = from; y < to; ++y)
        expandRow(&m_screen[y * kPlaneWidth], reinterpret_cast<QRgb*>(bits + y * stride), m_sw);
}

void Engine::StepWait::await_suspend(std::coroutine_handle<> h) {
    Engine* e = engine;
    e->m_waiting = h;
    // The deadline was set by startStep. A step already past it waits 0 ms rather than a negative
    // delay.
    const std::int64_t delay = std::max<std::int64_t>(0, e->m_deadline - e->m_clock.nowMs());
    e->m_timer = e->m_clock.callAfter(delay, [e] {
        e->m_timer = 0;
        e->onStepElapsed();
    });
}

void Engine::onStepElapsed() {
    // m_elapsed lets setPaused(false) resume a step that ran out while paused. A stop overrides
    // the pause.
    m_elapsed = true;
    if (m_paused && !m_stop)
        return; // frozen until setPaused(false) or a stop
    resumeWaiting();
}

void Engine::resumeWaiting() {
    // The handle is cleared before resume, so the coroutine can suspend again and store a new one.
    auto h = std::exchange(m_waiting, {});
    if (!h)
        return;
    h.resume();
    // !m_finishTimer keeps a completion already scheduled by start from being scheduled twice.
    if (m_root.done() && m_playing && !m_finishTimer)
        finishSoon();
}

void Engine::requestStop() {
    m_stop = true;
    // The pending step timer is replaced by a 0 ms one, so the step ends at once but the coroutine
    // never resumes inside the caller. When nothing is waiting, only the flag is set, and the next
    // await_ready sees it.
    if (m_waiting && m_timer) {
        m_clock.cancel(m_timer);
        m_timer = 0;
    }
    if (m_waiting && !m_timer) {
        m_timer = m_clock.callAfter(0, [this] {
            m_timer = 0;
            resumeWaiting();
        });
    }
}

void Engine::setPaused(bool paused) {
    if (m_paused == paused)
        return;
    m_paused = paused;
    // A step whose timer is still pending needs nothing here: onStepElapsed resumes it now that
    // m_paused is false.
    if (!paused && m_waiting && m_elapsed && !m_timer) {
        m_haveDeadline = false; // the pause is not made up for by rushing the next steps
        m_timer = m_clock.callAfter(0, [this] {
            m_timer = 0;
            resumeWaiting();
        });
    }
}

// ---------------------------------------------------------------------------------------
// Screen drawing

void Engine::clear() {
    // Pixel 0 is black on the display, and it is the value fillBlackFrom replaces with background.
    std::fill(m_screen.begin(), m_screen.end(), 0);
}

void Engine::copyRect(const Pic& p, int sc, int sr, int w, int h, int dx, int dy) {
    // The source is clipped first, then the destination. Example: sc -3, w 10, dx 5 becomes sc 0,
    // w 7, dx 8.
    if (sc < 0) {
        w += sc;
        dx -= sc;
        sc = 0;
    }
    if (sr < 0) {
        h += sr;
        dy -= sr;
        sr = 0;
    }
    w = std::min(w, p.w - sc);
    h = std::min(h, p.h - sr);
    if (dx < 0) {
        sc -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sr -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min(w, kPlaneWidth - dx);
    h = std::min(h, kPlaneHeight - dy);
    if (w <= 0 || h <= 0)
        return;
    for (int r = 0; r < h; ++r)
        std::memcpy(&m_screen[(dy + r) * kPlaneWidth + dx], p.data + (sr + r) * p.stride + sc,
                    static_cast<std::size_t>(w));
}

void Engine::showPicture(const Pic& p, int x, int y) {
    // The rectangle copyRect(p, 0, 0, p.w, p.h, x, y) writes, clipped the same way.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + p.w, kPlaneWidth), y1 = std::min(y + p.h, kPlaneHeight);
    if (x0 >= x1 || y0 >= y1) {
        clear();
        return;
    }
    // Only what the picture does not cover is cleared: no pixel is written twice.
    std::memset(m_screen.data(), 0, std::size_t(y0) * kPlaneWidth);
    for (int r = y0; r < y1; ++r) {
        std::uint8_t* row = &m_screen[r * kPlaneWidth];
        std::memset(row, 0, std::size_t(x0));
        // x0 - x skips picture columns left of the plane: with x -5 and width 20, copying starts
        // at column 5 and covers screen columns 0..14.
        std::memcpy(row + x0, p.data + (r - y) * p.stride + (x0 - x), std::size_t(x1 - x0));
        std::memset(row + x1, 0, std::size_t(kPlaneWidth - x1));
    }
    std::memset(&m_screen[y1 * kPlaneWidth], 0, std::size_t(kPlaneHeight - y1) * kPlaneWidth);
}

void Engine::fillRect(int x, int y, int w, int h, std::uint8_t value) {
    // Nothing is written when w or h is zero or negative.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, kPlaneWidth), y1 = std::min(y + h, kPlaneHeight);
    for (int r = y0; r < y1; ++r)
        if (x1 > x0)
            std::memset(&m_screen[r * kPlaneWidth + x0], value, static_cast<std::size_t>(x1 - x0));
}

Engine::Band Engine::makeBand(const Pic& p, int bottom, int x) const {
    // Band rows are picture rows bottom-6 .. bottom-1 placed at column x, with zeros elsewhere.
    // Rows outside the picture stay zero, and a negative x copies nothing at all.
    Band band(6 * kPlaneWidth, 0);
    for (int k = 0; k < 6; ++k) {
        const int r = bottom - 6 + k;
        if (r < 0 || r >= p.h)
            continue;
        const int w = std::min(p.w, kPlaneWidth - x);
        if (w > 0 && x >= 0)
            std::memcpy(&band[k * kPlaneWidth + x], p.data + r * p.stride,
                        static_cast<std::size_t>(w));
    }
    return band;
}

void Engine::putBand(const Band& band, int topRow, int cutAt) {
    for (int k = 0; k < 6; ++k) {
        const int row = topRow + k;
        // Whole 512-byte rows are written, but none at or below cutAt.
        if (row < 0 || row >= cutAt || row >= kPlaneHeight)
            continue;
        std::memcpy(&m_screen[row * kPlaneWidth], &band[k * kPlaneWidth], kPlaneWidth);
    }
}

void Engine::blankRows(int topRow, int count, int cutAt) {
    for (int row = std::max(topRow, 0); row < topRow + count && row < cutAt && row < kPlaneHeight;
         ++row)
        std::memset(&m_screen[row * kPlaneWidth], 0, kPlaneWidth);
}

void Engine::drawRowAtWidth(const Pic& p, int row, int width, int x, int y, bool blankRest) {
    if (row < 0 || row >= p.h || width <= 0)
        return;
    if (blankRest)
        fillRect(x, y, p.w, 1, 0);
    // Within 12 columns of full width the row is copied unscaled.
    if (width >= p.w - 12) {
        copyRect(p, 0, row, p.w, 1, x, y);
        return;
    }
    // Every s-th source column is sampled outward from the centre. With p.w 100 and width 40: s is
    // 2, source columns 12..88 land on x+31..x+69.
    const int m = p.w / 2;
    const int s = p.w / width;
    for (int k = 0; k < width / 2; ++k) {
        const int right = m + k * s, left = m - k * s;
        if (right < p.w)
            putPixel(x + m + k, y, p.at(row, right));
        if (left >= 0)
            putPixel(x + m - k, y, p.at(row, left));
    }
}

} // namespace player
