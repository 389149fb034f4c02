// The page player: sign text files page by page, and the time, date and temperature fields
// of ANX frames, drawn with the sign's PTN fonts into a text layer.
#include "common/player/engine.h"
#include "common/settings/datetimeformat.h"
#include "common/signtext/signtext.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace player {

// Builds a sample reading, "0" when fahrenheit is false and "32" when it is true, whose unit sign
// depends on the font: fonts 0, 1 and 5 take byte 178 followed by the unit letter, fonts 2, 3, 4
// and 6 a single byte chosen by the flag (177 when true, 176 when false) with no letter, and other
// fonts the bare letter. For example, font 3 with the flag false gives "0" followed by byte 176.
QByteArray temperatureText(int font, bool fahrenheit) {
    const QByteArray value = fahrenheit ? "32" : "0";
    switch (font) {
    case 0:
    case 1:
    case 5:
        return value + char(178) + (fahrenheit ? 'F' : 'C');
    case 2:
    case 3:
    case 4:
    case 6:
        return value + char(fahrenheit ? 177 : 176);
    default:
        return value + (fahrenheit ? 'F' : 'C');
    }
}

// On failure only the loader's first message reaches the sink; callers skip their work when this
// returns false.
bool Engine::loadFonts(fonts::PtnFontSet& set) {
    const fonts::PtnLoadResult res =
        fonts::LoadPtnFonts(set, m_fontFolder, fonts::PtnLoadMode::Player);
    if (!res.ok)
        m_sink.playError(res.messages.value(0));
    return res.ok;
}

// Formats the clock's local date and time with the configured codes: kind 1 gives the date, 2 the
// time, 3 the date, a space and the time, and any other kind an empty array.
QByteArray Engine::fieldText(int kind) const {
    namespace dtf = settings::datetimeformat;
    const QDateTime now = m_clock.localDateTime();
    const QString date = dtf::dateTextForCode(m_dateCode, now.date());
    const QString time = dtf::timeTextForCode(m_timeCode, now.time());
    switch (kind) {
    case 1:
        return date.toLatin1();
    case 2:
        return time.toLatin1();
    case 3:
        return (date + QLatin1Char(' ') + time).toLatin1();
    default:
        return {};
    }
}

// Draws into the text layer, not the screen, clipped to the sign size m_sw by m_sh; runSignText
// takes the returned value as the next x and stops when it is empty.
std::optional<int> Engine::drawText(int x, int y, const fonts::PtnPen& pen, QByteArrayView text) {
    fonts::BytePlaneSink layer(m_layer.data(), kPlaneWidth, kPlaneHeight, kPlaneWidth);
    return fonts::DrawPtnString(layer, m_sw, m_sh, x, y, m_fonts, pen, text);
}

// The whole screen is overwritten by the layer, so anything drawn only on the screen is lost.
void Engine::copyLayerToScreen() {
    std::copy(m_layer.begin(), m_layer.end(), m_screen.begin());
}

// Shows the field for six one-second steps, redrawing it each time so a time or date follows the
// clock; 'T' is the time, 'Z' the date, and any other code a temperature.
Task Engine::showField(char code, int x, int y, int w, int h) {
    if (!loadFonts(m_fonts))
        co_return; // the code is skipped; the frame goes on
    // The layer is cleared once only; each later step draws over the same layer.
    std::fill(m_layer.begin(), m_layer.end(), 0);
    fonts::PtnPen pen; // red on black, normal
    for (int step = 0; step < 6; ++step) {
        startStep(1000);
        int tx = 0, ty = 0;
        QByteArray text;
        if (code == 'T' || code == 'Z') {
            text = fieldText(code == 'T' ? 2 : 1);
            const int n = int(text.size());
            struct FontStep {
                int advance, height, font;
            };
            // Fonts ordered from smallest to largest with their advance and height; the loop keeps
            // the last one whose whole text fits in the box from x,y, stops at the first that does
            // not, and falls back to the first font even if that overflows. For 8 characters with
            // w - x = 70 and h - y = 20, widths 48 and 64 fit and 88 does not, so font 4 is
            // chosen.
            static constexpr FontStep steps[] = {{6, 8, 0}, {8, 16, 4}, {11, 16, 5}, {16, 24, 8}};
            const FontStep* chosen = &steps[0];
            for (const FontStep& s : steps) {
                if (s.advance * n <= w - x && s.height <= h - y)
                    chosen = &s;
                else
                    break;
            }
            pen.font = chosen->font;
            // Centres the text in the box, clamped to 0 when it is wider; with x = 0, w = 70 and
            // 64 pixels of text, tx is 3.
            tx = std::max(0, x + (w - chosen->advance * n) / 2);
            ty = std::max(0, y + (h - chosen->height) / 2);
        } else {
            // A temperature uses font 0 in boxes under 24 wide or 16 high, otherwise font 3, and
            // is placed at a fixed offset from the box centre (12 left, 4 or 8 up) rather than by
            // its measured width.
            const bool small = w < 24 || h < 16;
            pen.font = small ? 0 : 3;
            ty = std::max(0, y + h / 2 - (small ? 4 : 8));
            tx = std::max(0, x + w / 2 - 12);
            text = temperatureText(pen.font, code == 'c');
        }
        drawText(tx, ty, pen, text);
        copyLayerToScreen();
        // A true result from present ends the field at once.
        if (co_await present())
            co_return;
    }
}

