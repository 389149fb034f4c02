// PTN glyph blocks from arbitrary bytes, drawn in every style at positions taken from the
// input, including far outside the text layer.
#include "common/fonts/ptnfont.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Inputs shorter than six bytes are skipped, since bytes 0 to 5 are all read as settings before
// the body starts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    // For example, byte 27 gives 27 % 14 = 13, minus one is 12; byte 0 and byte 14 both give -1.
    const int font = data[0] % 14 - 1; // -1..12: invalid, drawing and blank indexes
    const auto style = static_cast<fonts::PtnStyle>(data[1] % 3);
    // The signed byte times five spans -640..635 for x, and times three spans -384..381 for y, so
    // the text can start far off either side of the 512 by 256 layer.
    const int x = static_cast<std::int8_t>(data[2]) * 5;
    const int y = static_cast<std::int8_t>(data[3]) * 3;
    // The sign can be 0..510 pixels wide and 0..255 high, so zero sizes reach the drawing too.
    const int signWidth = data[4] * 2;
    const int signHeight = data[5];
    const QByteArrayView body(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6));

    fonts::PtnFontSet set;
    // Every font slot gets the same body, so whichever index byte 0 picks draws from fuzzed
    // glyphs.
    for (int f = 0; f < fonts::kPtnFontCount; ++f)
        set.setBlock(f, body);

    std::vector<std::uint8_t> layer(512 * 256, 0);
    fonts::BytePlaneSink sink(layer.data(), 512, 256, 512);
    QByteArray text;
    // All 256 character codes, including zero, are drawn in one string.
    for (int c = 0; c < 256; ++c)
        text.append(char(c));
    fonts::DrawPtnString(sink, signWidth, signHeight, x, y, set, {font, style, 0xE0, 0x03}, text);

    // Only indexes inside the set look up font info.
    if (font >= 0 && font < fonts::kPtnFontCount) {
        const fonts::PtnFontInfo& info = fonts::ptnFontInfo(font);
        // The glyph is read straight from the body, so the body must hold at least one whole
        // glyph.
        if (body.size() >= info.glyphBytes) {
            const auto* g = reinterpret_cast<const std::uint8_t*>(body.data());
            unsigned lit = 0;
            // Rows start at -1 and end one past info.rows, and columns start at -1, so both pixel
            // readers are also asked about coordinates just outside the glyph.
            for (int row = -1; row <= info.rows; ++row)
                for (int col = -1; col <= 16; ++col)
                    lit += fonts::ptnEditorPixel(info, g, col, row) +
                           fonts::ptnPixel(info, g, col, row);
            (void)lit;
        }
    }
    return 0;
}
