#include "pixlet/core/editor.h"
#include "pixlet/core/files.h"
#include "pixlettest.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace pixlet;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFE00000;

void drag(Editor& e, QPoint from, QPoint to, MouseButton b = MouseButton::Left) {
    e.press(from, b);
    e.move((from + to) / 2);
    e.move(to);
    e.release(to, b);
}

// A white square filled over (0, 0)-(39, 39) of the black canvas.
void fillWhiteSquare(Editor& e) {
    e.setForeground(kWhite);
    e.setBackground(kWhite);
    e.setFillStyle(FillStyle::Fill);
    e.chooseTool(Tool::Rectangle);
    drag(e, {0, 0}, {40, 40});
}

int count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST(Tools, AClickWithLineOrPencilSetsOnePixelAtAnyPenWidth) {
    for (Tool tool : {Tool::Line, Tool::Pencil}) {
        Editor e;
        e.setForeground(kRed);
        ASSERT_TRUE(e.setPenWidth(8));
        e.chooseTool(tool);
        e.press({5, 5}, MouseButton::Left);
        e.release({5, 5}, MouseButton::Left);
        EXPECT_EQ(count(e.canvas(), kRed), 1);
        EXPECT_EQ(e.canvas().pixel(5, 5), kRed);
    }
}

TEST(Tools, ShapesLeaveOutTheirRightAndBottomEdge) {
    Editor e;
    fillWhiteSquare(e);
    EXPECT_EQ(count(e.canvas(), kWhite), 40 * 40);
    EXPECT_EQ(e.canvas().pixel(39, 39), kWhite);
    EXPECT_EQ(e.canvas().pixel(40, 39), kBlack);

    Editor outline;
    outline.setForeground(kWhite);
    outline.chooseTool(Tool::Rectangle);
    drag(outline, {10, 10}, {20, 15});
    EXPECT_EQ(count(outline.canvas(), kWhite), 2 * 10 + 2 * 3);
    EXPECT_EQ(outline.canvas().pixel(19, 14), kWhite);
    EXPECT_EQ(outline.canvas().pixel(15, 12), kBlack);

    Editor eraser;
    fillWhiteSquare(eraser);
    eraser.chooseTool(Tool::Eraser);
    eraser.press({20, 20}, MouseButton::Left);
    eraser.release({20, 20}, MouseButton::Left);
    EXPECT_EQ(count(eraser.canvas(), kBlack) - (625 * 415 - 1600), 100);
    EXPECT_EQ(eraser.canvas().pixel(15, 15), kBlack);
    EXPECT_EQ(eraser.canvas().pixel(24, 24), kBlack);
    EXPECT_EQ(eraser.canvas().pixel(25, 25), kWhite);
}

TEST(Tools, MarqueeCopiesItsInteriorAndCutBlackensIt) {
    Editor e;
    fillWhiteSquare(e);
    e.chooseTool(Tool::Marquee);
    drag(e, {10, 10}, {20, 15});
    ASSERT_TRUE(e.cutCopyEnabled());
    const QImage copied = e.copyMarquee();
    EXPECT_EQ(copied.size(), QSize(8, 3));
    EXPECT_EQ(count(copied, kWhite), 24);

    const QImage cut = e.cut();
    EXPECT_EQ(cut.size(), QSize(8, 3));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool hole = x >= 11 && x <= 18 && y >= 11 && y <= 13;
            ASSERT_EQ(e.canvas().pixel(x, y), hole ? kBlack : kWhite) << x << "," << y;
        }

    // A marquee without width or height offers nothing to cut or copy.
    for (QPoint end : {QPoint(10, 30), QPoint(30, 10), QPoint(10, 10)}) {
        drag(e, {10, 10}, end);
        EXPECT_FALSE(e.cutCopyEnabled());
    }
    // Another tool never offers it.
    drag(e, {10, 10}, {20, 20});
    e.chooseTool(Tool::Line);
    EXPECT_FALSE(e.cutCopyEnabled());
}

