/*
 * Checks the bill text editor and the Editor's text tool. The bill text editor lays typed
 * characters out as cells on lines and paints them with the settings in a BillEnv. The text tool
 * opens, moves and commits such an editor on the canvas. Before each test the fixture writes the
 * small VOR font into the program folder and points env at it. type() adds characters one by one
 * and stops at the first one that is not Added.
 */
#include "common/fonts/textrender.h"
#include "pixlet/core/billeditor.h"
#include "pixlet/core/editor.h"
#include "pixlettest.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

using namespace pixlet;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFE00000;

struct TextFixture : ::testing::Test {
    pixlettest::Folders folders;
    BillEnv env;
    void SetUp() override {
        ASSERT_TRUE(pixlettest::writeFile(folders.prog("SMALL.FNT"), pixlettest::smallVor()));
        env.fontFolder = folders.prog("");
    }
    void type(BillEditor& b, const char* text, int stroke = 1) {
        for (const char* c = text; *c; ++c)
            ASSERT_EQ(b.type(*c, "SMALL.FNT", "", kRed, stroke, env),
                      BillEditor::TypeResult::Added);
    }
    // Columns of row 3 that are lit.
    static QString row(const QImage& image, int y) {
        // Row 3 crosses every column of 'A' but lies below the single lit row of 'i', so only 'A'
        // cells show there.
        QString s;
        for (int x = 0; x < image.width(); ++x)
            s += image.pixel(x, y) == kRed ? '#' : '.';
        return s;
    }
};

TEST_F(TextFixture, CellsAdvanceByWidthSpaceAndStroke) {
    // Each cell advances by its width of 6 (5 glyph columns and a gap), plus env.space, plus
    // stroke - 1, and 20 blank columns follow the last cell; for space 2 and stroke 1 that is 8
    // per cell, a 36-wide image and a 3-wide caret at x 16.
    const struct {
        int space;
        int stroke;
        const char* row;
    } cases[] = {
        {0, 1, "#####.#####."},
        {2, 1, "#####...#####..."},
        {0, 3, "#######.#######."},
    };
    for (const auto& c : cases) {
        BillEditor b;
        env.space = c.space;
        type(b, "AA", c.stroke);
        ASSERT_EQ(b.lines()[0][0].cellWidth, 6);
        ASSERT_EQ(b.lines()[0][0].cellHeight, 7);
        const QImage image = b.paint(env);
        EXPECT_EQ(image.size(), QSize(2 * (6 + c.space + c.stroke - 1) + 20, 7));
        EXPECT_EQ(row(image, 3), QString(c.row) + QString(20, '.')) << c.space << c.stroke;
        EXPECT_EQ(b.caret(env), QRect(2 * (6 + c.space + c.stroke - 1), 0, 3, 7));
    }
}

TEST_F(TextFixture, LinesStandOnTheirBottomsAndKeysMoveTheCursor) {
    BillEditor b;
    type(b, "Ai");
    // Key calls return true only when they change the cursor or the text; Right at the end of the
    // only line is refused.
    EXPECT_FALSE(b.key(BillEditor::Key::Right));
    EXPECT_TRUE(b.key(BillEditor::Key::Enter));
    EXPECT_EQ(b.line(), 1);
    // An empty line is 20 high.
    EXPECT_EQ(b.paint(env).height(), 7 + 20);
    type(b, "i");
    // With 'i' typed, the second line is 7 high like the first, so the image is 14 high instead of
    // 27.
    EXPECT_EQ(b.paint(env).height(), 14);
    // Up lands at column 0, so Home and Backspace at the start of the first line change nothing.
    EXPECT_TRUE(b.key(BillEditor::Key::Up));
    EXPECT_EQ(b.column(), 0);
    EXPECT_FALSE(b.key(BillEditor::Key::Up));
    EXPECT_FALSE(b.key(BillEditor::Key::Home));
    EXPECT_FALSE(b.key(BillEditor::Key::Backspace));
    EXPECT_TRUE(b.key(BillEditor::Key::End));
    EXPECT_TRUE(b.key(BillEditor::Key::Backspace));
    EXPECT_EQ(b.lines()[0].size(), 1);
    EXPECT_TRUE(b.key(BillEditor::Key::Home));
    EXPECT_TRUE(b.key(BillEditor::Key::Delete));
    EXPECT_TRUE(b.lines()[0].isEmpty());
    // Delete on an empty line removes it while others exist.
    EXPECT_TRUE(b.key(BillEditor::Key::Delete));
    ASSERT_EQ(b.lines().size(), 1);
    EXPECT_EQ(b.lines()[0].size(), 1);
    EXPECT_TRUE(b.key(BillEditor::Key::End));
    EXPECT_FALSE(b.key(BillEditor::Key::Delete));
    EXPECT_FALSE(b.key(BillEditor::Key::Down));
    // A control character, an empty font name and an unreadable font file each give their own
    // result, and none of them adds a cell.
    EXPECT_EQ(b.type(7, "SMALL.FNT", "", kRed, 1, env), BillEditor::TypeResult::Ignored);
    EXPECT_EQ(b.type('A', "", "", kRed, 1, env), BillEditor::TypeResult::NoFont);
    EXPECT_EQ(b.type('A', "GONE.FNT", "", kRed, 1, env), BillEditor::TypeResult::FontError);
    EXPECT_EQ(b.lines()[0].size(), 1);
}

