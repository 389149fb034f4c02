/*
 * Checks the magnified view. Entering at a canvas point picks a 63 by 42 region around that point,
 * clipped to the canvas, and draws it ten times larger with a grid. A per-pixel cache lets refresh
 * repaint only the pixels that changed. Panning moves an overview within bounds until endPan moves
 * the region. Through Editor, tools take view points that are mapped back to image points.
 */
#include "pixlet/core/editor.h"
#include "pixlet/core/zoom.h"

#include <gtest/gtest.h>

using namespace pixlet;

namespace {

constexpr QRgb kRed = 0xFFE00000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Format_RGB32 reads back with alpha 0xFF, so pixels compare equal to the opaque constants. The
// default size lets the region be clipped at both the right and the bottom edge.
QImage blackCanvas(QSize size = QSize(625, 415)) {
    QImage c(size, QImage::Format_RGB32);
    c.fill(0xFF000000);
    return c;
}

TEST(Zoom, RegionStaysInsideTheCanvas) {
    const struct {
        QPoint at;
        QRect region;
    } cases[] = {
        {{10, 10}, QRect(0, 0, 63, 42)},
        {{620, 410}, QRect(620 - 31, 410 - 21, 625 - 589, 415 - 389)},
        {{300, 200}, QRect(269, 179, 63, 42)},
    };
    // The region starts 31 left of and 21 above the point: at (300, 200) it starts at (269, 179).
    // At (620, 410) it starts at (589, 389) and is cut at the canvas edge to 36 by 26 rather than
    // moved inward.
    for (const auto& c : cases) {
        ZoomView z;
        EXPECT_EQ(z.regionSize(), QSize(63, 42));
        z.enter(blackCanvas(), c.at);
        EXPECT_EQ(z.region(), c.region) << c.at.x();
        EXPECT_EQ(z.view().size(), c.region.size() * 10);
        EXPECT_EQ(z.factor(), 10);
    }
    ZoomView z;
    z.enter(blackCanvas(), {620, 410});
    EXPECT_EQ(z.right(), 625);
    EXPECT_EQ(z.bottom(), 415);
    EXPECT_EQ(z.statusText(), "Zoom: (589,389) - (625,415)");
    // A view point is divided by the factor and the region origin is added: (15, 25) gives (589 +
    // 1, 389 + 2).
    EXPECT_EQ(z.toImage({15, 25}), QPoint(590, 391));
    z.leave();
    EXPECT_EQ(z.statusText(), "");
    EXPECT_EQ(z.modeText(), "Normal");
    EXPECT_EQ(z.factor(), 1);
}

TEST(Zoom, CachePaintsOnlyChangedPixels) {
    QImage canvas = blackCanvas();
    canvas.setPixel(5, 5, kRed);
    ZoomView z;
    // Right after entering, black pixels need no painting: only the red one is painted.
    z.enter(canvas, {10, 10});
    // The cache holds colours without their alpha byte, hence the mask.
    EXPECT_EQ(z.cached({5, 5}), kRed & 0xFFFFFF);
    EXPECT_EQ(z.view().pixel(5 * 10 + 2, 5 * 10 + 2), kRed);
    EXPECT_EQ(z.view().pixel(5 * 10 + 9, 5 * 10 + 9), kRed);
    // Each cell is 10 view pixels wide. For this red cell, offset 0 is the white grid line, offset
    // 1 stays black and offsets 2 to 9 are red.
    EXPECT_EQ(z.view().pixel(5 * 10, 5 * 10 + 5), kWhite); // grid
    EXPECT_EQ(z.view().pixel(5 * 10 + 1, 5 * 10 + 5), 0xFF000000u);
    // refresh returns how many pixels it repainted, so an unchanged canvas gives 0.
    EXPECT_EQ(z.refresh(canvas), 0);

    // Red to black is painted black, because the cache held red.
    canvas.setPixel(5, 5, 0xFF000000);
    canvas.setPixel(6, 6, kWhite);
    // Both pixels differ from the cache, so the count is 2. The overview is updated at image
    // coordinates.
    EXPECT_EQ(z.refresh(canvas), 2);
    EXPECT_EQ(z.view().pixel(5 * 10 + 5, 5 * 10 + 5), 0xFF000000u);
    EXPECT_EQ(z.view().pixel(6 * 10 + 5, 6 * 10 + 5), kWhite);
    EXPECT_EQ(z.overview().pixel(6, 6), kWhite);
}

TEST(Zoom, RefreshAtTheCanvasEdgeStaysInsideTheView) {
    QImage canvas = blackCanvas();
    canvas.setPixel(624, 414, kRed);
    ZoomView z;
    z.enter(canvas, {624, 414});
    // At the bottom-right corner the region is clipped, so the view is only the clipped region
    // times 10, and the corner pixel lands at its end.
    EXPECT_EQ(z.view().size(), QSize((625 - z.left()) * 10, (415 - z.top()) * 10));
    EXPECT_EQ(z.view().pixel(z.view().width() - 2, z.view().height() - 2), kRed);
    // A canvas smaller than the region shows what it has.
    ZoomView small;
    small.enter(blackCanvas({30, 20}), {15, 10});
    EXPECT_EQ(small.region(), QRect(0, 0, 30, 20));
}

TEST(Zoom, PanningKeepsTheRegionInsideTheCanvas) {
    ZoomView z;
    const QImage canvas = blackCanvas();
    z.enter(canvas, {10, 10});
    // On each axis the shift is clamped between -(canvas size - region size) and 0: -1000 becomes
    // -562 and 40 becomes 0. endPan then places the region at the negated shift.
    z.panTo({-100, -50});
    EXPECT_EQ(z.overviewShift(), QPoint(-100, -50));
    z.panTo({-1000, 40});
    EXPECT_EQ(z.overviewShift(), QPoint(-(625 - 63), 0));
    z.endPan(canvas);
    EXPECT_EQ(z.region(), QRect(562, 0, 63, 42));

    // Not wider than the region: no horizontal shift at all.
    ZoomView narrow;
    const QImage tall = blackCanvas({50, 400});
    narrow.enter(tall, {0, 0});
    // The 50-wide canvas is narrower than the region, so the horizontal range is zero and the
    // region is clipped to 50 wide.
    narrow.panTo({-20, -100});
    EXPECT_EQ(narrow.overviewShift(), QPoint(0, -100));
    narrow.endPan(tall);
    EXPECT_EQ(narrow.region(), QRect(0, 100, 50, 42));
}

TEST(Zoom, ToolsDrawInImagePointsAndTheOverlayShowsMagnified) {
    Editor e;
    e.chooseTool(Tool::Zoom);
    // A click with the zoom tool zooms in at that point and switches to the marquee tool.
    e.press({300, 200}, MouseButton::Left);
    e.release({300, 200}, MouseButton::Left);
    ASSERT_TRUE(e.zoom().zoomed());
    EXPECT_EQ(e.tool(), Tool::Marquee);
    e.chooseTool(Tool::Pencil);
    e.setForeground(kRed);
    // Pencil points are view coordinates: (15, 25) maps to the image point (269 + 1, 179 + 2).
    e.press({15, 25}, MouseButton::Left);
    e.release({19, 29}, MouseButton::Left);
    EXPECT_EQ(e.canvas().pixel(270, 181), kRed);
    EXPECT_EQ(e.zoom().view().pixel(15, 25), kRed);

    e.chooseTool(Tool::Marquee);
    e.press({0, 0}, MouseButton::Left);
    e.move({100, 50});
    e.release({100, 50}, MouseButton::Left);
    const QImage view = e.composeView();
    EXPECT_EQ(view.size(), e.zoom().view().size());
    // The outline's dots are shown as inverted blocks; the canvas stays black.
    int blocks = 0;
    // composeView lays the outline over the magnified view only. Along the top row, the test
    // counts the cells whose centre turned white.
    for (int x = 0; x < 10; ++x)
        blocks += view.pixel(x * 10 + 5, 5) == kWhite;
    EXPECT_GE(blocks, 3);
    EXPECT_EQ(e.canvas().pixel(269, 179), 0xFF000000u);

    // Choosing the zoom tool again returns to normal view and the last drawing tool.
    e.chooseTool(Tool::Pencil);
    // Choosing zoom again leaves zoom and brings back the tool chosen before it.
    e.chooseTool(Tool::Zoom);
    EXPECT_FALSE(e.zoom().zoomed());
    EXPECT_EQ(e.tool(), Tool::Pencil);
}

} // namespace