// Cut and Copy act on a marquee the user drew, never on the outline another tool's drag or
// an earlier, erased marquee left in the start and end points.
TEST(Tools, CutAndCopyOnlyForAMarqueeTheUserDrew) {
    Editor e;
    fillWhiteSquare(e);
    const QImage square = e.canvas();
    e.chooseTool(Tool::Marquee);
    EXPECT_FALSE(e.cutCopyEnabled());
    EXPECT_TRUE(e.cut().isNull());
    EXPECT_TRUE(e.copyMarquee().isNull());
    EXPECT_EQ(e.canvas(), square);

    drag(e, {10, 10}, {20, 15});
    e.chooseTool(Tool::Line);
    e.chooseTool(Tool::Marquee);
    EXPECT_FALSE(e.cutCopyEnabled());
    EXPECT_TRUE(e.cut().isNull());
    EXPECT_EQ(e.canvas(), square);
}

TEST(Tools, FillStopsOnlyAtTheForegroundColour) {
    Editor e;
    e.setForeground(kRed);
    e.chooseTool(Tool::Rectangle);
    drag(e, {10, 10}, {30, 30});
    // Another foreground: the red outline does not hold the fill.
    e.setForeground(kWhite);
    e.setBackground(0xFF00FF00);
    e.chooseTool(Tool::Fill);
    e.press({20, 20}, MouseButton::Left);
    e.release({20, 20}, MouseButton::Left);
    EXPECT_EQ(count(e.canvas(), 0xFF00FF00), 625 * 415);

    // The foreground outline does.
    Editor held;
    held.setForeground(kRed);
    held.chooseTool(Tool::Rectangle);
    drag(held, {10, 10}, {30, 30});
    held.setBackground(0xFF00FF00);
    held.chooseTool(Tool::Fill);
    held.press({20, 20}, MouseButton::Left);
    EXPECT_EQ(count(held.canvas(), 0xFF00FF00), 18 * 18);
    // A press on the border colour itself fills nothing.
    QImage image = held.canvas();
    EXPECT_EQ(borderFill(image, {10, 10}, kRed, kWhite), 0);
}

TEST(Tools, EyeDropperTakesForegroundLeftAndBackgroundRight) {
    Editor e;
    e.setForeground(kRed);
    e.chooseTool(Tool::Pencil);
    e.press({3, 3}, MouseButton::Left);
    e.release({3, 3}, MouseButton::Left);
    e.setForeground(kWhite);
    e.chooseTool(Tool::Dropper);
    e.press({3, 3}, MouseButton::Left);
    EXPECT_EQ(e.foreground(), kRed);
    e.press({4, 4}, MouseButton::Right);
    EXPECT_EQ(e.background(), kBlack);
    e.setBackground(kWhite);
    e.press({3, 3}, MouseButton::Middle);
    EXPECT_EQ(e.background(), kWhite);
}

TEST(Tools, OneLevelOfUndoAndRedoMadeOnlyByPresses) {
    Editor e;
    EXPECT_FALSE(e.undoEnabled());
    e.chooseTool(Tool::Line);
    e.setForeground(kRed);
    drag(e, {0, 0}, {10, 0});
    const QImage one = e.canvas();
    drag(e, {0, 5}, {10, 5});
    const QImage two = e.canvas();
    EXPECT_TRUE(e.undoEnabled());
    EXPECT_FALSE(e.redoEnabled());

    // Undo goes back to before the last press, once.
    e.undo();
    EXPECT_EQ(e.canvas(), one);
    EXPECT_FALSE(e.undoEnabled());
    EXPECT_TRUE(e.redoEnabled());
    e.undo(); // one level only
    EXPECT_EQ(e.canvas(), one);
    e.redo();
    EXPECT_EQ(e.canvas(), two);
    EXPECT_FALSE(e.redoEnabled());
    EXPECT_FALSE(e.undoEnabled());
    e.newCanvas();
    EXPECT_FALSE(e.undoEnabled());
}

