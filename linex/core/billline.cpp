/*
 * Keeps one frame's characters in a fixed array of 300 cells and edits them as keys, clicks and
 * pastes arrive. Every edit that moves cells ends in recount(), which keeps m_count at the index
 * of the first empty cell; widthOf(), selections and End rely on it. type() is the only way a
 * character goes in: insert() types each pasted cell in turn, so typing and pasting shift cells
 * and move the caret alike. load() and store() turn the cells into and out of a frame's four
 * strings, and the cells* functions make and read the clipboard's two forms.
 */
#include "linex/core/billline.h"

#include "common/signtext/codepage.h"
#include "common/signtext/pagedata.h"

#include <algorithm>

namespace linex {

namespace {

// Zero for an empty cell, so a width summed past the last character adds nothing.
int widthOfCell(const BillCell& c) {
    return c.empty() ? 0 : signtext::editorCharWidth(c.font, c.kind);
}

// Digit i of an attribute string as a number; past the end or on a non-digit it is 0, so load()
// accepts short or damaged attribute strings.
int digit(const QByteArray& s, int i) {
    return i < s.size() && s.at(i) >= '0' && s.at(i) <= '9' ? s.at(i) - '0' : 0;
}

} // namespace

QString cellsText(const QList<BillCell>& cells) {
    QByteArray codes;
    for (const BillCell& c : cells)
        codes.append(char(c.code));
    return signtext::decode(signtext::CodePage::Windows1252, codes);
}

// Four bytes per cell in the order code, font, colour, kind; cellsToPaste reads them back in the
// same order.
QByteArray cellsData(const QList<BillCell>& cells) {
    QByteArray out;
    for (const BillCell& c : cells) {
        const char cell[4] = {char(c.code), char(c.font), char(c.color), char(c.kind)};
        out.append(cell, 4);
    }
    return out;
}

QList<BillCell> cellsToPaste(const QByteArray& data, const QString& text, int font, int color,
                             int kind, int* refused) {
    QList<BillCell> out;
    int bad = 0;
    // Refuses codes outside 32..128, as type() does, and replaces an attribute outside the
    // editor's ranges (font 0..6, colour 0..5, kind 0..2) with the given one, so pasted cell data
    // cannot put an unknown font into the line.
    const auto take = [&](int code, int f, int c, int k) {
        if (code < 32 || code > 128) {
            ++bad;
            return;
        }
        out.append(BillCell{std::uint8_t(code), std::uint8_t(f >= 0 && f <= 6 ? f : font),
                            std::uint8_t(c >= 0 && c <= 5 ? c : color),
                            std::uint8_t(k >= 0 && k <= 2 ? k : kind)});
    };
    if (!data.isEmpty()) {
        // Whole 4-byte groups only; a trailing 1 to 3 bytes are ignored and are not counted as
        // refused.
        for (qsizetype i = 0; i + 4 <= data.size(); i += 4)
            take(std::uint8_t(data[i]), std::uint8_t(data[i + 1]), std::uint8_t(data[i + 2]),
                 std::uint8_t(data[i + 3]));
    } else {
        for (const char32_t u : text.toUcs4()) {
            const QString c = QString::fromUcs4(&u, 1);
            // A character with no Windows-1252 code is passed as -1 and refused; one whose code is
            // above 128, such as é (233), is refused by the range check instead.
            const bool lost = !signtext::unmappable(signtext::CodePage::Windows1252, c).isEmpty();
            take(lost ? -1 : std::uint8_t(signtext::encode(signtext::CodePage::Windows1252, c)[0]),
                 font, color, kind);
        }
    }
    if (refused)
        *refused = bad;
    return out;
}

// Both sizes are in screen pixels: the default 288-wide sign gives 576.
BillLine::BillLine(int signWidth, int frameHeight)
    : m_pixelWidth(signWidth * kBillZoom), m_pixelHeight(frameHeight * kBillZoom) {}

int BillLine::widthOf(int k) const {
    int w = 0;
    for (int i = 0; i < std::min(k, m_count); ++i)
        w += widthOfCell(m_cells[std::size_t(i)]);
    return w;
}

// Counting stops at the first empty cell, so a character stored after an empty one is not part of
// the line.
void BillLine::recount() {
    m_count = 0;
    while (m_count < kBillCells && !m_cells[std::size_t(m_count)].empty())
        ++m_count;
}

BillEdit BillLine::type(int code, int font, int color, int kind) {
    BillEdit e;
    if (code < 32 || code > 128)
        return e;
    if (hasSelection())
        removeSelection();
    m_anchor = 0;
    // at is the caret's 0-based index. Below cell 300 the cells from the caret on shift right by
    // one and cell 300's character is lost; on cell 300 the new character replaces the one there.
    const int at = m_caret - 1;
    if (m_caret < kBillCells)
        std::move_backward(m_cells.begin() + at, m_cells.end() - 1, m_cells.end());
    m_cells[std::size_t(at)] =
        BillCell{std::uint8_t(code), std::uint8_t(font), std::uint8_t(color), std::uint8_t(kind)};
    recount();
    e.changed = true;
    e.redrawFrom = m_caret;
    // Steps the caret past the new character, unless the text up to and including the caret's cell
    // already fills the pixel width, where Right leaves it.
    key(Key::Right);
    return e;
}

BillEdit BillLine::key(Key k, bool extend) {
    BillEdit e;
    const bool move = k == Key::Left || k == Key::Right || k == Key::Home || k == Key::End;
    // The anchor is set only when a selection starts, so several Shift moves in a row keep the
    // first caret position as the fixed end.
    if (move && extend && m_anchor == 0)
        m_anchor = m_caret;
    else if (move && !extend)
        m_anchor = 0;
    if ((k == Key::Delete || k == Key::Backspace) && hasSelection())
        return removeSelection();
    if (k == Key::Delete || k == Key::Backspace)
        m_anchor = 0;
    switch (k) {
    case Key::Right:
        // Right stops without a beep once the cells up to the caret's fill the sign's width; it
        // beeps only on an empty cell, where the text ends.
        if (widthOf(m_caret) * kBillZoom >= m_pixelWidth)
            break;
        if (cell(m_caret).empty())
            e.beep = true;
        else if (m_caret < kBillCells) // the caret never passes the last cell
            ++m_caret;
        break;
    case Key::Left:
        if (m_caret == 1)
            e.beep = true;
        else
            --m_caret;
        break;
    case Key::Home:
        m_caret = 1;
        break;
    case Key::End:
        // End puts the caret on cell m_count, before the last character rather than after it; on
        // an empty line the caret stays.
        if (m_count > 0)
            m_caret = m_count;
        break;
    case Key::Backspace:
        // Backspace steps left and then falls into Delete for the cell now under the caret; on
        // cell 1 it does nothing.
        if (m_caret == 1)
            break;
        --m_caret;
        [[fallthrough]];
    case Key::Delete:
        if (cell(m_caret).empty())
            break;
        // The cells after the caret shift left by one and cell 300 becomes empty. Example: caret 2
        // on "ABC" leaves "AC" with the caret on cell 2.
        std::move(m_cells.begin() + m_caret, m_cells.end(), m_cells.begin() + m_caret - 1);
        m_cells.back() = BillCell{};
        recount();
        e.changed = true;
        e.redrawFrom = m_caret;
        break;
    case Key::Up:
    case Key::Down:
        break;
    }
    return e;
}

void BillLine::click(int x) {
    m_anchor = 0;
    int w = 0;
    // Sums widths until a cell's zoomed right edge passes x and puts the caret before that cell,
    // or on the first empty cell. Example: with cells 6 sign pixels wide (12 on screen), x = 15 is
    // past cell 1's edge at 12 but not cell 2's at 24, so the caret goes to cell 2.
    for (int k = 1; k <= kBillCells; ++k) {
        const BillCell& c = cell(k);
        if (c.empty()) {
            m_caret = k;
            return;
        }
        w += widthOfCell(c);
        if (w * kBillZoom > x) {
            m_caret = k;
            return;
        }
    }
    // Reached only when all 300 cells hold characters and x lies beyond them all.
    key(Key::End);
}

void BillLine::setCaret(int k) {
    m_caret = std::clamp(k, 1, kBillCells);
    m_anchor = 0;
}

QList<BillCell> BillLine::selectedCells() const {
    QList<BillCell> out;
    // Stops at m_count, so empty cells are never copied.
    for (int k = selectionStart(); k < selectionEnd() && k <= m_count; ++k)
        out.append(cell(k));
    return out;
}

void BillLine::selectAll() {
    m_caret = std::min(m_count + 1, kBillCells);
    m_anchor = m_count > 0 ? 1 : 0;
}

BillEdit BillLine::removeSelection() {
    BillEdit e;
    const int first = selectionStart();
    // end is clamped to one past the last character, so a selection reaching into empty cells
    // removes only characters. Example: [3, 6) on a 10-character line moves cells 6..300 down to 3
    // and empties the last 3 cells.
    const int end = std::min(selectionEnd(), m_count + 1);
    m_anchor = 0;
    m_caret = first;
    if (end <= first)
        return e;
    std::move(m_cells.begin() + (end - 1), m_cells.end(), m_cells.begin() + (first - 1));
    std::fill(m_cells.end() - (end - first), m_cells.end(), BillCell{});
    recount();
    e.changed = true;
    e.redrawFrom = first;
    return e;
}

BillEdit BillLine::insert(const QList<BillCell>& cells) {
    BillEdit e;
    if (hasSelection())
        e = removeSelection();
    m_anchor = 0;
    // Room counts empty cells, so a paste never pushes characters off the end of the line, which
    // typing on a full line does.
    const int room = kBillCells - m_count;
    const int n = std::min<int>(int(cells.size()), room);
    const int from = m_caret;
    for (int i = 0; i < n; ++i) {
        const BillCell& c = cells.at(i);
        // type() moves the caret past each cell it takes; a cell it refuses leaves changed as it
        // was, including a change already made by removing the selection.
        if (type(c.code, c.font, c.color, c.kind).changed)
            e.changed = true;
    }
    e.redrawFrom = from;
    // True only when room ran out before the last pasted cell.
    e.beep = n < cells.size();
    return e;
}

int BillLine::paintOffset(bool focused) const {
    if (focused || m_alignment == "L")
        return 0;
    if (m_count == 0)
        return -1;
    // Example: pixel width 576 and text 100 sign pixels wide (200 on screen) give 188 for "C" and
    // 376 for "R".
    const int w = widthOf(m_count) * kBillZoom;
    if (w >= m_pixelWidth)
        return 0;
    if (m_alignment == "C")
        return (m_pixelWidth - w) / 2;
    if (m_alignment == "R")
        return m_pixelWidth - w;
    return -1;
}

void BillLine::clear() {
    m_cells.fill(BillCell{});
    m_count = 0;
    m_caret = 1;
    m_anchor = 0;
}

void BillLine::load(const QByteArray& text, const QByteArray& font, const QByteArray& color,
                    const QByteArray& kind) {
    // Clearing first leaves every cell past the new text empty and resets the caret and selection.
    clear();
    const int n = int(std::min<qsizetype>(text.size(), kBillCells));
    for (int i = 0; i < n; ++i)
        m_cells[std::size_t(i)] =
            BillCell{std::uint8_t(text.at(i)), std::uint8_t(digit(font, i)),
                     std::uint8_t(digit(color, i)), std::uint8_t(digit(kind, i))};
    // A text byte equal to kEmptyCell reads as an empty cell, and recount() ends the line there.
    recount();
}

void BillLine::store(QByteArray& text, QByteArray& font, QByteArray& color,
                     QByteArray& kind) const {
    text.clear();
    font.clear();
    color.clear();
    kind.clear();
    // Only the characters are written; each attribute is kept as its last decimal digit, so values
    // 0..9 come back unchanged through load().
    for (int i = 0; i < m_count; ++i) {
        const BillCell& c = m_cells[std::size_t(i)];
        text.append(char(c.code));
        font.append(char('0' + c.font % 10));
        color.append(char('0' + c.color % 10));
        kind.append(char('0' + c.kind % 10));
    }
}

} // namespace linex
