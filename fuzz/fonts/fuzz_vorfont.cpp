// VOR font files from arbitrary bytes: short files, offsets past the end, zero or huge
// widths and heights. Every glyph is read both ways and a text object is rendered.
#include "common/fonts/textrender.h"
#include "common/fonts/vorfont.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const fonts::VorFont font(bytes);
    (void)font.height();
    int widest = 0;
    for (int c = 0; c < 256; ++c) {
        for (auto word : {fonts::VorWidthWord::LowByte, fonts::VorWidthWord::Whole}) {
            if (const auto g = font.glyph(std::uint8_t(c), word)) {
                widest = std::max(widest, g->width);
                (void)g->pixel(g->width - 1, g->height - 1);
            }
        }
    }
    (void)widest;

    // The text and margins come from the head of the file so that they vary with it.
    const fonts::VorMargins margins{size > 0 ? data[0] % 4 : 0, size > 1 ? data[1] % 4 : 0,
                                    size > 2 ? data[2] % 4 : 1, size > 3 ? data[3] % 4 : 0};
    const QByteArray text = bytes.left(12) + QByteArray("Ag\xFF");
    const auto picture =
        fonts::RenderVorText(&font, text, 0xFF000000, 0xFFFFFFFF, margins, size % 2 == 0);
    (void)picture;
    return 0;
}