// Plays a sign text file command by command and reports progress through the file; it returns
// without output when the fonts, the file or its header cannot be read.
Task Engine::runSignText(QString path) {
    if (!loadFonts(m_fonts))
        co_return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return;
    const QByteArray bytes = file.readAll();
    file.close();
    // At least 1, so the progress division is well defined for an empty file.
    const qint64 length = std::max<qint64>(1, bytes.size());
    const signtext::Script script = signtext::read(bytes);
    if (script.status == signtext::ReadStatus::BadHeader)
        co_return;

    fonts::PtnPen pen;
    int lineHeight = 0;
    TimeField timeField;
    TempField tempField;

    for (const signtext::Command& cmd : script.commands) {
        if (m_stop)
            co_return;
        // The line end after a command belongs to it, and the end command takes the rest of
        // the file with it, so a whole file reaches 100 %.
        qint64 done = cmd.kind == signtext::Command::Kind::End ? length : cmd.endOffset;
        while (done < bytes.size() && (bytes.at(done) == '\r' || bytes.at(done) == '\n'))
            ++done;
        // A 200-byte file with a command ending at 49 followed by CR LF gives done = 51 and 25 %.
        m_sink.progress(QString(), int(std::min<qint64>(100, done * 100 / length)));
        switch (cmd.kind) {
        case signtext::Command::Kind::Page:
            // A page is a one-millisecond step that clears the screen, blanks picture and layer
            // and forgets both fields, so a field set on one page is not redrawn on the next.
            startStep(1);
            clear();
            std::fill(m_picture.begin(), m_picture.end(), 0);
            std::fill(m_layer.begin(), m_layer.end(), 0);
            timeField.kind = 0;
            tempField.kind = 0;
            if (co_await present())
                co_return;
            break;
        case signtext::Command::Kind::Text: {
            // Each text command starts from a default pen; colour, font and style codes do not
            // carry over to the next text command.
            pen = fonts::PtnPen{};
            int x = cmd.text.x, y = cmd.text.y;
            // Drawing a segment, even an empty one, sets the line height to its font's.
            auto drawSegment = [&](QByteArrayView text) {
                const std::optional<int> nx = drawText(x, y, pen, text);
                if (!nx)
                    return false;
                x = *nx;
                if (pen.font >= 0 && pen.font < fonts::kPtnFontCount)
                    lineHeight = fonts::ptnFontInfo(pen.font).cellHeight;
                return true;
            };
            for (const signtext::ContentItem& item : cmd.text.items) {
                if (item.kind == signtext::ContentItem::Kind::Segment) {
                    if (!drawSegment(item.text))
                        co_return;
                    continue;
                }
                // The empty segment before each code updates lineHeight for the font in use so
                // far, so an 'M' 'L' line break right after an 'F' code moves by the new font's
                // height.
                if (!drawSegment({}))
                    co_return;
                std::uint8_t colour = 0;
                switch (item.letter) {
                case 'A':
                    if (item.param == '1' || item.param == '2')
                        tempField = TempField{item.param == '1' ? 2 : 1, x, y};
                    break;
                case 'B':
                    if (signtext::colourByte(item.param, colour))
                        pen.back = colour;
                    break;
                case 'C':
                    if (signtext::colourByte(item.param, colour))
                        pen.text = colour;
                    break;
                case 'F':
                    if (item.param >= '0' && item.param <= '9')
                        pen.font = item.param - '0';
                    break;
                case 'M':
                    if (item.param == 'L') {
                        y += lineHeight;
                        x = 0;
                    }
                    break;
                case 'S':
                    pen.style = item.param == 'B'   ? fonts::PtnStyle::Bold
                                : item.param == 'F' ? fonts::PtnStyle::Wide
                                                    : fonts::PtnStyle::Normal;
                    break;
                case 'T':
                    // Params '1', '2' and '3' map to fieldText kinds 3, 2 and 1 (date and time,
                    // time, date); any other param keeps the earlier kind but still moves the
                    // field here and takes the current pen.
                    if (item.param == '1')
                        timeField.kind = 3;
                    else if (item.param == '2')
                        timeField.kind = 2;
                    else if (item.param == '3')
                        timeField.kind = 1;
                    timeField.x = x;
                    timeField.y = y;
                    timeField.font = pen.font;
                    timeField.style = pen.style;
                    timeField.colour = pen.text;
                    break;
                default:
                    break;
                }
            }
            break;
        }
        case signtext::Command::Kind::Action: {
            // Rows are clamped into the plane with end never below first, so the action gets zero
            // or more rows; a function outside 0 to 9 ends the whole file.
            const int first = std::clamp(cmd.action.firstRow, 0, kPlaneHeight);
            const int end = std::clamp(cmd.action.endRow, first, kPlaneHeight);
            if (cmd.action.function < 0 || cmd.action.function > 9)
                co_return;
            co_await action(cmd.action.function, first, end, actionStepTime(cmd.action.speed));
            if (m_stop)
                co_return;
            break;
        }
        case signtext::Command::Kind::Hold: {
            // A hold of N seconds gives N + 1 one-second steps because the loop runs from 0 to N
            // inclusive; a hold of zero or less gives two one-millisecond steps. Fields are
            // redrawn at every step so a time keeps moving.
            std::int64_t count = cmd.holdSeconds;
            int tick = 1000;
            if (count <= 0) {
                count = 1;
                tick = 1;
            }
            for (std::int64_t i = 0; i <= count; ++i) {
                startStep(tick);
                if (timeField.kind != 0) {
                    fonts::PtnPen fp = pen;
                    fp.font = timeField.font;
                    fp.style = timeField.style;
                    fp.text = timeField.colour;
                    drawText(timeField.x, timeField.y, fp, fieldText(timeField.kind));
                }
                // The temperature is drawn with the text pen as it stands at hold time, and only
                // for fonts 0 to 12.
                if (tempField.kind != 0 && pen.font >= 0 && pen.font <= 12)
                    drawText(tempField.x, tempField.y, pen,
                             temperatureText(pen.font, tempField.kind == 1));
                copyLayerToScreen();
                if (co_await present())
                    co_return;
            }
            break;
        }
        case signtext::Command::Kind::End:
            co_return;
        }
    }
}