// After Undo, a new drawing is the one kept: Redo cannot bring back the picture from before
// it (red rectangle, Undo, green rectangle, Redo must not remove the green one).
TEST(Tools, APressOnTheCanvasTakesRedoAway) {
    Editor e;
    e.chooseTool(Tool::Rectangle);
    e.setForeground(kRed);
    drag(e, {10, 10}, {30, 30});
    e.undo();
    ASSERT_TRUE(e.redoEnabled());
    e.setForeground(0xFF00FF00);
    drag(e, {50, 10}, {70, 30});
    const QImage green = e.canvas();
    EXPECT_FALSE(e.redoEnabled());
    e.redo();
    EXPECT_EQ(e.canvas(), green);
    e.undo();
    EXPECT_EQ(count(e.canvas(), kBlack), 625 * 415);
    e.redo();
    EXPECT_EQ(e.canvas(), green);
}

// Outlines are shown over the canvas, never drawn into it.
TEST(Tools, OutlinesStayOutOfTheCanvas) {
    Editor e;
    fillWhiteSquare(e);
    const QImage square = e.canvas();

    e.chooseTool(Tool::Marquee);
    drag(e, {10, 10}, {20, 15});
    EXPECT_EQ(e.canvas(), square);
    EXPECT_TRUE(e.bandShown());
    // The view shows the dotted outline inverted over the white square.
    const QImage view = e.composeView();
    int dots = 0;
    for (int x = 10; x < 20; ++x)
        dots += view.pixel(x, 10) == kBlack;
    EXPECT_GE(dots, 3);
    EXPECT_EQ(view.pixel(12, 12), kWhite);

    // The next press keeps the canvas clean for undo and the eye dropper.
    e.press({30, 30}, MouseButton::Left);
    EXPECT_FALSE(e.bandShown());
    e.move({50, 50});
    EXPECT_EQ(e.canvas(), square);
    e.release({700, 500}, MouseButton::Left); // released outside the canvas
    EXPECT_EQ(e.canvas(), square);
    e.undo();
    EXPECT_EQ(e.canvas(), square);

    // A rubber band in progress is no canvas pixel either.
    e.chooseTool(Tool::Ellipse);
    e.press({100, 100}, MouseButton::Left);
    e.move({200, 180});
    EXPECT_EQ(e.canvas(), square);
    EXPECT_NE(e.composeView(), square);
    e.release({200, 180}, MouseButton::Left);
    EXPECT_FALSE(e.bandShown());

    // The custom frame too; the save frame it makes saves the canvas as it is.
    e.chooseTool(Tool::CustomFrame);
    drag(e, {0, 0}, {30, 20});
    EXPECT_TRUE(e.saveFrameShown());
    EXPECT_EQ(e.saveFrame(), QRect(0, 0, 30, 20));
    EXPECT_EQ(count(e.saveFrameImage(), kWhite), 30 * 20);
}

TEST(Tools, FramesAndTheirSavedRegion) {
    Editor e;
    e.setSignSize({128, 32});
    ASSERT_TRUE(e.chooseTool(Tool::SignFrame));
    EXPECT_TRUE(e.saveFrameShown());
    EXPECT_EQ(e.saveFrame(), QRect(0, 0, 128, 32));
    // Choosing it again returns to the last drawing tool and hides the frame.
    e.chooseTool(Tool::SignFrame);
    EXPECT_EQ(e.tool(), Tool::Marquee);
    EXPECT_FALSE(e.saveFrameShown());

    // A frame reaching past the canvas saves black there.
    e.chooseTool(Tool::Fill);
    e.setForeground(kRed);
    e.setBackground(kWhite);
    e.press({1, 1}, MouseButton::Left);
    e.chooseTool(Tool::CustomFrame);
    drag(e, {600, 400}, {650, 430});
    const QImage saved = e.saveFrameImage();
    ASSERT_EQ(saved.size(), QSize(50, 30));
    EXPECT_EQ(saved.pixel(24, 14), kWhite);
    EXPECT_EQ(saved.pixel(25, 15), kBlack);
    // A click without movement hides it.
    e.press({5, 5}, MouseButton::Left);
    e.release({5, 5}, MouseButton::Left);
    EXPECT_FALSE(e.saveFrameShown());

    // The frame tools are off while zoomed.
    e.chooseTool(Tool::Zoom);
    e.press({100, 100}, MouseButton::Left);
    e.release({100, 100}, MouseButton::Left);
    ASSERT_TRUE(e.zoom().zoomed());
    EXPECT_FALSE(e.frameToolsEnabled());
    EXPECT_FALSE(e.chooseTool(Tool::SignFrame));
}

