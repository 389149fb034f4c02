/*
 * Reads glyphs of the editor's seven PTN fonts from files PtnEditorFonts holds open, and draws a
 * glyph scaled onto a PixelSink. open must succeed before glyph returns anything; glyph unpacks
 * one editor cell into a PtnEditorGlyph, which drawPtnEditorGlyph paints as blocks, with an extra
 * OR-combined pass for bold.
 */
#include "common/fonts/ptneditorfonts.h"

#include "common/platform/paths.h"

namespace fonts {

bool PtnEditorFonts::open(const QString& folder, QString* missingFile) {
    // Files are opened into this local array and moved into m_files only once all seven open, so a
    // partial set is never kept.
    std::array<std::unique_ptr<QFile>, kPtnEditorFontCount> files;
    for (int font = 0; font < kPtnEditorFontCount; ++font) {
        const QString name = QString::fromLatin1(ptnFontInfo(font).editorFileName);
        auto file = std::make_unique<QFile>(platform::resolvePath(name, folder));
        if (!file->open(QIODevice::ReadOnly)) {
            if (missingFile)
                *missingFile = name;
            // Also closes files from an earlier successful open, so isOpen turns false after any
            // failure.
            m_files = {};
            return false;
        }
        files[font] = std::move(file);
    }
    m_files = std::move(files);
    return true;
}

std::optional<PtnEditorGlyph> PtnEditorFonts::glyph(int font, std::uint8_t code) const {
    if (font < 0 || font >= kPtnEditorFontCount || !m_files[font] || code < kPtnFirstCode)
        return std::nullopt;
    const PtnFontInfo& info = ptnFontInfo(font);
    QFile& file = *m_files[font];
    // A seek or read past the file's end gives fewer than glyphBytes bytes, which the size check
    // turns into nullopt.
    if (!file.seek(info.glyphOffset(code)))
        return std::nullopt;
    const QByteArray bytes = file.read(info.glyphBytes);
    if (bytes.size() < info.glyphBytes)
        return std::nullopt;
    const auto* g = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    PtnEditorGlyph glyph;
    glyph.width = info.editorCellWidth;
    glyph.height = info.editorCellHeight;
    glyph.lit.assign(std::size_t(glyph.width) * glyph.height, false);
    for (int row = 0; row < glyph.height; ++row)
        for (int col = 0; col < glyph.width; ++col)
            glyph.lit[std::size_t(row) * glyph.width + col] = ptnEditorPixel(info, g, col, row);
    return glyph;
}

void drawPtnEditorGlyph(PixelSink& sink, int x, int y, const PtnEditorGlyph& glyph, int zoom,
                        PtnStyle style, quint32 text, quint32 back) {
    // Each glyph pixel becomes a zoom-high block, zoom wide or 2 * zoom for Wide: at zoom 2 a wide
    // pixel covers 4 x 2.
    const int columnWidth = style == PtnStyle::Wide ? 2 * zoom : zoom;
    auto paint = [&](int originX, bool combine) {
        for (int row = 0; row < glyph.height; ++row) {
            for (int col = 0; col < glyph.width; ++col) {
                const quint32 v = glyph.pixel(col, row) ? text : back;
                for (int dy = 0; dy < zoom; ++dy) {
                    for (int dx = 0; dx < columnWidth; ++dx) {
                        const int px = originX + col * columnWidth + dx;
                        const int py = y + row * zoom + dy;
                        if (sink.contains(px, py))
                            sink.setPixel(px, py, combine ? (sink.pixel(px, py) | v) : v);
                    }
                }
            }
        }
    };
    paint(x, false);
    // The second pass is shifted zoom pixels right and ORs both text and back values into what the
    // first pass left.
    if (style == PtnStyle::Bold)
        paint(x + zoom, true);
}

} // namespace fonts
