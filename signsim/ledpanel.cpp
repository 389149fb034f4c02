/*
 * Turns a sign's pixel image into an enlarged picture of round LEDs. The constructor computes,
 * once, how much of each pixel of one LED cell the disc covers. tile() scales a colour by that
 * coverage and keeps the result per colour. update() compares each pixel with the screen last
 * drawn and copies the tile of every changed pixel into the picture, returning the changed region.
 */
#include "signsim/ledpanel.h"

#include <algorithm>
#include <cmath>

namespace signsim {

// Coverage starts at 256 (full), so scales 1 and 2 draw solid squares. From 3 up, each cell pixel
// is sampled at 16 points and gets 16 for each point inside the disc. For s = 6, r = c = 2.5:
// corner pixel (0,0) gets 0, centre pixel (2,2) gets 256.
LedPanel::LedPanel(int scale) : m_scale(std::clamp(scale, 1, 32)) {
    const int s = m_scale;
    m_mask.assign(std::size_t(s) * s, 256);
    if (s >= 3) {
        // A disc one pixel smaller than the cell, edges softened by 4 x 4 sampling.
        const double r = (s - 1) / 2.0, c = (s - 1) / 2.0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const double dx = x - 0.375 + sx * 0.25 - c;
                        const double dy = y - 0.375 + sy * 0.25 - c;
                        inside += dx * dx + dy * dy <= r * r ? 1 : 0;
                    }
                m_mask[std::size_t(y) * s + x] = inside * 16;
            }
    }
}

const std::vector<QRgb>& LedPanel::tile(QRgb colour) {
    // Neighbouring LEDs mostly share their colour: the last tile first.
    if (m_lastTile && m_lastColour == colour)
        return *m_lastTile;
    auto it = m_tiles.find(colour);
    if (it != m_tiles.end()) {
        m_lastColour = colour;
        m_lastTile = &it->second;
        return it->second;
    }
    // m_lastTile is reset with the map, so it never points into a cleared map.
    if (m_tiles.size() > 4096) { // dimmed pictures may bring many colours; start over then
        m_tiles.clear();
        m_lastTile = nullptr;
    }
    const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    std::vector<QRgb> t(m_mask.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const int m = m_mask[i];
        // Each channel is scaled by coverage/256. Coverage 256 keeps the channel; 128 halves it
        // (200 * 128 >> 8 = 100). qRgb makes the result opaque.
        t[i] = qRgb(r * m >> 8, g * m >> 8, b * m >> 8);
    }
    m_lastColour = colour;
    m_lastTile = &m_tiles.emplace(colour, std::move(t)).first->second;
    return *m_lastTile;
}

void LedPanel::drawLed(int x, int y, QRgb colour) {
    // Black becomes kOff so an off LED stays visible. The gap where coverage is 0 still stays
    // black.
    if (colour == qRgb(0, 0, 0))
        colour = kOff;
    const int s = m_scale;
    const QRgb* from = tile(colour).data();
    for (int row = 0; row < s; ++row, from += s) {
        // LED (x, y) fills picture rows y*s to y*s+s-1 from column x*s. m_picture must already be
        // sized by update().
        QRgb* line = reinterpret_cast<QRgb*>(m_picture.scanLine(y * s + row)) + x * s;
        std::copy(from, from + s, line);
    }
}

QRect LedPanel::update(const QImage& screenIn) {
    // Converted when needed, so each scan line can be read as QRgb.
    const QImage screen = screenIn.format() == QImage::Format_RGB32
                              ? screenIn
                              : screenIn.convertToFormat(QImage::Format_RGB32);
    const int w = screen.width(), h = screen.height(), s = m_scale;
    // A new size, including the first call when m_screen is null, rebuilds both images and redraws
    // every pixel, whatever m_screen held.
    const bool fresh = m_screen.size() != screen.size();
    if (fresh) {
        m_picture = QImage(w * s, h * s, QImage::Format_RGB32);
        m_picture.fill(Qt::black);
        m_screen = QImage(w, h, QImage::Format_RGB32);
    }
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const QRgb* now = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        QRgb* before = reinterpret_cast<QRgb*>(m_screen.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!fresh && now[x] == before[x])
                continue;
            before[x] = now[x];
            // The alpha is forced to 0xFF, so any black matches the opaque qRgb(0,0,0) test and
            // tiles are keyed without the input's alpha.
            drawLed(x, y, now[x] | 0xFF000000u);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return QRect();
    // The changed pixels' bounding box in picture coordinates. At scale 6, with changes at (3,1)
    // and (5,2), this gives QRect(18, 6, 18, 12).
    return QRect(left * s, top * s, (right - left + 1) * s, (bottom - top + 1) * s);
}

} // namespace signsim
