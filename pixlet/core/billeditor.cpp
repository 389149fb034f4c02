/*
 * Keeps a bill of typed characters in lines, each character with its own font, colour, size and
 * stroke, and draws it as an image. type and key edit m_lines around a caret at (m_line,
 * m_column). paint lays each line out left to right, bottom-aligns glyphs on the line's tallest
 * cell and magnifies by zoom. repaint keeps a magnified buffer and redraws only the pixels that
 * changed since the last picture at the same zoom, and commitImage gives the unmagnified picture
 * without the spare columns.
 */
#include "pixlet/core/billeditor.h"

#include "common/fonts/textrender.h"
#include "common/platform/paths.h"
#include "common/signtext/codepage.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace pixlet {

namespace {

// Blank columns added to the right of the widest line by paint and cut off again by commitImage.
constexpr int kSpareColumns = 20;
// An empty line still takes height, so Enter moves the caret down visibly.
constexpr int kEmptyLineHeight = 20;
// In view pixels; caret() does not magnify it.
constexpr int kCaretWidth = 3;

// The glyph bitmaps of one paint: fonts read once each, glyphs drawn once each.
class GlyphSource {
public:
    // Holds a reference to env, so each GlyphSource lives only inside one paint or caret call.
    GlyphSource(const BillEnv& env) : m_env(env) {}

    const QImage& glyph(const CharRecord& c) {
        // The key includes the cell size, so the same code typed at two sizes gets two images.
        const Key key{c.font, c.code, c.colour, c.size, c.cellWidth, c.cellHeight};
        auto it = m_glyphs.find(key);
        if (it == m_glyphs.end())
            it = m_glyphs.emplace(key, draw(c)).first;
        return it->second;
    }
    bool fontError() const { return m_fontError; }

private:
    using Key = std::tuple<QString, int, QRgb, int, int, int>;

    QImage draw(const CharRecord& c) {
        if (fonts::isVorFontName(c.font)) {
            const fonts::VorFont* font = vorFont(c.font);
            const std::optional<fonts::VorGlyph> g =
                font ? font->glyph(std::uint8_t(c.code & 0xFF), fonts::VorWidthWord::Whole)
                     : std::nullopt;
            if (!g) {
                // The cell keeps the size it was typed with and shows background.
                m_fontError = true;
                return blank(c.cellWidth, c.cellHeight);
            }
            // The drawn image takes its size from the glyph and the margins, not from the cell
            // stored at typing.
            const QSize cell = g->cellSize(m_env.margins);
            QImage image = blank(cell.width(), cell.height());
            fonts::ImageSink sink(image);
            fonts::drawVorCell(sink, 0, 0, *g, m_env.margins, c.colour, m_env.background);
            return image;
        }
        const QString text =
            signtext::decode(signtext::CodePage::Windows1252, QByteArray(1, char(c.code & 0xFF)));
        return fonts::RenderWindowsText(c.font, c.size, text, m_env.background, c.colour, false)
            .image;
    }

    QImage blank(int w, int h) const {
        // Negative sizes become 0, which gives an empty image.
        QImage image(std::max(0, w), std::max(0, h), QImage::Format_RGB32);
        image.fill(m_env.background);
        return image;
    }

    const fonts::VorFont* vorFont(const QString& name) {
        auto it = m_fonts.find(name);
        if (it == m_fonts.end())
            it = m_fonts
                     .emplace(name,
                              fonts::VorFont::load(platform::resolvePath(name, m_env.fontFolder)))
                     .first;
        // A failed load is cached as an empty optional, so a missing font file is tried only once
        // per GlyphSource.
        return it->second ? &*it->second : nullptr;
    }

    const BillEnv& m_env;
    std::map<Key, QImage> m_glyphs;
    std::map<QString, std::optional<fonts::VorFont>> m_fonts;
    bool m_fontError = false;
};

struct Measure {
    int width = 0;  // cell width
    int height = 0; // cell height
};

Measure measure(const CharRecord& c, GlyphSource& glyphs) {
    // Vor characters use the cell stored by type, so measuring them needs no font file; other
    // fonts are rendered to be measured.
    if (fonts::isVorFontName(c.font))
        return {c.cellWidth, c.cellHeight};
    const QImage& g = glyphs.glyph(c);
    return {g.width(), g.height()};
}

int advance(const Measure& m, const CharRecord& c, const BillEnv& env) {
    // For example, width 8, space 1 and stroke 2 give 8 + 1 + 2 - 1 = 10 pixels.
    return m.width + env.space + c.stroke - 1;
}

int lineHeight(const QList<CharRecord>& line, GlyphSource& glyphs) {
    if (line.isEmpty())
        return kEmptyLineHeight;
    int h = 0;
    for (const CharRecord& c : line)
        h = std::max(h, measure(c, glyphs).height);
    return h;
}

int lineWidth(const QList<CharRecord>& line, GlyphSource& glyphs, const BillEnv& env) {
    int w = 0;
    for (const CharRecord& c : line)
        w += advance(measure(c, glyphs), c, env);
    return w;
}

// Copies glyph magnified z times with its top-left at (x, y), combined by OR when orWith.
void blit(QImage& target, const QImage& glyph, int x, int y, int z, bool orWith) {
    for (int j = 0; j < glyph.height(); ++j) {
        const auto* src = reinterpret_cast<const QRgb*>(glyph.constScanLine(j));
        for (int dy = 0; dy < z; ++dy) {
            const int ty = y + j * z + dy;
            // Rows outside the target are skipped, and columns are clipped below, so a glyph may
            // hang over any edge.
            if (ty < 0 || ty >= target.height())
                continue;
            auto* dst = reinterpret_cast<QRgb*>(target.scanLine(ty));
            for (int i = 0; i < glyph.width(); ++i) {
                const QRgb v = src[i];
                const int tx0 = x + i * z;
                for (int tx = std::max(0, tx0); tx < std::min(target.width(), tx0 + z); ++tx)
                    dst[tx] = orWith ? (dst[tx] | v) : v;
            }
        }
    }
}

} // namespace

