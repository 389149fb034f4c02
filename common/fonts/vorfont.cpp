/*
 * Reads VOR bitmap fonts and draws their glyphs. VorFont::load keeps the file's bytes. glyph()
 * looks up a code's 16-bit little-endian offset in the table at kVorTableOffset, reads the width
 * word stored there and slices the column bits that follow. Every glyph takes the one font-wide
 * height at kVorHeightOffset. drawVorCell paints a glyph inside its margins, and reads that fall
 * out of range give nullopt or unlit pixels.
 */
#include "common/fonts/vorfont.h"

#include <QFile>

namespace fonts {

namespace {

int le16(const QByteArray& d, qsizetype at) {
    // The caller must ensure that both at and at + 1 lie inside d. Example: bytes 0x34 0x12 give
    // 0x1234.
    return static_cast<std::uint8_t>(d[at]) | (static_cast<std::uint8_t>(d[at + 1]) << 8);
}

} // namespace

bool VorGlyph::pixel(int x, int r) const {
    if (x < 0 || r < 0 || x >= width || r >= height)
        return false;
    // Columns are stored one after another, with row r in bit r % 8 of the column's byte r / 8.
    // With 2-byte columns, x 3 and r 10 is bit 2 of byte 7.
    const qsizetype at = qsizetype(x) * bytesPerColumn() + r / 8;
    if (at >= bits.size())
        return false;
    return (static_cast<std::uint8_t>(bits[at]) >> (r % 8)) & 1u;
}

std::optional<VorFont> VorFont::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Offsets and widths are 16-bit and a column takes at most 32 bytes, so nothing past
    // this point can ever be read; a huge file is not loaded whole.
    constexpr qint64 kReachable = 0xFFFF + 2 + qint64(0xFFFF) * 32;
    QByteArray bytes = file.read(kReachable);
    // A read error discards the whole file instead of keeping a partial font.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return VorFont(std::move(bytes));
}

std::optional<int> VorFont::height() const {
    if (m_data.size() <= kVorHeightOffset)
        return std::nullopt;
    return static_cast<std::uint8_t>(m_data[kVorHeightOffset]);
}

std::optional<VorGlyph> VorFont::glyph(std::uint8_t code, VorWidthWord word) const {
    const auto h = height();
    const qsizetype entry = kVorTableOffset + 2 * qsizetype(code);
    if (!h || entry + 2 > m_data.size())
        return std::nullopt;
    const qsizetype at = le16(m_data, entry);
    if (at + 2 > m_data.size())
        return std::nullopt;
    const int widthWord = le16(m_data, at);
    VorGlyph g;
    // LowByte keeps only the low byte, so a width word of 0x0105 gives a width of 5 rather than
    // 261.
    g.width = word == VorWidthWord::LowByte ? (widthWord & 0xFF) : widthWord;
    g.height = *h;
    // The bits are taken whole, however many there are; a glyph whose bits run past the end
    // of the file is unreadable.
    const qsizetype count = qsizetype(g.width) * g.bytesPerColumn();
    // Comparing against the bytes that remain avoids overflowing at + 2 + count.
    if (count > m_data.size() - (at + 2))
        return std::nullopt;
    g.bits = m_data.mid(at + 2, count);
    return g;
}

std::optional<QSize> MeasureVorGlyph(const QString& fontFile, std::uint8_t code,
                                     const VorMargins& margins, VorWidthWord word) {
    const auto font = VorFont::load(fontFile);
    if (!font)
        return std::nullopt;
    const auto g = font->glyph(code, word);
    if (!g)
        return std::nullopt;
    return g->cellSize(margins);
}

void drawVorCell(PixelSink& sink, int x, int y, const VorGlyph& glyph, const VorMargins& margins,
                 quint32 text, quint32 back) {
    const QSize cell = glyph.cellSize(margins);
    for (int r = 0; r < cell.height(); ++r) {
        for (int c = 0; c < cell.width(); ++c) {
            if (!sink.contains(x + c, y + r))
                continue;
            // Pixels in the margins map to negative or past-the-glyph coordinates, which pixel()
            // reports as unlit, so they are painted back.
            const bool lit = glyph.pixel(c - margins.left, r - margins.top);
            sink.setPixel(x + c, y + r, lit ? text : back);
        }
    }
}

} // namespace fonts
