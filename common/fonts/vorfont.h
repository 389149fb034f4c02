#pragma once
// VOR bitmap fonts (".FNT"): proportional glyphs stored column by column, drawn with the
// editors' "Space Reserved" margins around every glyph. The glyph reader here is the only
// one; the message editor, the graphics editor and the console all read through it.
#include "common/fonts/pixelsink.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace fonts {

// Byte positions in a VOR file.
constexpr int kVorHeightOffset = 34;
constexpr int kVorTableOffset = 65;
constexpr int kVorTableBytes = 512;

// Blank columns/rows around every glyph ("TFT L", "TFT T", "TFT R", "TFT B").
struct VorMargins {
    int left = 0;
    int top = 0;
    int right = 1;
    int bottom = 0;
};

// How much of a glyph's 16-bit width word counts: the message editor takes its low byte,
// the graphics editor the whole word.
enum class VorWidthWord { LowByte, Whole };

// One glyph as stored: width w, height h and w * ceil(h/8) bytes of bits.
struct VorGlyph {
    int width = 0;
    int height = 0;
    QByteArray bits;

    int bytesPerColumn() const { return (height + 7) / 8; }
    // Is pixel (column x, row r) lit? Bit 0 of a column's first byte is its top row.
    bool pixel(int x, int r) const;
    // Cell size with the margins added.
    QSize cellSize(const VorMargins& m) const {
        return {m.left + width + m.right, m.top + height + m.bottom};
    }
};

// A VOR font file held in memory. Every read is checked against the file's length, so a
// short or corrupt file yields missing glyphs, never a read past its end.
class VorFont {
public:
    VorFont() = default;
    explicit VorFont(QByteArray fileBytes) : m_data(std::move(fileBytes)) {}

    // Reads the whole file; nullopt when it cannot be opened or read.
    static std::optional<VorFont> load(const QString& path);

    // Glyph height in rows, or nullopt when the file is too short to hold it.
    std::optional<int> height() const;
    // The glyph of code; nullopt when its table entry, width or bits lie past the end.
    std::optional<VorGlyph> glyph(std::uint8_t code,
                                  VorWidthWord word = VorWidthWord::LowByte) const;

private:
    QByteArray m_data;
};

// MeasureVorGlyph: cell width and height of code in fontFile with the margins; nullopt when
// the file or the glyph cannot be read.
std::optional<QSize> MeasureVorGlyph(const QString& fontFile, std::uint8_t code,
                                     const VorMargins& margins,
                                     VorWidthWord word = VorWidthWord::LowByte);

// Draws glyph's cell with its top-left at (x, y): the whole cell in back, lit pixels in
// text. Pixels outside the sink are dropped.
void drawVorCell(PixelSink& sink, int x, int y, const VorGlyph& glyph, const VorMargins& margins,
                 quint32 text, quint32 back);

} // namespace fonts