TEST_F(TextFixture, ClicksOpenCommitAndReopenAndEmptyEditorsCommitNothing) {
    Editor e;
    std::vector<QString> warnings;
    int beeps = 0;
    e.setHost({[&] { ++beeps; },
               [&](const QString& w) {
                   warnings.push_back(w);
               }});
    e.setFontFolder(folders.prog(""));
    e.setForeground(kRed);
    e.chooseTool(Tool::Text);

    // No font: a beep, nothing added.
    e.press({23, 37}, MouseButton::Left);
    ASSERT_TRUE(e.textShown());
    // The press at (23, 37) places the editor at (20, 30); the expected positions here and in the
    // zoom test sit on a grid of 10.
    EXPECT_EQ(e.text().pos(), QPoint(20, 30));
    EXPECT_FALSE(e.typeChar('A'));
    EXPECT_EQ(beeps, 1);

    e.setTextFont("SMALL.FNT");
    EXPECT_TRUE(e.typeChar('A'));
    const QImage before = e.canvas();
    // Typed text shows only in the composed view; the canvas stays black until the editor is
    // committed.
    EXPECT_EQ(e.composeView().pixel(20, 30), kRed);
    EXPECT_EQ(before.pixel(20, 30), kBlack);
    // Second click commits; third opens a new, empty editor.
    e.press({200, 200}, MouseButton::Left);
    EXPECT_FALSE(e.textShown());
    EXPECT_EQ(e.canvas().pixel(20, 30), kRed);
    // The A lights columns 20 to 24, and column 25 is its gap.
    EXPECT_EQ(e.canvas().pixel(25, 30), kBlack);
    e.press({200, 200}, MouseButton::Left);
    ASSERT_TRUE(e.textShown());
    EXPECT_TRUE(e.text().empty());

    // An editor with only empty lines leaves the canvas as it was.
    e.textKey(BillEditor::Key::Enter);
    QImage marked = e.canvas();
    e.chooseTool(Tool::Line);
    EXPECT_FALSE(e.textShown());
    EXPECT_EQ(e.canvas(), marked);

    // An unreadable font while typing: the warning, and the character is not added.
    e.chooseTool(Tool::Text);
    e.press({0, 0}, MouseButton::Left);
    e.setTextFont("GONE.FNT");
    EXPECT_FALSE(e.typeChar('A'));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], fonts::kTftFontError);
}

