/*
 * Turns a BillLine into screen pixels. glyph() builds a zoomed image for each font, character,
 * colour and kind once and caches it; drawRow() copies those images along the target from a given
 * cell; paint() places the whole line at paintOffset(). Glyph images carry their own black
 * background and are copied opaquely, so a redraw from one cell on needs only drawRow's own fill
 * to erase what was there.
 */
#include "linex/core/billrender.h"

#include "common/fonts/pixelsink.h"
#include "common/fonts/ptneditorfonts.h"
#include "common/signtext/pagedata.h"

#include <QPainter>

#include <cstring>

namespace linex {

// Index 3 falls to the default and is yellow, like any index not listed.
QRgb billColour(int index) {
    switch (index) {
    case 0:
        return qRgb(255, 0, 0);
    case 1:
        return qRgb(0, 255, 0);
    case 2:
        return qRgb(0, 0, 255);
    case 4:
        return qRgb(255, 255, 255);
    case 5:
        return qRgb(0, 0, 0);
    default:
        return qRgb(255, 255, 0);
    }
}

const QImage* BillRenderer::glyph(const BillCell& c) {
    // An empty cell is drawn as a blank.
    const std::uint8_t code = c.empty() ? 32 : c.code;
    // Each of the four values takes one byte of the key.
    const std::uint32_t key = (std::uint32_t(c.font) << 24) | (std::uint32_t(code) << 16) |
                              (std::uint32_t(c.color) << 8) | c.kind;
    if (auto it = m_cache.find(key); it != m_cache.end())
        return it->second.isNull() ? nullptr : &it->second;
    const auto g = m_fonts.glyph(c.font, code);
    if (!g) {
        m_cache.emplace(key, QImage());
        // A short font file fails for many characters: said once for the font.
        if (m_missing.insert(c.font).second && m_onMissing)
            m_onMissing(c.font, code);
        return nullptr;
    }
    const int w = signtext::editorCharWidth(c.font, c.kind) * kBillZoom;
    // The width comes from the editor's character width for the kind, not from the bitmap, so bold
    // and wide cells get their wider space; the minimum of 1 keeps the image valid.
    QImage img(std::max(w, 1), g->height * kBillZoom, QImage::Format_RGB32);
    img.fill(Qt::black);
    fonts::ImageSink sink(img);
    const auto style = c.kind == 1   ? fonts::PtnStyle::Bold
                       : c.kind == 2 ? fonts::PtnStyle::Wide
                                     : fonts::PtnStyle::Normal;
    fonts::drawPtnEditorGlyph(sink, 0, 0, *g, kBillZoom, style, billColour(c.color), qRgb(0, 0, 0));
    // The returned pointer stays valid as the cache grows, since unordered_map does not move its
    // elements on rehash.
    return &m_cache.emplace(key, std::move(img)).first->second;
}

void BillRenderer::drawRow(QImage& target, const BillLine& line, int first, int offset) {
    // x starts at cell first, so a redraw from the edited cell leaves the cells before it
    // untouched.
    int x = offset + line.widthOf(first - 1) * kBillZoom;
    const int tw = target.width();
    const int th = target.height();
    for (int row = 0; row < th; ++row) {
        auto* p = reinterpret_cast<QRgb*>(target.scanLine(row));
        for (int col = std::max(x, 0); col < tw; ++col)
            p[col] = qRgb(0, 0, 0);
    }
    for (int k = first; k <= line.count() && x < tw; ++k) {
        const BillCell& c = line.cell(k);
        const int w = signtext::editorCharWidth(c.font, c.kind) * kBillZoom;
        if (const QImage* g = glyph(c)) {
            // Opaque copy, clipped to the target.
            const int x0 = std::max(x, 0);
            const int x1 = std::min(x + g->width(), tw);
            const int rows = std::min(g->height(), th);
            if (x1 > x0)
                for (int row = 0; row < rows; ++row)
                    std::memcpy(reinterpret_cast<QRgb*>(target.scanLine(row)) + x0,
                                reinterpret_cast<const QRgb*>(g->constScanLine(row)) + (x0 - x),
                                std::size_t(x1 - x0) * sizeof(QRgb));
        }
        // x advances by the cell's width even when its glyph is missing, so later cells keep their
        // places and the missing one stays black from the fill above.
        x += w;
    }
}

void BillRenderer::paint(QImage& target, const BillLine& line, bool focused) {
    const int offset = line.paintOffset(focused);
    if (offset < 0) {
        target.fill(Qt::black);
        return;
    }
    drawRow(target, line, 1, offset);
    // Left of the text stays black too.
    for (int row = 0; row < target.height(); ++row) {
        auto* p = reinterpret_cast<QRgb*>(target.scanLine(row));
        for (int col = 0; col < std::min(offset, target.width()); ++col)
            p[col] = qRgb(0, 0, 0);
    }
}

} // namespace linex
