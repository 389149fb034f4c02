/*
 * Keeps the layout table of the nine PTN fonts and turns it into glyph reads and drawing.
 * LoadPtnFonts skips each font file's header and reads its glyph block into one shared PtnFontSet
 * buffer at the font's blockOffset. PtnFontSet::glyph then hands out pointers into that buffer.
 * ptnPixel decodes a glyph row through rowBits, DrawPtnChar builds a cell from it and writes the
 * cell to a PixelSink in one of three styles, and DrawPtnString chains characters through each
 * call's returned x. A font whose block did not load stays all zero and draws as background.
 */
#include "common/fonts/ptnfont.h"

#include "common/platform/paths.h"

#include <QFile>

#include <vector>

namespace fonts {

namespace {

// clang-format off
constexpr std::array<PtnFontInfo, kPtnFontCount> kFonts{{
    // file            editor file        editor name    G  rows bpr bit cols adv h  glyphs  offset  ew eh
    {"CUR0507.PTN",  "CUR0507A.PTN",  "Cur   6x8",   8,  8, 1, 14,  5,  6,  8, 148,     0,  6,  8},
    {"CUR0707.PTN",  "CUR0707A.PTN",  "Cur   8x8",   8,  8, 1, 14,  7,  8,  8, 148,  1184,  8,  8},
    {"XMI0816.PTN",  "XMI0816A.PTN",  "Xmi   8x16", 16, 16, 1, 15,  8,  8, 16, 148,  2368,  8, 16},
    {"XMB0816.PTN",  "XMB0816A.PTN",  "Xmb   8x16", 16, 16, 1, 15,  8,  8, 16, 148,  4736,  8, 16},
    {"PCB0816.PTN",  "PCB0816A.PTN",  "Pcb   8x16", 16, 16, 1, 15,  8,  8, 16, 148,  7104,  8, 16},
    {"VOR1016.PTN",  "VOR1016A.PTN",  "Vor  11x16", 32, 16, 2, 14, 10, 11, 16, 148,  9472, 11, 16},
    {"CURI1216.PTN", "CURI1216A.PTN", "Curi 11x16", 32, 16, 2, 15, 12, 12, 16, 148, 14208, 11, 16},
    {"PCI1624.PTN",  nullptr,         nullptr,      48, 24, 2, 15, 16, 16, 24, 225, 18944,  0,  0},
    {"PCB1624.PTN",  nullptr,         nullptr,      48, 24, 2, 15, 16, 16, 24, 225, 29744,  0,  0},
}};
// clang-format on

static_assert(kFonts[8].blockOffset + kFonts[8].blockBytes() == kPtnBlockBytes);

// A row as 16 bits with its first byte high; one-byte rows leave the low byte clear.
unsigned rowBits(const PtnFontInfo& info, const std::uint8_t* glyph, int row) {
    const std::uint8_t* p = glyph + row * info.bytesPerRow;
    // Putting the first byte high lets firstBit count from bit 15 in both layouts. For example,
    // firstBit 14 reads 0x40 of the first byte whether a row has one byte or two.
    return info.bytesPerRow == 1 ? unsigned(p[0]) << 8 : (unsigned(p[0]) << 8) | p[1];
}

} // namespace

const PtnFontInfo& ptnFontInfo(int font) {
    // at() throws std::out_of_range for an index outside 0..8 instead of reading past the table.
    return kFonts.at(static_cast<std::size_t>(font));
}

bool ptnPixel(const PtnFontInfo& info, const std::uint8_t* glyph, int column, int row) {
    // Columns past the font's lit width and rows below its glyph height read as unlit, so callers
    // may scan a wider cell.
    if (column < 0 || column >= info.columns || row < 0 || row >= info.rows)
        return false;
    // Column c is bit firstBit - c. For CUR0507 (firstBit 14, 5 columns), column 0 is 0x40 of the
    // byte and column 4 is 0x04, so the byte's top bit is never drawn.
    return (rowBits(info, glyph, row) >> (info.firstBit - column)) & 1u;
}

bool ptnEditorPixel(const PtnFontInfo& info, const std::uint8_t* glyph, int column, int row) {
    // The bound is the stored row width (8 or 16 columns), not the player's columns.
    if (column < 0 || column >= info.bytesPerRow * 8 || row < 0 || row >= info.rows)
        return false;
    // Bit 15 is 0x80 of the first byte, so column 9 of a two-byte row reads 0x40 of the second
    // byte.
    return (rowBits(info, glyph, row) >> (15 - column)) & 1u;
}

// All nine blocks start zeroed, so an unloaded font's glyphs exist but have no lit pixels.
PtnFontSet::PtnFontSet() : m_blocks(kPtnBlockBytes, '\0') {}

const std::uint8_t* PtnFontSet::glyph(int font, int code) const {
    if (font < 0 || font >= kPtnFontCount)
        return nullptr;
    const PtnFontInfo& info = kFonts[font];
    // The index counts from the space at code 32, so code 65 is glyph 33 of the block.
    const int index = code - kPtnFirstCode;
    if (index < 0 || index >= info.blockGlyphs)
        return nullptr;
    // For XMI0816, code 65 lies at 2368 + 33 * 16 = 2896 bytes into the shared buffer.
    return reinterpret_cast<const std::uint8_t*>(m_blocks.constData()) + info.blockOffset +
           index * info.glyphBytes;
}

bool PtnFontSet::setBlock(int font, QByteArrayView fileBytes) {
    const PtnFontInfo& info = ptnFontInfo(font);
    char* block = m_blocks.data() + info.blockOffset;
    // Only the first blockBytes bytes are copied, and extra bytes are ignored. Data that is too
    // short clears the block, so glyphs from an earlier load do not survive a failed one.
    if (fileBytes.size() < info.blockBytes()) {
        std::fill(block, block + info.blockBytes(), '\0');
        m_loaded[font] = false;
        return false;
    }
    std::copy_n(fileBytes.data(), info.blockBytes(), block);
    m_loaded[font] = true;
    return true;
}

PtnLoadResult LoadPtnFonts(PtnFontSet& set, const QString& folder, PtnLoadMode mode) {
    PtnLoadResult result;
    // Fonts load in table order. In Player mode the loop breaks at the first failure, so the
    // blocks of later fonts keep whatever they held before.
    for (int font = 0; font < kPtnFontCount; ++font) {
        const PtnFontInfo& info = kFonts[font];
        const QString name = QString::fromLatin1(info.fileName);
        // The files come from a case-blind file system; any spelling of the name will do.
        QFile file(platform::resolvePath(name, folder));
        bool loaded = false;
        // Seeking past headerBytes (one glyph plus six bytes) puts the read at code 32's glyph. A
        // file that will not open or seek gets setBlock with no bytes, which clears its block; a
        // short read fails inside setBlock the same way.
        if (file.open(QIODevice::ReadOnly) && file.seek(info.headerBytes()))
            loaded = set.setBlock(font, file.read(info.blockBytes()));
        else
            set.setBlock(font, {});
        if (loaded)
            continue;
        // ok turns false on the first failure and never returns to true.
        result.ok = false;
        result.missing << name;
        if (mode == PtnLoadMode::Player) {
            result.messages << name + QStringLiteral(" file not found");
            break;
        }
        result.messages << name + QStringLiteral(" not fount !!!");
    }
    return result;
}

QRgb scorePreviewColour(int colourIndex) {
    static constexpr QRgb kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF00FFFF, 0xFFFFFF00, 0xFFFFFFFF};
    if (colourIndex < 0 || colourIndex >= int(std::size(kColours)))
        return kColours[0];
    return kColours[colourIndex];
}