TEST(Tools, FloatingPasteCommitsAtTheBoxOnTheNextPress) {
    Editor e;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(kRed);
    e.chooseTool(Tool::Line);
    e.paste(picture);
    EXPECT_TRUE(e.pastePending());
    EXPECT_EQ(e.pasteBox(), QRect(0, 0, 4, 3));
    EXPECT_EQ(count(e.canvas(), kRed), 0);
    // Dragging the box moves it; a press elsewhere commits it there.
    e.press({1, 1}, MouseButton::Left);
    e.move({21, 11});
    e.release({21, 11}, MouseButton::Left);
    EXPECT_EQ(e.pasteBox().topLeft(), QPoint(20, 10));
    e.press({300, 300}, MouseButton::Left);
    e.release({300, 300}, MouseButton::Left);
    EXPECT_FALSE(e.pastePending());
    EXPECT_EQ(e.canvas().pixel(20, 10), kRed);
    EXPECT_EQ(e.canvas().pixel(23, 12), kRed);
    EXPECT_EQ(count(e.canvas(), kRed), 12);

    // While zoomed the box is ten times larger, moves by whole blocks and commits at
    // image scale.
    e.enterZoom({100, 100});
    e.paste(picture);
    EXPECT_EQ(e.pasteBox(), QRect(0, 0, 40, 30));
    e.press({5, 5}, MouseButton::Left);
    e.move({5 + 27, 5 + 19});
    e.release({5 + 27, 5 + 19}, MouseButton::Left);
    EXPECT_EQ(e.pasteBox().topLeft(), QPoint(20, 10));
    e.commitPaste();
    EXPECT_EQ(e.canvas().pixel(e.zoom().left() + 2, e.zoom().top() + 1), kRed);
    EXPECT_EQ(count(e.canvas(), kRed), 24);
}

TEST(Files, NameProposals) {
    const struct {
        const char* last;
        const char* proposed;
    } cases[] = {
        {"/x/sign9.bmp", "sign10"},
        {"/x/logo09.bmp", "logo10"},
        {"/x/a007.bmp", "a8"},
        {"/x/picture.bmp", ""},
        {"/x/99.bmp", "100"},
        {"/x/a0.b.bmp", "a1"},
        {"/x/n12345678901234567890.bmp", "n12345678901234567891"},
        {"", ""},
        {"/x/v2/plain.bmp", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposeName(QString::fromLatin1(c.last)), QString::fromLatin1(c.proposed))
            << c.last;
}

TEST(Files, LoadCanvasAtOwnSizeOrStretchedAndUnreadableFilesChangeNothing) {
    pixlettest::Folders folders;
    QImage picture(10, 5, QImage::Format_RGB32);
    picture.fill(kRed);
    QString error;
    ASSERT_TRUE(writeBitmap(picture, folders.path("small.bmp"), &error));
    // Written at 24 bits per pixel.
    EXPECT_EQ(pixlettest::readFile(folders.path("small.bmp"))[28], char(24));

    Editor e;
    const QImage read = readBitmap(folders.path("small.bmp"), &error);
    ASSERT_FALSE(read.isNull());
    e.loadCanvas(read, false);
    EXPECT_EQ(count(e.canvas(), kRed), 50);
    EXPECT_EQ(e.canvas().size(), QSize(625, 415));
    e.loadCanvas(read, true);
    EXPECT_EQ(count(e.canvas(), kRed), 625 * 415);

    // A JPEG is no bitmap for "&Load Canvas...".
    ASSERT_TRUE(pixlettest::writeFile(folders.path("p.jpg"), QByteArray("\xFF\xD8\xFF\xE0", 4)));
    EXPECT_TRUE(readBitmap(folders.path("p.jpg"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(openPicture(folders.path("p.jpg"), &error).isNull());
    EXPECT_FALSE(QFile::exists(folders.path("p.BMP")));
}

} // namespace
