#pragma once
// PTN pattern fonts: the sign's own fixed-size bitmap fonts. The player and the score editor
// load nine fixed glyph blocks once (LoadPtnFonts) and draw strings from them
// (DrawPtnString); the multi-line editor reads single glyphs from its own seven files.
// Glyph bytes are read here and nowhere else.
#include "common/fonts/pixelsink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace fonts {

constexpr int kPtnFontCount = 9;  // font indexes 0..8 draw; 9..12 are accepted and blank
constexpr int kPtnFirstCode = 32; // the first glyph of every PTN file is the space
constexpr int kPtnLastCode = 180; // codes outside 32..180 are drawn as a space
constexpr int kPtnBlockBytes = 40544;

// Layout of one PTN font and how the player and the multi-line editor use it.
struct PtnFontInfo {
    const char* fileName;       // file of the player and the score editor, "CUR0507.PTN"
    const char* editorFileName; // file of the multi-line editor, nullptr for fonts 7 and 8
    const char* editorName;     // name in the multi-line editor's font list
    int glyphBytes;             // G: bytes per glyph
    int rows;                   // glyph rows from the top
    int bytesPerRow;            // 1 or 2
    int firstBit;               // player's leftmost column: bit of the row read as 16 bits,
                                // first byte high (15 = 0x80 of the first byte)
    int columns;                // lit columns the player draws
    int advance;                // player's cell width
    int cellHeight;             // player's cell height
    int blockGlyphs;            // glyphs in the player's block (148 or 225)
    int blockOffset;            // where the block lies among the nine
    int editorCellWidth;        // multi-line editor's cell, 0 when it has no such font
    int editorCellHeight;

    // O: bytes before the first glyph, which nothing reads.
    constexpr int headerBytes() const { return glyphBytes + 6; }
    constexpr int blockBytes() const { return glyphBytes * blockGlyphs; }
    // File offset of the glyph of code (>= 32).
    constexpr qint64 glyphOffset(int code) const {
        return headerBytes() + qint64(code - kPtnFirstCode) * glyphBytes;
    }
};

// The table of the nine fonts; font must be 0..8.
const PtnFontInfo& ptnFontInfo(int font);

// Player's reading: is column (0 = leftmost of its `columns`) of row lit in this glyph?
bool ptnPixel(const PtnFontInfo& info, const std::uint8_t* glyph, int column, int row);
// Multi-line editor's reading: column 0 is bit 7 of the first byte in every font, columns
// 8.. continue in the second byte of two-byte rows.
bool ptnEditorPixel(const PtnFontInfo& info, const std::uint8_t* glyph, int column, int row);

enum class PtnStyle : std::uint8_t { Normal = 0, Bold = 1, Wide = 2 };

// How a program reacts to a missing font file while loading.
enum class PtnLoadMode {
    Player,     // stop at the first missing file: "<FILE> file not found"
    ScoreEditor // report every missing file ("<FILE> not fount !!!") and go on
};

struct PtnLoadResult {
    bool ok = true;       // every font loaded
    QStringList missing;  // file names that could not be loaded whole
    QStringList messages; // texts for the operator, in the program's own words
};

// The nine glyph blocks (40544 bytes), one after another. Fonts not loaded are all zero and
// draw blank cells.
class PtnFontSet {
public:
    PtnFontSet();

    // Bytes of the glyph of code in font, or nullptr when the glyph lies past the font's
    // block (code 180 in the 148-glyph fonts) or font is not 0..8.
    const std::uint8_t* glyph(int font, int code) const;
    bool isLoaded(int font) const { return font >= 0 && font < kPtnFontCount && m_loaded[font]; }

    // Fills font's block from the start of a file's glyphs (the bytes after the header).
    // False when data is shorter than the block; the block is then left all zero.
    bool setBlock(int font, QByteArrayView fileBytes);

private:
    QByteArray m_blocks;
    std::array<bool, kPtnFontCount> m_loaded{};
};

// LoadPtnFonts: reads the nine blocks from folder. A file that is missing or too short for
// its block counts as missing.
PtnLoadResult LoadPtnFonts(PtnFontSet& set, const QString& folder, PtnLoadMode mode);

// Pen state of the page player: font index, style and the two colour values (pixel values
// of the target sink; RGB332 bytes for the player's text layer).
struct PtnPen {
    int font = 0;
    PtnStyle style = PtnStyle::Normal;
    quint32 text = 0xE0;
    quint32 back = 0x00;
};

// The score editor's preview colours by colour index: red, green, cyan, yellow, white; any
// other index shows red, the colour a sign starts its text in.
QRgb scorePreviewColour(int colourIndex);

// Horizontal advance of one character: advance, +1 bold, doubled wide; 0 for fonts 9..12.
int ptnAdvance(int font, PtnStyle style);

// True for the font indexes a string may carry (0..12).
inline bool ptnFontAccepted(int font) {
    return font >= 0 && font <= 12;
}

// DrawPtnChar: draws one character cell at (x, y). A cell whose position lies left of or
// above 0, or right of signWidth / below signHeight, is not drawn; pixels outside the sink
// are dropped. Returns the x after the character.
int DrawPtnChar(PixelSink& layer, int signWidth, int signHeight, int x, int y,
                const PtnFontSet& set, const PtnPen& pen, std::uint8_t code);

// DrawPtnString: draws text (single-byte OEM codes) from (x, y) and returns the new x;
// nullopt (nothing drawn) when pen.font is outside 0..12. Fonts 9..12 draw nothing.
std::optional<int> DrawPtnString(PixelSink& layer, int signWidth, int signHeight, int x, int y,
                                 const PtnFontSet& set, const PtnPen& pen, QByteArrayView text);

} // namespace fonts
