#include "common/player/engine.h"

#include "common/anx/anx.h"
#include "common/anx/rgb332.h"
#include "common/settings/datetimeformat.h"

#include <algorithm>
#include <cstring>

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

Engine::Engine(platform::Clock& clock, RandomSource& random, PresentSink& sink, int signWidth,
               int signHeight)
    : m_clock(clock), m_random(random), m_sink(sink), m_sw(std::clamp(signWidth, 1, kPlaneWidth)),
      m_sh(std::clamp(signHeight, 1, kPlaneHeight)), m_screen(kPlaneSize, 0),
      m_picture(kPlaneSize, 0), m_layer(kPlaneSize, 0),
      m_display(m_sw, m_sh, QImage::Format_RGB32) {
    m_display.fill(Qt::black);
    for (int c = 0; c < 256; ++c)
        m_lut[c] = anx::playerColour(static_cast<std::uint8_t>(c));
    setFormatCodes(QString::fromLatin1(settings::datetimeformat::kDefaultDateCode),
                   QString::fromLatin1(settings::datetimeformat::kDefaultTimeCode));
}

Engine::~Engine() {
    if (m_timer)
        m_clock.cancel(m_timer);
    if (m_finishTimer)
        m_clock.cancel(m_finishTimer);
}

void Engine::setFormatCodes(QString dateCode, QString timeCode) {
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
    if (m_playing)
        return; // one file per run
    m_playing = true;
    m_done = std::move(done);
    m_root = std::move(task);
    m_root.start();
    if (m_root.done())
        finishSoon();
}

void Engine::finishSoon() {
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

Engine::StepWait Engine::present(int firstRow, int rowCount) {
    if (rowCount < 0) {
        // The ANX present: background first, then the whole shown screen.
        if (m_activeBg != 0) {
            // Columns clipped once per row so the inner loop is a plain select.
            const int k0 = std::max(0, -m_bgX);
            const int k1 = std::min(m_bgW, kPlaneWidth - m_bgX);
            for (int r = 0; r < m_bgRows; ++r) {
                const int y = m_bgY + r;
                if (y < 0 || y >= kPlaneHeight)
                    continue;
                std::uint8_t* row = &m_screen[y * kPlaneWidth + m_bgX];
                const std::uint8_t* src = &m_bg[std::size_t(r) * m_bgW];
                for (int k = k0; k < k1; ++k)
                    row[k] = row[k] ? row[k] : src[k];
            }
        }
        firstRow = 0;
        rowCount = m_sh;
    }
    convertRows(firstRow, rowCount);
    PresentedStep step;
    step.index = m_stepIndex++;
    step.startMs = m_clock.nowMs();
    step.intervalMs = m_interval;
    step.firstRow = std::clamp(firstRow, 0, m_sh);
    step.rowCount = std::clamp(firstRow + rowCount, 0, m_sh) - step.firstRow;
    step.plane = m_screen.data();
    step.display = &m_display;
    m_sink.present(step);
    return StepWait{this};
}

void Engine::convertRows(int first, int count) {
    const int from = std::clamp(first, 0, m_sh);
    const int to = std::clamp(first + count, 0, m_sh);
    for (int y = from; y < to; ++y) {
        const std::uint8_t* src = &m_screen[y * kPlaneWidth];
        auto* dst = reinterpret_cast<QRgb*>(m_display.scanLine(y));
        for (int x = 0; x < m_sw; ++x)
            dst[x] = m_lut[src[x]];
    }
}

void Engine::StepWait::await_suspend(std::coroutine_handle<> h) {
    Engine* e = engine;
    e->m_waiting = h;
    const std::int64_t delay = std::max<std::int64_t>(0, e->m_deadline - e->m_clock.nowMs());
    e->m_timer = e->m_clock.callAfter(delay, [e] {
        e->m_timer = 0;
        e->onStepElapsed();
    });
}

void Engine::onStepElapsed() {
    m_elapsed = true;
    if (m_paused && !m_stop)
        return; // frozen until setPaused(false) or a stop
    resumeWaiting();
}

void Engine::resumeWaiting() {
    auto h = std::exchange(m_waiting, {});
    if (!h)
        return;
    h.resume();
    if (m_root.done() && m_playing && !m_finishTimer)
        finishSoon();
}

void Engine::requestStop() {
    m_stop = true;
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
    std::fill(m_screen.begin(), m_screen.end(), 0);
}

void Engine::copyRect(const Pic& p, int sc, int sr, int w, int h, int dx, int dy) {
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

void Engine::fillRect(int x, int y, int w, int h, std::uint8_t value) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, kPlaneWidth), y1 = std::min(y + h, kPlaneHeight);
    for (int r = y0; r < y1; ++r)
        if (x1 > x0)
            std::memset(&m_screen[r * kPlaneWidth + x0], value, static_cast<std::size_t>(x1 - x0));
}

Engine::Band Engine::makeBand(const Pic& p, int bottom, int x) const {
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
    if (width >= p.w - 12) {
        copyRect(p, 0, row, p.w, 1, x, y);
        return;
    }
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