int roundTowardZero(int value, int step) {
    // A step of 0 or 1 leaves the value as it is; for example (-7, 3) gives -2 * 3 = -6, not -9.
    if (step <= 1)
        return value;
    return value / step * step; // C++ division truncates towards zero
}

BillEditor::BillEditor() {
    clear();
}

void BillEditor::clear() {
    // There is always at least one line: key(Delete) removes a line only when more than one is
    // left.
    m_lines = {QList<CharRecord>()};
    m_line = 0;
    m_column = 0;
}

bool BillEditor::empty() const {
    return std::all_of(m_lines.begin(), m_lines.end(),
                       [](const QList<CharRecord>& l) { return l.isEmpty(); });
}

BillEditor::TypeResult BillEditor::type(int code, const QString& font, const QString& size,
                                        QRgb colour, int stroke, const BillEnv& env) {
    // Out-of-range codes are ignored before the font is checked.
    if (code < 32 || code > 255)
        return TypeResult::Ignored;
    if (font.isEmpty())
        return TypeResult::NoFont;
    CharRecord c;
    c.code = std::uint16_t(code);
    c.font = font;
    c.colour = colour;
    // Strokes outside 1..4 are clamped; paint draws stroke - 1 extra copies.
    c.stroke = std::clamp(stroke, 1, 4);
    if (fonts::isVorFontName(font)) {
        // A vor character's cell is measured once, when typed; a measure that fails adds nothing.
        const auto cell =
            fonts::MeasureVorGlyph(platform::resolvePath(font, env.fontFolder), std::uint8_t(code),
                                   env.margins, fonts::VorWidthWord::Whole);
        if (!cell)
            return TypeResult::FontError;
        c.cellWidth = cell->width();
        c.cellHeight = cell->height();
    } else {
        bool ok = false;
        // " 12 " gives 12; anything that is not a whole number is refused.
        c.size = size.trimmed().toInt(&ok);
        if (!ok)
            return TypeResult::InvalidSize;
    }
    // Inserted at the caret, which then moves past it.
    m_lines[m_line].insert(m_column, c);
    ++m_column;
    return TypeResult::Added;
}

bool BillEditor::key(Key k) {
    QList<CharRecord>& line = m_lines[m_line];
    switch (k) {
    case Key::Backspace:
        // At column 0 Backspace does nothing, so it never joins a line onto the one above.
        if (m_column == 0)
            return false;
        --m_column;
        return key(Key::Delete);
    case Key::Delete:
        // Delete on an empty line removes the line unless it is the only one.
        if (line.isEmpty() && m_lines.size() > 1) {
            m_lines.removeAt(m_line);
            // When the last line is removed, the caret moves to the new last line.
            m_line = std::min(m_line, int(m_lines.size()) - 1);
            m_column = 0;
            return true;
        }
        // At the end of a line there is nothing to delete; the next line is not pulled up.
        if (m_column >= line.size())
            return false;
        line.removeAt(m_column);
        return true;
    case Key::Enter:
        // Enter does not split the line: the characters after the caret stay where they are, and a
        // new empty line follows.
        m_lines.insert(m_line + 1, QList<CharRecord>());
        ++m_line;
        m_column = 0;
        return true;
    case Key::Home:
        if (m_column == 0)
            return false;
        m_column = 0;
        return true;
    case Key::End:
        if (m_column == line.size())
            return false;
        m_column = int(line.size());
        return true;
    case Key::Left:
        if (m_column == 0)
            return false;
        --m_column;
        return true;
    case Key::Right:
        if (m_column >= line.size())
            return false;
        ++m_column;
        return true;
    case Key::Up:
        if (m_line == 0)
            return false;
        --m_line;
        // Up and Down put the caret at the start of the line.
        m_column = 0;
        return true;
    case Key::Down:
        if (m_line + 1 >= m_lines.size())
            return false;
        ++m_line;
        m_column = 0;
        return true;
    }
    return false;
}

