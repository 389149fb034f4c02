// The ANX frame loop and the motion of every function code.
#include "common/anx/anx.h"
#include "common/player/engine.h"

#include <algorithm>
#include <cstring>

namespace player {

// Plays the frames of an ANX file in order from file offsets, running each frame's function codes
// over its picture; a file that is not valid shows nothing. One loop at a time is tracked: a frame
// with a loop count and no goto marks its start, and a later frame with both marks its end.
Task Engine::runAnx(QString path) {
    const anx::PlayerReader reader = anx::PlayerReader::fromFile(path);
    if (!reader.valid())
        co_return;
    const int total = reader.frameCount();
    // Frames still to read; a loop jump raises it again.
    int framesLeft = total;
    std::int64_t offset = anx::PlayerReader::firstOffset();
    bool loopOpen = false;
    std::int64_t loopOffset = 0;
    int loopCount = 0;
    int loopFramesLeft = 0;

    while (framesLeft > 0 && !m_stop) {
        --framesLeft;
        anx::FrameRecord rec;
        std::vector<std::uint8_t> picture;
        std::int64_t next = 0;
        if (reader.readFrame(offset, rec, picture, next) != anx::FrameStatus::Ok)
            break; // out of the screen, or the file ends: the frames before were shown
        // Example: index 2 of 10 frames gives "3/10" and 30; max keeps an empty frame count from
        // dividing by zero.
        m_sink.progress(QStringLiteral("%1/%2").arg(rec.index + 1).arg(total),
                        (rec.index + 1) * 100 / std::max(total, 1));

        if (rec.gotoTarget == 0 && rec.loopCount != 0 && !loopOpen) {
            loopOpen = true;
            loopOffset = offset;
            loopCount = rec.loopCount;
            // The frames left after the start frame, restored on each jump.
            loopFramesLeft = framesLeft;
        }

        // The picture is padded with zeros or cut to exactly w*h bytes, then copied into
        // m_picture, which is taken to hold at least that many.
        const std::size_t size = std::size_t(rec.w) * rec.h;
        picture.resize(size);
        std::copy(picture.begin(), picture.end(), m_picture.begin());
        Pic p{m_picture.data(), rec.w, rec.h, rec.w};

        if (rec.background == 0) {
            m_activeBg = 0;
        } else if (rec.background != m_activeBg) {
            // A new background: this frame's picture, shown without background itself.
            m_bgW = rec.w;
            // The stored background is clipped to the screen height. m_activeBg stays 0 for this
            // frame and takes the new value only after the frame's functions have run.
            m_bgRows = std::min<int>(rec.h, m_sh);
            m_bgX = rec.x;
            m_bgY = rec.y;
            m_bg.assign(m_picture.begin(), m_picture.begin() + std::size_t(m_bgW) * m_bgRows);
            m_activeBg = 0;
        }

        // anxStepTime turns the frame's speed into the step time t that each motion uses.
        co_await runFunctions(rec.functions, p, rec.x, rec.y, anxStepTime(rec.speed));
        if (m_stop)
            break;
        if (rec.background != 0)
            m_activeBg = rec.background;

        if (rec.gotoTarget != 0 && rec.loopCount != 0 && loopOpen) {
            // Example: a loop count of 3 jumps back at the first two ends and closes at the third,
            // so the loop's frames play three times; reading the start frame again does not reset
            // the count while the loop is open.
            if (--loopCount >= 1) {
                offset = loopOffset;
                // The +1 is needed because the start frame is read again and decrements
                // framesLeft.
                framesLeft = loopFramesLeft + 1;
                continue;
            }
            loopOpen = false;
        }
        offset = next;
    }
    m_activeBg = 0;
}

Task Engine::runFunctions(QByteArray codes, Pic p, int x, int y, int t) {
    // Only the codes before the first NUL count, and at most anx::kFunctionChars of them.
    const int len = std::min<int>(codes.indexOf('\0') < 0 ? codes.size() : codes.indexOf('\0'),
                                  anx::kFunctionChars);
    if (len == 0) {
        co_await hold(p, x, y, 1000);
        co_return;
    }
    // Reads the decimal digits at pos and moves pos past them; any tells whether there were
    // digits, since 0 is also a value.
    auto readNumber = [&](int& pos, bool& any) {
        std::int64_t v = 0;
        any = false;
        while (pos < len && codes[pos] >= '0' && codes[pos] <= '9') {
            v = v * 10 + (codes[pos] - '0');
            any = true;
            ++pos;
        }
        return v;
    };
    int pos = 0;
    while (pos < len && !m_stop) {
        const char c = codes[pos++];
        bool any = false;
        switch (c) {
        case 'A':
        case 'I': {
            // 'A' and 'I' hold for the number in ms: none or a value below 1 gives 500, and
            // anything above 999 is cut, so "A1500" holds 999 ms.
            std::int64_t ms = readNumber(pos, any);
            if (!any || ms < 1)
                ms = 500;
            co_await hold(p, x, y, int(std::min<std::int64_t>(ms, 999)));
            break;
        }
        case 's':
        case 'm': {
            // 's' counts seconds and 'm' minutes ("m2" is 120 holds); no number or 0 means 1. One
            // hold per second lets a stop end the wait between seconds.
            std::int64_t n = readNumber(pos, any);
            if (!any || n == 0)
                n = 1;
            if (c == 'm')
                n *= 60;
            for (std::int64_t i = 0; i < n && !m_stop; ++i)
                co_await hold(p, x, y, 1000);
            break;
        }
        case 'B':
            co_await blink(p, x, y, 0, -1);
            break;
        case 'L':
        case 'l':
        case 'R':
        case 'r':
            co_await travel(c, p, x, y, t);
            break;
        case 'U':
        case 'u':
        case 'D':
        case 'd':
            co_await scroll(c, p, x, y, t);
            break;
        case 'W':
        case 'w':
        case 'P':
        case 'p':
        case 'H':
        case 'h':
            co_await wipe(c, p, x, y, t);
            break;
        case 'E':
        case 'e':
            co_await peel(p, x, y, t, c == 'e', -1, -1);
            break;
        case 'K':
        case 'k':
            co_await sparkle(c == 'K', p, x, y, t);
            break;
        case 'F':
            co_await leak(p, x, y, t);
            break;
        case 'f':
            co_await sink(p, x, y, t);
            break;
        case 'N':
        case 'G':
            co_await bandsOn(p, x, y, t, c == 'G');
            break;
        case 'n':
        case 'g':
            co_await bandsOff(p, x, y, t, c == 'g');
            break;
        case 'C':
        case 'c':
        case 'T':
        case 'Z':
            // showField gets only the frame's size, not its picture.
            co_await showField(c, x, y, p.w, p.h);
            break;
        // A '0' not consumed by a number starts the frame travel; other stray digits fall through
        // to the one-second hold.
        case '0':
            co_await travelFrame(p, x, y, t);
            break;
        default:
            co_await hold(p, x, y, 1000);
            break;
        }
    }
}

// Every motion step starts its timing with startStep before drawing, then waits in present; the
// motions return at once when present yields true.
Task Engine::hold(Pic p, int x, int y, int ms) {
    startStep(ms);
    showPicture(p, x, y);
    co_await present();
}

Task Engine::blink(Pic p, int x, int y, int firstRow, int rowCount) {
    // Five cycles of 400 ms blank and 600 ms picture.
    for (int n = 0; n < 5; ++n) {
        startStep(400);
        clear();
        if (co_await present(firstRow, rowCount))
            co_return;
        startStep(600);
        copyRect(p, 0, 0, p.w, p.h, x, y);
        if (co_await present(firstRow, rowCount))
            co_return;
    }
}

Task Engine::travel(char code, Pic p, int x, int y, int t) {
    const int W = p.w;
    // Pictures move two pixels per step. 'L' first shows the leftmost i columns at the right edge,
    // then the whole picture at m_sw - i. 'R' shows the rightmost i columns at the left edge, then
    // the picture at i - W.
    auto step = [&](int i) {
        switch (code) {
        case 'L': // enters at the right edge and stops at X
            if (i < W)
                copyRect(p, 0, 0, i, p.h, m_sw - i, y);
            else
                copyRect(p, 0, 0, W, p.h, m_sw - i, y);
            break;
        case 'l': // leaves at the left edge
            // 'l' slides the picture left to the edge, then cuts i - x columns off its left side
            // until none remain at i = W + x.
            if (i < x)
                copyRect(p, 0, 0, W, p.h, x - i, y);
            else
                copyRect(p, i - x, 0, W - (i - x), p.h, 0, y);
            break;
        case 'R': // enters at the left edge and stops at X
            if (i < W)
                copyRect(p, W - i, 0, i, p.h, 0, y);
            else
                copyRect(p, 0, 0, W, p.h, i - W, y);
            break;
        default: // 'r': leaves at the right edge
            // 'r' cuts the width to what still fits to the right of x + i.
            copyRect(p, 0, 0, std::min(W, m_sw - x - i), p.h, x + i, y);
            break;
        }
    };
    auto more = [&](int i) {
        switch (code) {
        case 'L':
            // Each motion ends when its picture reaches its place or leaves the screen. Example:
            // with m_sw 128 and x 20, 'L' runs i = 0..108 and stops with the picture at 128 - 108
            // = 20.
            return i < m_sw - x + 1;
        case 'l':
            return i <= W + x;
        case 'R':
            return i < W + x + 1;
        default:
            return i <= m_sw - x;
        }
    };
    for (int i = 0; more(i); i += 2) {
        startStep(t);
        clear();
        step(i);
        if (co_await present())
            co_return;
    }
}

Task Engine::scroll(char code, Pic p, int x, int y, int t) {
    const int H = p.h;
    // The same scheme runs vertically against the screen height m_sh: 'U' shows the top min(i, H)
    // rows at m_sh - i and stops at y.
    auto more = [&](int i) {
        switch (code) {
        case 'U':
            return i < m_sh - y + 1;
        case 'u':
            return i <= H + y;
        case 'D':
            return i <= H + y;
        default:
            return i < m_sh - y;
        }
    };
    for (int i = 0; more(i); i += 2) {
        startStep(t);
        clear();
        switch (code) {
        case 'U': // rises from the bottom and stops at Y
            copyRect(p, 0, 0, p.w, i < H ? i : H, x, m_sh - i);
            break;
        case 'u': // leaves at the top
            if (i < y)
                copyRect(p, 0, 0, p.w, H, x, y - i);
            else
                copyRect(p, 0, i - y, p.w, H - (i - y), x, 0);
            break;
        case 'D': // comes down from the top and stops at Y
            if (i < H)
                copyRect(p, 0, H - i, p.w, i, x, 0);
            else
                copyRect(p, 0, 0, p.w, H, x, i - H);
            break;
        default: // 'd': leaves at the bottom
            copyRect(p, 0, 0, p.w, std::min(H, m_sh - y - i), x, y + i);
            break;
        }
        if (co_await present())
            co_return;
    }
}

Task Engine::wipe(char code, Pic p, int x, int y, int t) {
    const int W = p.w;
    // Capitals draw the picture onto a cleared screen; lower-case codes blank a shown picture
    // after holding it for t. Steps are not cleared between draws, so the columns accumulate.
    const bool on = code == 'W' || code == 'P' || code == 'H';
    if (on)
        clear();
    else
        co_await hold(p, x, y, t);
    if (m_stop)
        co_return;
    // Columns c and c + 1 of the picture's area, drawn or blanked.
    auto pair = [&](int c) {
        // Two columns, or one at the right edge of an odd width.
        const int w = std::min(2, W - c);
        if (c < 0 || w <= 0)
            return;
        if (on)
            copyRect(p, c, 0, w, p.h, x + c, y);
        else
            fillRect(x + c, y, w, p.h, 0);
    };
    std::vector<int> starts;
    // 'H' and 'h' run two fronts, the second h = W/2 columns to the right. Example with W 10: 'H'
    // starts 0, 2, 4, drawing columns 0-1 and 5-6, then 2-3 and 7-8, then 4-5 and 9.
    const int h = W / 2;
    switch (code) {
    case 'W':
    case 'w':
        for (int i = 0; i < W - 1; i += 2)
            starts.push_back(i);
        break;
    case 'P':
    case 'p':
        // 'P' and 'p' run right to left, so W 10 gives starts 8, 6, 4, 2, 0.
        for (int i = W - 2; i >= 0; i -= 2)
            starts.push_back(i);
        break;
    case 'H':
        for (int i = 0; i < h; i += 2)
            starts.push_back(i);
        break;
    default: // 'h'
        for (int i = h; i >= 0; i -= 2)
            starts.push_back(i);
        break;
    }
    const bool halves = code == 'H' || code == 'h';
    for (int i : starts) {
        startStep(t);
        pair(i);
        if (halves)
            pair(h + i);
        if (co_await present())
            co_return;
    }
}

Task Engine::peel(Pic p, int x, int y, int t, bool mirror, int firstRow, int rowCount) {
    const int W = p.w, H = p.h;
    // f grows by two per step through three phases. While f < b, a triangle at the bottom-right
    // corner is drawn with a white (0xFF) flap over its edge. Up to f = W, whole columns from W -
    // f are shown with the flap in the top b rows. Beyond that, the leftmost b + 2 columns are
    // repainted and the flap shrinks away at column 0. Example with W 20, H 8: b is 8, and the
    // phases run at f 0-6, 8-20 and 22-28.
    const int b = std::min(W, H);
    // Logical column c (E's orientation) to the real picture column.
    auto real = [&](int c) {
        // mirror ('e') flips the columns, so the same phases run from the left.
        return mirror ? W - 1 - c : c;
    };
    auto draw = [&](int r, int c) {
        if (r >= 0 && r < H && c >= 0 && c < W)
            putPixel(x + real(c), y + r, p.at(r, real(c)));
    };
    auto white = [&](int r, int c0, int count) {
        for (int c = c0; c < c0 + count; ++c)
            if (r >= 0 && r < H && c >= 0 && c < W)
                putPixel(x + real(c), y + r, 0xFF);
    };
    if (rowCount < 0)
        clear(); // the sign text action peels over what is already on show
    for (int f = 0; f <= b + W + 1; f += 2) {
        startStep(t);
        if (f < b) {
            for (int k = 0; k < f; ++k) {
                const int r = H - f + k;
                for (int c = W - f; c < W; ++c)
                    draw(r, c);
                white(r, W - f, f - k);
            }
        } else if (f <= W) {
            for (int r = 0; r < H; ++r)
                for (int c = W - f; c < W; ++c)
                    draw(r, c);
            for (int k = 0; k < b; ++k)
                white(k, W - f, b - k);
        } else {
            for (int r = 0; r < H; ++r)
                for (int c = 0; c < b + 2; ++c)
                    draw(r, c);
            for (int k = 0; f - W + k <= b; ++k)
                white(k, 0, b - (f - W) - k);
        }
        if (co_await present(firstRow, rowCount))
            co_return;
    }
}

Task Engine::sparkle(bool on, Pic p, int x, int y, int t) {
    if (on)
        clear();
    else
        co_await hold(p, x, y, t);
    if (m_stop)
        co_return;
    // There are 25 steps; step s puts s + 1 randomly chosen columns of each row, picture pixels
    // for 'K' and 0 for 'k'.
    for (int s = 1; s <= 25; ++s) {
        startStep(t);
        // Keeps the random pick away from a zero-width picture.
        if (p.w > 0) {
            for (int r = 0; r < p.h; ++r) {
                for (int j = 0; j <= s; ++j) {
                    const int c = m_random.below(p.w);
                    putPixel(x + c, y + r, on ? p.at(r, c) : 0);
                }
            }
        }
        if (co_await present())
            co_return;
    }
    // Random picks can miss columns, so 'K' ends by holding the whole picture and 'k' by clearing
    // the screen.
    if (on) {
        co_await hold(p, x, y, t);
    } else {
        startStep(t);
        clear();
        co_await present();
    }
}

Task Engine::bandsOn(Pic p, int x, int y, int t, bool style2) {
    clear();
    // Bands of six rows are taken with e stepping down from p.h. Each band is put at row i - 6 for
    // i from 0 to e + y, so it falls from above the screen down to row e + y - 6. keep decides
    // whether the band's rows stay after a step: 'G' (style2) leaves every position and 'N' only
    // the last, while keep is never true for the top band (e <= 6).
    for (int e = p.h; e > 0; e -= 6) {
        const Band band = makeBand(p, e, x);
        const bool top = e <= 6;
        for (int i = 0; i <= e + y; ++i) {
            startStep(t / 2);
            putBand(band, i - 6, kPlaneHeight);
            if (co_await present())
                co_return;
            const bool keep = !top && (style2 || i == e + y);
            if (!keep)
                blankRows(i - 6, 6, kPlaneHeight);
        }
    }
}

Task Engine::bandsOff(Pic p, int x, int y, int t, bool style2) {
    // 'n' and 'g' hold the picture first, then drop bands starting from the bottom one, each from
    // row e + y - 6 down to the screen height m_sh. 'n' blanks behind every step; 'g' does so only
    // when e equals y + 6.
    co_await hold(p, x, y, t);
    if (m_stop)
        co_return;
    for (int e = p.h; e >= 6; e -= 6) {
        const Band band = makeBand(p, e, x);
        for (int i = e + y - 6; i <= m_sh; ++i) {
            startStep(t / 2);
            putBand(band, i, m_sh);
            if (co_await present())
                co_return;
            if (!style2 || e == y + 6)
                blankRows(i, 6, m_sh);
        }
    }
}

Task Engine::leak(Pic p, int x, int y, int t) {
    const int W = p.w, H = p.h;
    // Pictures outside 6..256 rows or narrower than 11 columns show nothing. A width of at least
    // 11 also makes q = W / 10 at least 1, so the sampling loop advances.
    if (H < 6 || H > 256 || W < 11)
        co_return;
    clear();
    // The narrow copy: every q-th column side by side from the middle on.
    const int m = W / 2, q = W / 10;
    std::vector<std::uint8_t> narrow(std::size_t(W) * H, 0);
    for (int r = 0; r < H; ++r) {
        int col = m;
        for (int src = 0; src < W && col < W; src += q, ++col)
            narrow[std::size_t(r) * W + col] = p.at(r, src);
    }
    const Pic np{narrow.data(), W, H, W};
    int bands = 0;
    // bands counts the bands landed, which sets how wide the lower bands are redrawn.
    for (int e = H; e > 0; e -= 6, ++bands) {
        const Band band = makeBand(np, e, x);
        const bool top = e <= 6;
        for (int i = 0; i <= e + y; ++i) {
            startStep(t / 2);
            putBand(band, i - 6, kPlaneHeight);
            if (co_await present())
                co_return;
            if (top)
                blankRows(i - 6, 6, kPlaneHeight);
        }
        // The bands below it open up a little more with every band that lands.
        for (int j = 1; j <= bands; ++j)
            for (int r = e + 6 * (j - 1); r < e + 6 * j && r < H; ++r)
                drawRowAtWidth(p, r, 12 * j, x, y + r, false);
    }
    // Each six-row group from the bottom then widens by 12 columns a step, from 12 * (bands - g)
    // up to W, before the final hold.
    for (int g = 0; H - 6 * (g + 1) >= 0; ++g) {
        const int first = H - 6 * (g + 1);
        for (int w = 12 * bands - 12 * g; w <= W; w += 12) {
            startStep(t);
            for (int r = first; r < first + 6; ++r)
                drawRowAtWidth(p, r, w, x, y + r, false);
            if (co_await present())
                co_return;
        }
    }
    co_await hold(p, x, y, t);
}

Task Engine::sink(Pic p, int x, int y, int t) {
    const int W = p.w, H = p.h;
    if (H < 6 || H > 256 || W < 11)
        co_return;
    // Only whole six-row bands take part: H 20 gives d 18, and rows 18-19 are not drawn.
    const int d = H - H % 6;
    startStep(t);
    clear();
    copyRect(p, 0, 0, W, d, x, y);
    if (co_await present())
        co_return;
    auto narrowBand = [&](int top, int width) {
        for (int r = top; r < top + 6; ++r)
            drawRowAtWidth(p, r, width, x, y + r, true);
    };
    int n = 0;
    // Each band from the bottom up is narrowed by 12 columns a step; band n stops above 6 + 12n,
    // so the bottom band narrows most.
    for (int top = d - 6; top >= 0; top -= 6, ++n) {
        for (int w = W - 12; w > 6 + 12 * n; w -= 12) {
            startStep(t);
            narrowBand(top, w);
            if (co_await present())
                co_return;
        }
    }
    // Each band from e = d - 6 up to e = 6 then falls off. The narrowing of the bands above it is
    // redrawn at once, its six screen rows are copied from m_screen (rows past kPlaneHeight stay
    // 0), and the copy is dropped to m_sh. The top band, at rows 0-5, is not dropped.
    for (int e = d - 6; e >= 6; e -= 6) {
        n = 0;
        for (int top = e - 6; top >= 0; top -= 6, ++n)
            for (int w = W - 12; w > 6 + 12 * n; w -= 12)
                narrowBand(top, w);
        Band band(6 * kPlaneWidth, 0);
        for (int k = 0; k < 6; ++k)
            if (y + e + k < kPlaneHeight)
                std::memcpy(&band[k * kPlaneWidth], &m_screen[(y + e + k) * kPlaneWidth],
                            kPlaneWidth);
        for (int i = y + e - 6; i <= m_sh; ++i) {
            startStep(t / 2);
            putBand(band, i, m_sh);
            if (co_await present())
                co_return;
            if (e + 6 == y + 6)
                blankRows(i, 6, m_sh);
        }
    }
}

Task Engine::travelFrame(Pic p, int x, int y, int t) {
    // The strip is one column wider than the screen. Each step shifts every row left by one and
    // feeds picture column j (0 once j passes p.w) in at column m_sw, and the strip's first p.w
    // columns are shown at x, y. A column therefore reaches the shown part only after m_sw shifts,
    // and the run takes p.w + m_sw steps.
    const int stripW = m_sw + 1;
    std::vector<std::uint8_t> strip(std::size_t(stripW) * p.h, 0);
    const Pic sp{strip.data(), stripW, p.h, stripW};
    for (int j = 0; j <= p.w + m_sw - 1; ++j) {
        startStep(t - 20);
        for (int r = 0; r < p.h; ++r) {
            std::uint8_t* row = &strip[std::size_t(r) * stripW];
            std::memmove(row, row + 1, std::size_t(stripW - 1));
            row[m_sw] = j < p.w ? p.at(r, j) : 0;
        }
        clear();
        copyRect(sp, 0, 0, p.w, p.h, x, y);
        if (co_await present())
            co_return;
    }
}

} // namespace player
