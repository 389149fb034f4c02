#pragma once
// The zoom view: a region of the canvas magnified ten times, every image pixel an 8 x 8
// block inside a white grid, kept up to date through a cache of the colours already painted
// so that a repaint after a tool action touches only the pixels that changed; and the
// overview that shows the region at 1:1 and pans it.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace pixlet {

inline constexpr int kZoomFactor = 10;

class ZoomView {
public:
    // Region size from the drawing area: width / 10 + 1 by height / 10 + 1.
    explicit ZoomView(QSize drawingArea = QSize(625, 415));

    QSize regionSize() const { return m_regionSize; }
    bool zoomed() const { return m_zoomed; }
    // 1 in normal view, 10 while zoomed.
    int factor() const { return m_zoomed ? kZoomFactor : 1; }
    // The region in image pixels, right and bottom exclusive.
    int left() const { return m_left; }
    int top() const { return m_top; }
    int right() const { return m_right; }
    int bottom() const { return m_bottom; }
    QRect region() const { return QRect(m_left, m_top, m_right - m_left, m_bottom - m_top); }

    // enter_zoom: the region centred on point, kept inside the canvas; cache cleared, view
    // rebuilt and refreshed.
    void enter(const QImage& canvas, QPoint point);
    // refresh_zoom: paints the blocks of pixels whose colour differs from the cache, then
    // takes the canvas into the overview again. Returns how many blocks were painted.
    int refresh(const QImage& canvas);
    // leave_zoom.
    void leave();

    // A view point (in the zoom view's pixels while zoomed) as an image point.
    QPoint toImage(QPoint view) const;
    // An image point as the view's top-left pixel of it.
    QPoint toView(QPoint image) const;

    // "Zoom: (%d,%d) - (%d,%d)" while zoomed, empty otherwise.
    QString statusText() const;
    // "Zoom" or "Normal".
    QString modeText() const;

    // The magnified picture (black, white grid, blocks).
    const QImage& view() const { return m_view; }
    // The overview: the canvas as last refreshed, shown shifted by overviewShift().
    const QImage& overview() const { return m_overview; }
    QPoint overviewShift() const { return m_shift; }

    // Panning by the overview: the shift follows the pointer within what keeps the region
    // inside the canvas (no shift along a side where the canvas is not larger).
    void panTo(QPoint shift);
    // The drag ended: the region follows the shift; cache cleared, view rebuilt, refreshed.
    void endPan(const QImage& canvas);

    // A view point inside the region's blocks as the colour the cache holds (tests).
    std::uint32_t cached(QPoint image) const;

private:
    void place(const QImage& canvas, int left, int top);
    void rebuild();

    QSize m_regionSize;
    bool m_zoomed = false;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    QSize m_canvasSize;
    QImage m_view;
    QImage m_overview;
    QPoint m_shift;
    std::vector<std::uint32_t> m_cache;
};

} // namespace pixlet
