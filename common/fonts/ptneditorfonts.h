#pragma once
// The multi-line editor's seven PTN files ("CUR0507A.PTN" ...), kept open for the whole run
// and read one glyph at a time whenever a character is drawn.
#include "common/fonts/pixelsink.h"
#include "common/fonts/ptnfont.h"

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace fonts {

constexpr int kPtnEditorFontCount = 7;

// Shown when a glyph cannot be read whole; the cell then stays empty.
inline constexpr char kFontNotFound[] = "Font not found!";
// The editor shows kFontNotFound in a plain box for fonts 0 and 1, in a warning box for the
// others.
inline bool fontNotFoundIsWarning(int font) {
    return font >= 2;
}

// One glyph as the editor sees it: its font's editor cell, column 0 being bit 7 of the
// first byte (the twelfth column of the 12-column font falls outside its 11-column cell).
struct PtnEditorGlyph {
    int width = 0;
    int height = 0;
    std::vector<bool> lit; // row-major, width * height

    bool pixel(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && lit[std::size_t(y) * width + x];
    }
};

class PtnEditorFonts {
public:
    // Opens the seven files in folder (any spelling of their names). False when one is
    // missing; *missingFile then names it and no file stays open.
    bool open(const QString& folder, QString* missingFile = nullptr);
    bool isOpen() const { return m_files[0] != nullptr; }

    // Reads the glyph of code (32 and up) in font 0..6; nullopt when fewer than G bytes can
    // be read at its offset (kFontNotFound) or the font is not open.
    std::optional<PtnEditorGlyph> glyph(int font, std::uint8_t code) const;

private:
    std::array<std::unique_ptr<QFile>, kPtnEditorFontCount> m_files;
};

// Draws an editor glyph at (x, y) with every glyph pixel as a zoom x zoom block (2 zoom
// wide for a wide character): lit pixels in text, others in back. Bold draws it again zoom
// pixels further right, OR-combined with what is there.
void drawPtnEditorGlyph(PixelSink& sink, int x, int y, const PtnEditorGlyph& glyph, int zoom,
                        PtnStyle style, quint32 text, quint32 back);

} // namespace fonts