int ptnAdvance(int font, PtnStyle style) {
    if (font < 0 || font >= kPtnFontCount)
        return 0;
    const int advance = kFonts[font].advance;
    switch (style) {
    case PtnStyle::Bold:
        return advance + 1;
    case PtnStyle::Wide:
        return advance * 2;
    case PtnStyle::Normal:
        break;
    }
    return advance;
}

int DrawPtnChar(PixelSink& layer, int signWidth, int signHeight, int x, int y,
                const PtnFontSet& set, const PtnPen& pen, std::uint8_t code) {
    if (pen.font < 0 || pen.font >= kPtnFontCount)
        return x;
    // The advance is taken before the position test, so a character off the sign still moves x
    // along.
    const int next = x + ptnAdvance(pen.font, pen.style);
    // x may equal signWidth and y may equal signHeight; pixels beyond the sink are then dropped by
    // put.
    if (x < 0 || y < 0 || x > signWidth || y > signHeight)
        return next;

    const PtnFontInfo& info = kFonts[pen.font];
    const int c = (code < kPtnFirstCode || code > kPtnLastCode) ? kPtnFirstCode : code;
    // The glyph can still be null (code 180 in a 148-glyph font), which leaves a background-only
    // cell.
    const std::uint8_t* glyph = set.glyph(pen.font, c);

    // The cell: advance x height, background with lit glyph pixels in the text colour.
    const int w = info.advance;
    const int h = info.cellHeight;
    // The cell is advance wide, which can exceed columns (CUR0507: 5 columns, advance 6), so the
    // extra column stays background.
    std::vector<quint32> cell(std::size_t(w) * h, pen.back);
    if (glyph) {
        for (int row = 0; row < info.rows && row < h; ++row)
            for (int col = 0; col < info.columns && col < w; ++col)
                if (ptnPixel(info, glyph, col, row))
                    cell[std::size_t(row) * w + col] = pen.text;
    }

    // With combine, the value is OR-ed with the pixel the layer already holds; otherwise it
    // replaces it.
    auto put = [&](int px, int py, quint32 value, bool combine) {
        if (!layer.contains(px, py))
            return;
        layer.setPixel(px, py, combine ? (layer.pixel(px, py) | value) : value);
    };
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const quint32 v = cell[std::size_t(row) * w + col];
            switch (pen.style) {
            case PtnStyle::Normal:
                put(x + col, y + row, v, false);
                break;
            case PtnStyle::Wide:
                // Each column becomes two adjacent pixels, so a 6-wide cell covers 12, matching
                // ptnAdvance's doubled advance.
                put(x + 2 * col, y + row, v, false);
                put(x + 2 * col + 1, y + row, v, false);
                break;
            case PtnStyle::Bold:
                // The first pass writes the whole cell, background included, one pixel to the
                // right; nothing is written at column x yet.
                put(x + col + 1, y + row, v, false);
                break;
            }
        }
    }
    // Bold: the cell shifted right by one, then OR-ed onto itself at x.
    if (pen.style == PtnStyle::Bold) {
        // Pixel x + c ends as cell column c - 1 OR column c, and pixel x as the layer's old value
        // OR column 0. Lit runs widen by one pixel across advance + 1 pixels.
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                put(x + col, y + row, cell[std::size_t(row) * w + col], true);
    }
    return next;
}

std::optional<int> DrawPtnString(PixelSink& layer, int signWidth, int signHeight, int x, int y,
                                 const PtnFontSet& set, const PtnPen& pen, QByteArrayView text) {
    if (!ptnFontAccepted(pen.font))
        return std::nullopt;
    // Fonts 9..12 pass the check above but return x unmoved instead of nullopt.
    if (pen.font >= kPtnFontCount)
        return x;
    for (char ch : text)
        x = DrawPtnChar(layer, signWidth, signHeight, x, y, set, pen,
                        static_cast<std::uint8_t>(ch));
    // x accumulates every character's advance, including characters that fall outside the sign.
    return x;
}

} // namespace fonts