TEST_F(TextFixture, ZoomedEditorIsTenTimesLargerAndCommitsAtImageScale) {
    Editor e;
    e.setFontFolder(folders.prog(""));
    e.setForeground(kRed);
    e.setTextFont("SMALL.FNT");
    e.enterZoom({100, 100}); // region from (69, 79)
    e.chooseTool(Tool::Text);
    e.press({27, 45}, MouseButton::Left);
    // The zoomed press at (27, 45) snaps to (20, 40) in view pixels, 10 of which make one image
    // pixel.
    EXPECT_EQ(e.text().pos(), QPoint(20, 40));
    ASSERT_TRUE(e.typeChar('i'));
    // The 'i' cell is 2 wide (1 column and the gap), and 20 trailing columns follow it; each
    // column is 10 view pixels wide, and the 7 rows become 70.
    EXPECT_EQ(e.textRect().size(), QSize((2 + 20) * 10, 70));
    // Moving snaps to whole magnified pixels.
    e.press({25, 45}, MouseButton::Left);
    e.move({25 + 19, 45 + 31});
    e.release({25 + 19, 45 + 31}, MouseButton::Left);
    // A drag of (19, 31) moves the editor by whole blocks, here (10, 30), from (20, 40) to (30,
    // 70).
    EXPECT_EQ(e.text().pos(), QPoint(30, 70));
    e.commitText();
    // Committing divides the view position by 10, giving (3, 7) inside the region that starts at
    // (69, 79); 'i' lights only its top row, so the pixel below stays black.
    EXPECT_EQ(e.canvas().pixel(69 + 3, 79 + 7), kRed);
    EXPECT_EQ(e.canvas().pixel(69 + 3, 79 + 8), kBlack);
    EXPECT_EQ(e.zoom().view().pixel(30 + 5, 70 + 5), kRed);
}

TEST_F(TextFixture, UnreadableFontWhilePaintingWarnsAndLeavesTheCellBlank) {
    BillEditor b;
    type(b, "A");
    ASSERT_TRUE(QFile::remove(folders.prog("SMALL.FNT")));
    bool error = false;
    // The cell keeps its stored width of 6, plus the 20 trailing columns, but is painted blank,
    // and the error flag reports the failed read.
    const QImage image = b.paint(env, &error);
    EXPECT_TRUE(error);
    EXPECT_EQ(image.width(), 6 + 20);
    EXPECT_EQ(row(image, 3), QString(26, '.'));
}

} // namespace

namespace {

// The kept picture, redrawn only where blocks changed, is at every step what a full paint
// gives: while typing, as the editor grows and shrinks, across lines and zoom changes.
TEST_F(TextFixture, RepaintOfChangedBlocksMatchesAFullPaint) {
    BillEditor b;
    // Each check sets env.zoom, copies the repainted picture and compares it with a full paint of
    // the same state.
    const auto same = [&](int zoom) {
        env.zoom = zoom;
        const QImage kept = b.repaint(env).copy();
        EXPECT_EQ(kept, b.paint(env)) << "zoom " << zoom;
    };
    same(10);
    type(b, "AiA");
    same(10);
    b.key(BillEditor::Key::Home);
    type(b, "i", 3); // widens the line and shifts what follows
    same(10);
    b.key(BillEditor::Key::Enter);
    type(b, "AAAA");
    same(10);
    env.space = 3;
    same(10);
    b.key(BillEditor::Key::Up);
    b.key(BillEditor::Key::Delete);
    b.key(BillEditor::Key::Delete);
    same(10); // narrower than before
    same(1);
    env.background = kRed; // every block changes
    same(10);
    b.clear();
    same(10);
}

// System fonts: the size entry is stored with the character; the cell is the text's extent.
TEST(SystemFontText, SizeIsStoredAndTheCellFollowsTheFont) {
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no system font installed";
    BillEnv env;
    BillEditor b;
    ASSERT_EQ(b.type('W', families.first(), "12", kRed, 1, env), BillEditor::TypeResult::Added);
    // The size text is parsed and stored as a number on the character; "1x" is refused as
    // InvalidSize and adds nothing.
    EXPECT_EQ(b.lines()[0][0].size, 12);
    EXPECT_EQ(b.type('W', families.first(), "1x", kRed, 1, env),
              BillEditor::TypeResult::InvalidSize);
    const QImage small = b.paint(env);
    BillEditor large;
    ASSERT_EQ(large.type('W', families.first(), "36", kRed, 1, env), BillEditor::TypeResult::Added);
    const QImage big = large.paint(env);
    EXPECT_GT(big.height(), small.height());
    EXPECT_GT(big.width(), small.width());
    // The last 20 columns are trailing blank space, so red is looked for only before them.
    bool lit = false;
    for (int y = 0; y < big.height() && !lit; ++y)
        for (int x = 0; x < big.width() - 20 && !lit; ++x)
            lit = big.pixel(x, y) == kRed;
    EXPECT_TRUE(lit);
}

} // namespace