QImage BillEditor::paint(const BillEnv& env, bool* fontError) const {
    GlyphSource glyphs(env);
    // A zoom below 1 counts as 1.
    const int z = std::max(1, env.zoom);
    int widest = 0;
    int total = 0;
    QList<int> heights;
    // The first pass measures every line, so the image can be made at its final size before
    // drawing.
    for (const auto& line : m_lines) {
        widest = std::max(widest, lineWidth(line, glyphs, env));
        heights << lineHeight(line, glyphs);
        total += heights.last();
    }
    QImage image((widest + kSpareColumns) * z, total * z, QImage::Format_RGB32);
    image.fill(env.background);
    int top = 0;
    for (qsizetype l = 0; l < m_lines.size(); ++l) {
        int x = 0;
        for (const CharRecord& c : m_lines[l]) {
            const QImage& g = glyphs.glyph(c);
            // Glyphs are bottom-aligned: with line height 16, glyph height 10 and z 2, y = top +
            // 32 - 20 = top + 12.
            const int y = top + z * heights[l] - z * g.height();
            blit(image, g, x, y, z, false);
            // Stroke 3 at z 2 ORs copies at x + 2 and x + 4 over the first.
            for (int n = 1; n < c.stroke; ++n)
                blit(image, g, x + n * z, y, z, true);
            // The same advance as lineWidth, magnified by z.
            x += z * (g.width() + env.space + c.stroke - 1);
        }
        top += z * heights[l];
    }
    if (fontError)
        *fontError = glyphs.fontError();
    return image;
}

const QImage& BillEditor::repaint(const BillEnv& env, bool* fontError) {
    BillEnv one = env;
    one.zoom = 1;
    // The comparison below runs on unmagnified pixels; each one that changed becomes a z by z
    // block.
    const QImage plain = paint(one, fontError);
    const int z = std::max(1, env.zoom);
    if (z == 1) {
        // At zoom 1 no buffer is kept, and the next magnified repaint draws everything.
        m_plain = m_shown = plain;
        m_shownZoom = 1;
        m_buffer = QImage();
        return m_shown;
    }
    // Blocks of an earlier repaint count only at the same magnification.
    bool reuse = m_shownZoom == z && !m_plain.isNull();
    const QSize size = plain.size() * z;
    if (m_buffer.width() < size.width() || m_buffer.height() < size.height()) {
        // Room to grow, so typing at the end of the longest line does not make a new
        // picture at every key; the new one is drawn whole.
        const int slack = 32 * z;
        m_buffer = QImage(std::max(m_buffer.width(), size.width() + slack),
                          std::max(m_buffer.height(), size.height() + slack), QImage::Format_RGB32);
        reuse = false;
    }
    // The shown picture is the buffer's top-left part, without a copy.
    m_shown = QImage(m_buffer.bits(), size.width(), size.height(), m_buffer.bytesPerLine(),
                     QImage::Format_RGB32);
    // An empty rect when not reusing, so every pixel is drawn.
    const QRect kept = reuse ? m_plain.rect() : QRect();
    for (int y = 0; y < plain.height(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        const auto* before =
            kept.contains(0, y) ? reinterpret_cast<const QRgb*>(m_plain.constScanLine(y)) : nullptr;
        for (int x = 0; x < plain.width(); ++x) {
            // A pixel equal to the last plain picture already has its block in the buffer.
            if (before && x < kept.width() && before[x] == now[x])
                continue;
            for (int dy = 0; dy < z; ++dy)
                std::fill_n(reinterpret_cast<QRgb*>(m_buffer.scanLine(y * z + dy)) + x * z, z,
                            now[x]);
        }
    }
    m_plain = plain;
    m_shownZoom = z;
    return m_shown;
}

QRect BillEditor::caret(const BillEnv& env) const {
    GlyphSource glyphs(env);
    const int z = std::max(1, env.zoom);
    int y = 0;
    // The caret's top is the sum of the heights of the lines above it.
    for (int l = 0; l < m_line; ++l)
        y += lineHeight(m_lines[l], glyphs);
    const QList<CharRecord>& line = m_lines[m_line];
    int x = 0;
    for (int i = 0; i < m_column && i < line.size(); ++i)
        x += advance(measure(line[i], glyphs), line[i], env);
    // Measured at zoom 1 and then scaled, so the caret lines up with paint's layout.
    return QRect(z * x, z * y, kCaretWidth, z * lineHeight(line, glyphs));
}

void BillEditor::placeAt(QPoint view) {
    // Snapped to a 10-pixel grid by truncation, e.g. (57, 23) gives (50, 20) and -7 gives 0.
    m_pos = QPoint(view.x() / 10 * 10, view.y() / 10 * 10);
}

void BillEditor::moveFrom(QPoint origin, QPoint delta, int zoom) {
    // Each part of the drag is cut to a multiple of the zoom, towards zero.
    m_pos = origin + QPoint(roundTowardZero(delta.x(), zoom), roundTowardZero(delta.y(), zoom));
}

QImage BillEditor::commitImage(const BillEnv& env, bool* fontError) const {
    // An empty bill gives a null image.
    if (empty())
        return {};
    BillEnv one = env;
    one.zoom = 1;
    const QImage whole = paint(one, fontError);
    // Removes the spare columns that paint added, keeping only the bill's own width.
    return whole.copy(0, 0, whole.width() - kSpareColumns, whole.height());
}

} // namespace pixlet