// Brings rows first to end - 1 of the text layer onto the screen, one step of t ms per change: 0
// blinks, 1 and 2 copy a strip that grows one column per step (m_sw + 1 steps), 3 and 4 a strip
// that grows one row per step, 5 and 6 two-pixel columns, 7 and 8 peel, and 9 scatters random
// pixels.
Task Engine::action(int function, int first, int end, int t) {
    const int n = end - first;
    // The rows of the text layer are the picture; copies go to the same rows of the screen.
    const Pic p{m_layer.data() + std::size_t(first) * kPlaneWidth, m_sw, n, kPlaneWidth};
    auto show = [&] {
        return present(first, n);
    };
    switch (function) {
    case 0:
        co_await blink(p, 0, first, first, n);
        break;
    case 1:
    case 2:
        for (int i = 0; i <= m_sw; ++i) {
            startStep(t);
            if (function == 1)
                copyRect(p, 0, 0, i, n, m_sw - i, first);
            else
                copyRect(p, m_sw - i, 0, i, n, 0, first);
            if (co_await show())
                co_return;
        }
        break;
    case 3:
    case 4:
        for (int i = 0; i <= n; ++i) {
            startStep(t);
            if (function == 3)
                copyRect(p, 0, 0, m_sw, i, 0, first + n - i);
            else
                copyRect(p, 0, n - i, m_sw, i, 0, first);
            if (co_await show())
                co_return;
        }
        break;
    case 5:
    case 6: {
        // Two-pixel column starts, taken from the right for 5 and from the left for 6; with m_sw =
        // 10, function 5 visits 8, 6, 4, 2, 0 and function 6 visits 0, 2, 4, 6, 8.
        std::vector<int> starts;
        if (function == 5)
            for (int i = m_sw - 2; i >= 0; i -= 2)
                starts.push_back(i);
        else
            for (int i = 0; i < m_sw - 1; i += 2)
                starts.push_back(i);
        for (int i : starts) {
            startStep(t);
            copyRect(p, i, 0, 2, n, i, first);
            if (co_await show())
                co_return;
        }
        break;
    }
    case 7:
    case 8:
        // The peel is skipped, leaving the rows as they are, when both the row count and the width
        // exceed 128.
        if (std::min(n, m_sw) > 128)
            break;
        co_await peel(p, 0, first, t, function == 8, first, n);
        break;
    case 9:
        // Step s draws s + 1 random columns in each row, over 25 steps; then one more step copies
        // the whole band so that no pixel is left out.
        for (int s = 1; s <= 25; ++s) {
            startStep(t);
            for (int r = 0; r < n; ++r)
                for (int j = 0; j <= s; ++j) {
                    const int c = m_random.below(m_sw);
                    putPixel(c, first + r, p.at(r, c));
                }
            if (co_await show())
                co_return;
        }
        startStep(t);
        copyRect(p, 0, 0, m_sw, n, 0, first);
        // This result is not checked because nothing follows it.
        co_await show();
        break;
    default:
        break;
    }
}

} // namespace player
