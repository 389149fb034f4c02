/*
 * Magnifies a rectangle of the canvas. enter, and endPan after a drag, call place, which fixes the
 * region, clears the colour cache, rebuilds a black image with white grid lines and then refreshes
 * it. refresh compares each region pixel's RGB with the cache, repaints only the blocks whose
 * colour changed, and then copies the whole canvas into the overview. toImage and toView convert
 * between view and image coordinates. panTo moves only the overview shift; the region follows when
 * endPan is called.
 */
#include "pixlet/core/zoom.h"

#include <algorithm>
#include <cstring>

namespace pixlet {

namespace {

constexpr QRgb kGrid = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
// The part of a block that holds the colour: columns and rows 2..9 of each 10.
constexpr int kBlockFrom = 2;
// Alpha is dropped so the cache compares colour alone. A cleared entry of 0 equals black, so black
// pixels are skipped on the first refresh; rebuild has already filled those blocks black.
constexpr std::uint32_t kRgbMask = 0x00FFFFFF;

} // namespace

// The default 625 x 415 area gives a 63 x 42 region. The cache holds one entry per region pixel.
ZoomView::ZoomView(QSize drawingArea)
    : m_regionSize(drawingArea.width() / kZoomFactor + 1, drawingArea.height() / kZoomFactor + 1),
      m_cache(std::size_t(m_regionSize.width()) * std::size_t(m_regionSize.height()), 0) {}

void ZoomView::enter(const QImage& canvas, QPoint point) {
    m_zoomed = true;
    // Centring clamps only at 0. For example, with width 63, point x 100 gives left 69, and x 5
    // gives 0. Near the right or bottom edge, place clips the region instead of shifting it.
    place(canvas, std::max(0, point.x() - m_regionSize.width() / 2),
          std::max(0, point.y() - m_regionSize.height() / 2));
}

void ZoomView::place(const QImage& canvas, int left, int top) {
    m_canvasSize = canvas.size();
    m_left = left;
    m_top = top;
    // Right and bottom are clipped to the canvas, so a small canvas or an edge position leaves
    // fewer blocks than regionSize. The shift is minus left/top, the same sign panTo uses.
    m_right = std::min(left + m_regionSize.width(), canvas.width());
    m_bottom = std::min(top + m_regionSize.height(), canvas.height());
    m_shift = QPoint(-m_left, -m_top);
    std::fill(m_cache.begin(), m_cache.end(), 0u);
    rebuild();
    refresh(canvas);
}

void ZoomView::rebuild() {
    // For example, 63 columns make a view 630 wide. Every tenth row is a white line, and on the
    // other rows every tenth column is white, so each cell has its grid on its top and left.
    const int w = std::max(0, m_right - m_left) * kZoomFactor;
    const int h = std::max(0, m_bottom - m_top) * kZoomFactor;
    m_view = QImage(w, h, QImage::Format_RGB32);
    m_view.fill(kBlack);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_view.scanLine(y));
        if (y % kZoomFactor == 0) {
            std::fill(line, line + w, kGrid);
            continue;
        }
        for (int x = 0; x < w; x += kZoomFactor)
            line[x] = kGrid;
    }
}

int ZoomView::refresh(const QImage& canvas) {
    if (!m_zoomed)
        return 0;
    int painted = 0;
    // Right and bottom exclusive: the region's last pixel is right - 1, and the view holds
    // exactly (right - left) blocks.
    const int right = std::min(m_right, canvas.width());
    const int bottom = std::min(m_bottom, canvas.height());
    const int rw = m_regionSize.width();
    for (int y = m_top; y < bottom; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        std::uint32_t* cache = m_cache.data() + std::size_t(y - m_top) * std::size_t(rw);
        for (int x = m_left; x < right; ++x) {
            const std::uint32_t colour = src[x] & kRgbMask;
            std::uint32_t& entry = cache[x - m_left];
            if (entry == colour)
                continue;
            entry = colour;
            ++painted;
            const QRgb fill = 0xFF000000u | colour;
            // For example, with left 69 and top 40, pixel (70, 45) fills rows 52..59 and columns
            // 12..19 of the view.
            const int bx = (x - m_left) * kZoomFactor + kBlockFrom;
            const int by = (y - m_top) * kZoomFactor + kBlockFrom;
            for (int row = by; row < by + kZoomFactor - kBlockFrom; ++row) {
                auto* line = reinterpret_cast<QRgb*>(m_view.scanLine(row));
                std::fill(line + bx, line + bx + kZoomFactor - kBlockFrom, fill);
            }
        }
    }
    // The overview's buffer is reused by a raw copy only when size and format match; otherwise a
    // deep copy replaces it.
    if (m_overview.size() != canvas.size() || m_overview.format() != canvas.format())
        m_overview = canvas.copy();
    else
        std::memcpy(m_overview.bits(), canvas.constBits(), std::size_t(canvas.sizeInBytes()));
    return painted;
}

void ZoomView::leave() {
    m_zoomed = false;
    m_view = QImage();
    m_overview = QImage();
}

QPoint ZoomView::toImage(QPoint view) const {
    if (!m_zoomed)
        return view;
    // Positions left of or above the view (a drag past its edge) still map block by block.
    auto div = [](int a) {
        // This rounds toward minus infinity, so -1 and -10 give -1 and -11 gives -2. Plain
        // division would map -1 to block 0.
        return a >= 0 ? a / kZoomFactor : -((-a + kZoomFactor - 1) / kZoomFactor);
    };
    return QPoint(m_left + div(view.x()), m_top + div(view.y()));
}

QPoint ZoomView::toView(QPoint image) const {
    if (!m_zoomed)
        return image;
    // The result is the block's top-left pixel, grid line included. For points inside the region
    // it inverts toImage.
    return QPoint((image.x() - m_left) * kZoomFactor, (image.y() - m_top) * kZoomFactor);
}

QString ZoomView::statusText() const {
    if (!m_zoomed)
        return {};
    return QString::asprintf("Zoom: (%d,%d) - (%d,%d)", m_left, m_top, m_right, m_bottom);
}

QString ZoomView::modeText() const {
    return m_zoomed ? QStringLiteral("Zoom") : QStringLiteral("Normal");
}

void ZoomView::panTo(QPoint shift) {
    if (!m_zoomed)
        return;
    // The span is how much larger the canvas is than the region. For example, a canvas 200 wide
    // with region 63 allows shift x from -137 to 0. A span of 0 or less keeps the previous shift.
    const int spanX = m_canvasSize.width() - m_regionSize.width();
    const int spanY = m_canvasSize.height() - m_regionSize.height();
    m_shift.setX(spanX > 0 ? std::clamp(shift.x(), -spanX, 0) : m_shift.x());
    m_shift.setY(spanY > 0 ? std::clamp(shift.y(), -spanY, 0) : m_shift.y());
}

void ZoomView::endPan(const QImage& canvas) {
    // The negated shift becomes the new left/top, so shift x -137 gives left 137 and right 200.
    if (m_zoomed)
        place(canvas, -m_shift.x(), -m_shift.y());
}

std::uint32_t ZoomView::cached(QPoint image) const {
    const int x = image.x() - m_left;
    const int y = image.y() - m_top;
    // Outside the region this returns 0, which cannot be told apart from a cached black.
    if (x < 0 || y < 0 || x >= m_regionSize.width() || y >= m_regionSize.height())
        return 0;
    return m_cache[std::size_t(y) * std::size_t(m_regionSize.width()) + std::size_t(x)];
}

} // namespace pixlet
