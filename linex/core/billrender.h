#pragma once
// Draws a line editor's cells in the editor fonts, 2 x 2 screen pixels per sign pixel, light
// on black. Each glyph is built once per font, character, colour and kind and then copied,
// so a page of long lines draws quickly. A glyph that cannot be read is reported once per
// font for the whole run; its cell stays black.
#include "linex/core/billline.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace fonts {
class PtnEditorFonts;
}

namespace linex {

// Screen colour of a colour index: red, green, blue, yellow, white, black; others yellow.
QRgb billColour(int index);

class BillRenderer {
public:
    explicit BillRenderer(const fonts::PtnEditorFonts& fonts) : m_fonts(fonts) {}

    // Called the first time a glyph of a font cannot be read (code is that glyph's).
    void setFontNotFoundHandler(std::function<void(int font, int code)> h) {
        m_onMissing = std::move(h);
    }

    // Fills target black from the screen x of cell first (at offset) to the right edge and
    // draws cells first..300 shifted right by offset screen pixels.
    void drawRow(QImage& target, const BillLine& line, int first, int offset);
    // The whole line as the editor shows it (nothing but black when offset is -1).
    void paint(QImage& target, const BillLine& line, bool focused);

private:
    const QImage* glyph(const BillCell& cell);

    const fonts::PtnEditorFonts& m_fonts;
    std::function<void(int, int)> m_onMissing;
    std::unordered_map<std::uint32_t, QImage> m_cache;
    std::unordered_set<std::uint32_t> m_missing;
};

} // namespace linex
