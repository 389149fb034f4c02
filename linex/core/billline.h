#pragma once
// The cells of one frame as the line editor holds them: up to 300 characters, each with its
// own font, colour and kind, a caret standing before one cell, and the frame's alignment.
// Widths are in sign pixels; the editor shows each sign pixel as zoom x zoom screen pixels.
#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>

namespace linex {

inline constexpr int kBillCells = 300;
inline constexpr int kBillZoom = 2;
inline constexpr std::uint8_t kEmptyCell = 255;

struct BillCell {
    std::uint8_t code = kEmptyCell;
    std::uint8_t font = 0;
    std::uint8_t color = 0;
    std::uint8_t kind = 0;
    bool empty() const { return code == kEmptyCell; }
};

// What the host and the screen need to know after an edit.
struct BillEdit {
    bool changed = false; // a cell changed: redraw from redrawFrom
    bool beep = false;
    int redrawFrom = 1; // first cell to redraw (1-based)
};

// The clipboard's forms of a line's cells: the characters as text (their Windows-1252 codes
// decoded) and, under kCellsMime, the cells with their fonts, colours and kinds, 4 bytes each.
inline constexpr char kCellsMime[] = "application/x-signsuite-linex-cells";
QString cellsText(const QList<BillCell>& cells);
QByteArray cellsData(const QList<BillCell>& cells);
// Cells to paste: from the cell data when there is any, else the text in the given font,
// colour and kind. A character the line does not take (outside codes 32 to 128, as typing
// refuses it) is left out and counted in *refused; an attribute the editor does not offer
// becomes the given one.
QList<BillCell> cellsToPaste(const QByteArray& data, const QString& text, int font, int color,
                             int kind, int* refused);

class BillLine {
public:
    enum class Key { Left, Right, Home, End, Delete, Backspace, Up, Down };

    explicit BillLine(int signWidth = 288, int frameHeight = 16);

    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    // 1-based cells.
    const BillCell& cell(int k) const { return m_cells[std::size_t(k - 1)]; }
    int caret() const { return m_caret; }
    // Characters: the cells before the first empty one.
    int count() const { return m_count; }
    // Width of cells 1..k in sign pixels (empty cells count as nothing).
    int widthOf(int k) const;
    // The caret's screen x: width of the cells before it, zoomed, plus 1.
    int caretX() const { return widthOf(m_caret - 1) * kBillZoom + 1; }

    const QByteArray& alignment() const { return m_alignment; }
    void setAlignment(const QByteArray& a) { m_alignment = a; }

    // Characters 32..128 go in at the caret with the given attributes (the last cell's
    // character falls off a full line); others are refused (changed false).
    // With a selection, its cells are replaced.
    BillEdit type(int code, int font, int color, int kind);
    // extend (Shift held) selects from where the caret stood to where it goes (Left, Right,
    // Home, End); a move without it drops the selection. Delete and Backspace remove a
    // selection whole.
    BillEdit key(Key k, bool extend = false);
    // The caret to the cell under screen x (the line is drawn from the left edge).
    void click(int x);
    // The caret to cell k; the selection is dropped.
    void setCaret(int k);

    // The selection: the cells between the caret and the anchor, [first, end) from 1; empty
    // (first == end) when nothing is selected.
    bool hasSelection() const { return m_anchor > 0 && m_anchor != m_caret; }
    int selectionStart() const { return hasSelection() ? std::min(m_anchor, m_caret) : m_caret; }
    int selectionEnd() const { return hasSelection() ? std::max(m_anchor, m_caret) : m_caret; }
    QList<BillCell> selectedCells() const;
    // Selects every character (the caret after the last one, or on cell 300).
    void selectAll();
    // Removes the selected cells; the caret goes to where they began.
    BillEdit removeSelection();
    // Puts cells in at the caret (over a selection), as many as the line has room for; the
    // rest is refused (beep). The caret follows them as typing moves it.
    BillEdit insert(const QList<BillCell>& cells);

    // Where the line is drawn: the left edge while edited or for "L", else centred or right
    // within the pixel width; -1 when nothing is drawn (no characters, unknown alignment).
    int paintOffset(bool focused) const;

    // Empties every cell and puts the caret on cell 1.
    void clear();
    // Cells from a frame's strings: character i with digit i of each attribute string;
    // characters beyond 300 are dropped; a missing or non-digit attribute counts 0.
    void load(const QByteArray& text, const QByteArray& font, const QByteArray& color,
              const QByteArray& kind);
    // The strings back: one byte per character and one digit of each attribute.
    void store(QByteArray& text, QByteArray& font, QByteArray& color, QByteArray& kind) const;

private:
    void recount();

    std::array<BillCell, kBillCells> m_cells{};
    int m_caret = 1;
    int m_anchor = 0; // 0: no selection
    int m_count = 0;
    int m_pixelWidth;
    int m_pixelHeight;
    QByteArray m_alignment = "L";
};

} // namespace linex
