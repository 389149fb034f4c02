#include "common/fonts/ptneditorfonts.h"
#include "common/fonts/ptnfont.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace fonts;

namespace {

QString shippedFontFolder() {
    return qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/fonts";
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 512 x 256 RGB332 text layer as the player keeps it.
struct Layer {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(512 * 256, 0);
    BytePlaneSink sink{bytes.data(), 512, 256, 512};
    std::uint8_t at(int x, int y) const { return bytes[std::size_t(y) * 512 + x]; }
    // Columns of row y from x0 (inclusive) to x1 (exclusive) holding value.
    int count(int y, int x0, int x1, std::uint8_t value) const {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += at(x, y) == value;
        return n;
    }
};

// A font set whose glyph for 'A' in every font has every bit of every row set, so that the
// columns the player draws are exactly the font's lit columns.
PtnFontSet solidA() {
    PtnFontSet set;
    for (int font = 0; font < kPtnFontCount; ++font) {
        const PtnFontInfo& info = ptnFontInfo(font);
        QByteArray block(info.blockBytes(), '\0');
        block.replace(('A' - 32) * info.glyphBytes, info.glyphBytes,
                      QByteArray(info.glyphBytes, '\xFF'));
        EXPECT_TRUE(set.setBlock(font, block));
    }
    return set;
}

constexpr std::uint8_t kRed = 0xE0;

} // namespace

// The shipped files hold the player's blocks at the offsets the table gives, with the
// space first, code 179 as the last glyph of the 148-glyph blocks and glyph bits only in
// the columns the player draws.
TEST(PtnFiles, ShippedFontsHaveTheFixedLayout) {
    PtnFontSet set;
    const PtnLoadResult result = LoadPtnFonts(set, shippedFontFolder(), PtnLoadMode::Player);
    ASSERT_TRUE(result.ok) << result.messages.join(", ").toStdString();

    for (int font = 0; font < kPtnFontCount; ++font) {
        SCOPED_TRACE(font);
        const PtnFontInfo& info = ptnFontInfo(font);
        const QByteArray file = readFile(shippedFontFolder() + "/" + info.fileName);
        ASSERT_GE(file.size(), info.headerBytes() + info.blockBytes());
        EXPECT_EQ(info.headerBytes(), info.glyphBytes + 6);

        auto blank = [&](int code) {
            const std::uint8_t* g = set.glyph(font, code);
            return std::all_of(g, g + info.glyphBytes, [](std::uint8_t b) { return b == 0; });
        };
        EXPECT_TRUE(blank(32));
        EXPECT_FALSE(blank('A'));
        EXPECT_FALSE(blank(179)); // box drawing, the last glyph of the small blocks
        EXPECT_EQ(file.mid(info.headerBytes() + ('A' - 32) * info.glyphBytes, info.glyphBytes),
                  QByteArray(reinterpret_cast<const char*>(set.glyph(font, 'A')), info.glyphBytes));
        if (info.blockGlyphs == 148) {
            EXPECT_EQ(set.glyph(font, 180), nullptr);
        }
        if (font <= 6) {
            for (int code : {176, 177, 178})
                EXPECT_FALSE(blank(code)) << code;
        }
        // Box drawing joins from line to line and from cell to cell: "│" fills its column
        // from the top row to the bottom row, "─" fills its row from edge to edge.
        if (info.rows <= 8) {
            const std::uint8_t* vertical = set.glyph(font, 179);
            int column = -1;
            for (int c = 0; c < info.columns && column < 0; ++c)
                if (ptnPixel(info, vertical, c, 0))
                    column = c;
            ASSERT_GE(column, 0);
            for (int row = 0; row < info.rows; ++row)
                EXPECT_TRUE(ptnPixel(info, vertical, column, row)) << "row " << row;
            const std::uint8_t* horizontal = set.glyph(font, 196); // past the small blocks
            for (int row = 0; horizontal && row < info.rows; ++row)
                if (ptnPixel(info, horizontal, info.columns / 2, row))
                    for (int c = 0; c < info.columns; ++c)
                        EXPECT_TRUE(ptnPixel(info, horizontal, c, row)) << "column " << c;
        }

        // Bits outside the drawn columns would show in the multi-line editor only.
        const unsigned drawn = ((1u << info.columns) - 1) << (info.firstBit - info.columns + 1);
        for (int code = 32; code < 32 + info.blockGlyphs && code < 256; ++code) {
            const std::uint8_t* g = set.glyph(font, code);
            for (int row = 0; row < info.rows; ++row) {
                unsigned bits = info.bytesPerRow == 1
                                    ? unsigned(g[row]) << 8
                                    : (unsigned(g[2 * row]) << 8) | g[2 * row + 1];
                ASSERT_EQ(bits & ~drawn, 0u) << "code " << code << " row " << row;
            }
        }
    }

    PtnEditorFonts editor;
    QString missing;
    EXPECT_TRUE(editor.open(shippedFontFolder(), &missing)) << missing.toStdString();

    // The build puts the same files into the program folder.
    const QString bin = qEnvironmentVariable("SIGNSUITE_BIN_DIR");
    PtnFontSet fromBin;
    EXPECT_TRUE(LoadPtnFonts(fromBin, bin, PtnLoadMode::Player).ok) << bin.toStdString();
    EXPECT_TRUE(PtnEditorFonts().open(bin));
}

TEST(PtnLoad, PlayerStopsAtFirstMissingFileScoreEditorGoesOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int font = 0; font < kPtnFontCount; ++font) {
        const QString name = ptnFontInfo(font).fileName;
        if (font == 3 || font == 8)
            continue;
        // Lower-case names are found as well.
        ASSERT_TRUE(QFile::copy(shippedFontFolder() + "/" + name,
                                dir.filePath(font == 0 ? name.toLower() : name)));
    }
    // A file too short for its block counts as missing.
    QFile shortFile(dir.filePath("PCB1624.PTN"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(54 + 100, 'x'));
    shortFile.close();

    PtnFontSet player;
    PtnLoadResult r = LoadPtnFonts(player, dir.path(), PtnLoadMode::Player);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"XMB0816.PTN file not found"});
    EXPECT_TRUE(player.isLoaded(0));
    EXPECT_FALSE(player.isLoaded(4)); // never reached

    PtnFontSet score;
    r = LoadPtnFonts(score, dir.path(), PtnLoadMode::ScoreEditor);
    EXPECT_EQ(r.messages, (QStringList{"XMB0816.PTN not fount !!!", "PCB1624.PTN not fount !!!"}));
    EXPECT_TRUE(score.isLoaded(7));
    EXPECT_FALSE(score.isLoaded(8));
    const std::uint8_t* g = score.glyph(8, 'A');
    EXPECT_TRUE(std::all_of(g, g + 48, [](std::uint8_t b) { return b == 0; }));
}

// Lit columns per font, normal/bold/wide widths and advances.
TEST(PtnDraw, ColumnsStylesAndAdvances) {
    const PtnFontSet set = solidA();
    const int lit[kPtnFontCount] = {5, 7, 8, 8, 8, 10, 12, 16, 16};
    for (int font = 0; font < kPtnFontCount; ++font) {
        SCOPED_TRACE(font);
        const PtnFontInfo& info = ptnFontInfo(font);
        for (PtnStyle style : {PtnStyle::Normal, PtnStyle::Bold, PtnStyle::Wide}) {
            Layer layer;
            const auto x =
                DrawPtnString(layer.sink, 512, 256, 10, 20, set, {font, style, kRed, 0x00}, "A");
            ASSERT_TRUE(x);
            const int expectedLit = style == PtnStyle::Bold   ? lit[font] + 1
                                    : style == PtnStyle::Wide ? 2 * lit[font]
                                                              : lit[font];
            const int advance = style == PtnStyle::Bold   ? info.advance + 1
                                : style == PtnStyle::Wide ? 2 * info.advance
                                                          : info.advance;
            EXPECT_EQ(*x, 10 + advance);
            EXPECT_EQ(layer.count(20, 0, 512, kRed), expectedLit);
            EXPECT_EQ(layer.count(20 + info.cellHeight - 1, 0, 512, kRed), expectedLit);
            EXPECT_EQ(layer.count(20 + info.cellHeight, 0, 512, kRed), 0);
            // Fonts 0, 1 and 5 leave bit 7 unused: their first lit column is the cell's first.
            EXPECT_EQ(layer.at(10, 20), kRed);
        }
    }
}

TEST(PtnDraw, CellBackgroundBoldOrAndCodeMapping) {
    const PtnFontSet set = solidA();
    Layer layer;
    // The cell is filled with the background colour behind the glyph.
    DrawPtnString(layer.sink, 512, 256, 0, 0, set, {0, PtnStyle::Normal, kRed, 0x03}, "A");
    EXPECT_EQ(layer.at(5, 0), 0x03); // the blank sixth column
    EXPECT_EQ(layer.at(6, 0), 0x00);

    // Bold combines its cell at x by OR with what the layer holds.
    Layer bold;
    DrawPtnString(bold.sink, 512, 256, 50, 100, set, {0, PtnStyle::Bold, kRed, 0x00}, "A");
    EXPECT_EQ(bold.at(55, 100), kRed); // shifted copy lights column 5
    EXPECT_EQ(bold.at(56, 100), 0x00);
    Layer orBack;
    orBack.bytes[0] = 0x1C;
    DrawPtnString(orBack.sink, 512, 256, 0, 0, set, {0, PtnStyle::Bold, 0x00, 0x00}, "A");
    EXPECT_EQ(orBack.at(0, 0), 0x1C); // kept: OR with a black cell

    // Codes below 32 and above 180 draw as a space; code 180 lies past the small blocks.
    for (char code : {'\x05', '\xB5', '\xFF', '\xB4'}) {
        Layer l;
        const auto x = DrawPtnString(l.sink, 512, 256, 0, 0, set, {0, PtnStyle::Normal, kRed, 0},
                                     QByteArray(1, code));
        EXPECT_EQ(x, 6);
        EXPECT_EQ(l.count(0, 0, 512, kRed), 0);
    }
}

TEST(PtnDraw, ClippingAndFontIndexRules) {
    const PtnFontSet set = solidA();
    const PtnPen pen{2, PtnStyle::Normal, kRed, 0};
    Layer layer;
    // Left of 0 or above 0: not drawn, x still advances.
    EXPECT_EQ(DrawPtnString(layer.sink, 128, 32, -4, 0, set, pen, "AA"), 12);
    EXPECT_EQ(layer.count(0, 0, 512, kRed), 8); // only the second
    Layer above;
    EXPECT_EQ(DrawPtnString(above.sink, 128, 32, 0, -1, set, pen, "A"), 8);
    EXPECT_TRUE(std::all_of(above.bytes.begin(), above.bytes.end(), [](auto b) { return !b; }));
    // Right of the sign width: not drawn.
    Layer right;
    DrawPtnString(right.sink, 128, 32, 129, 0, set, pen, "A");
    EXPECT_EQ(right.count(0, 0, 512, kRed), 0);
    // A cell that reaches past the 512 x 256 plane keeps what fits.
    Layer edge;
    EXPECT_EQ(DrawPtnString(edge.sink, 512, 256, 508, 250, set, pen, "A"), 516);
    EXPECT_EQ(edge.count(250, 500, 512, kRed), 4);
    EXPECT_EQ(edge.at(511, 255), kRed);

    for (int font : {9, 10, 11, 12}) {
        Layer l;
        EXPECT_EQ(
            DrawPtnString(l.sink, 512, 256, 7, 0, set, {font, PtnStyle::Normal, kRed, 0}, "AAA"),
            7);
        EXPECT_EQ(l.count(0, 0, 512, kRed), 0);
    }
    for (int font : {-1, 13, 255})
        EXPECT_EQ(
            DrawPtnString(layer.sink, 512, 256, 0, 0, set, {font, PtnStyle::Normal, kRed, 0}, "A"),
            std::nullopt);
}

// The score editor's preview draws the same cells in full colour on a black picture.
TEST(PtnDraw, ScorePreviewInFullColour) {
    const PtnFontSet set = solidA();
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(0xFF000000);
    ImageSink sink(picture);
    const PtnPen pen{2, PtnStyle::Bold, scorePreviewColour(2), 0xFF000000};
    EXPECT_EQ(DrawPtnString(sink, 64, 32, 0, 0, set, pen, "AA"), 18);
    EXPECT_EQ(picture.pixel(8, 0), 0xFF00FFFFu); // cyan, one column wider
    EXPECT_EQ(picture.pixel(9, 0), 0xFF00FFFFu);
    EXPECT_EQ(scorePreviewColour(0), 0xFFFF0000u);
    EXPECT_EQ(scorePreviewColour(4), 0xFFFFFFFFu);
    EXPECT_EQ(scorePreviewColour(7), 0xFFFF0000u);
}

// The multi-line editor reads bit 7 as its first column in every font and reports glyphs
// it cannot read whole.
TEST(PtnEditor, ReadsOneGlyphAtATime) {
    QTemporaryDir dir;
    for (int font = 0; font < kPtnEditorFontCount; ++font) {
        const PtnFontInfo& info = ptnFontInfo(font);
        QByteArray bytes(info.headerBytes() + 97 * info.glyphBytes, '\0'); // codes 32..128
        // 'A': bit 7 of the first byte in row 0, the last byte's low bit in the last row.
        const int a = info.headerBytes() + ('A' - 32) * info.glyphBytes;
        bytes[a] = '\x80';
        bytes[a + info.glyphBytes - 1] = '\x01';
        if (font == 6)
            bytes.chop(info.glyphBytes / 2); // code 128 cut short
        QFile f(dir.filePath(info.editorFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    PtnEditorFonts editor;
    ASSERT_TRUE(editor.open(dir.path()));

    const auto g0 = editor.glyph(0, 'A');
    ASSERT_TRUE(g0);
    EXPECT_EQ(g0->width, 6);
    EXPECT_EQ(g0->height, 8);
    EXPECT_TRUE(g0->pixel(0, 0));
    EXPECT_FALSE(g0->pixel(5, 7)); // bit 0 is the eighth column, outside the 6-wide cell

    const auto g1 = editor.glyph(1, 'A');
    EXPECT_TRUE(g1->pixel(7, 7));
    const auto g5 = editor.glyph(5, 'A');
    EXPECT_EQ(g5->width, 11);
    EXPECT_TRUE(g5->pixel(0, 0));
    const auto g6 = editor.glyph(6, 'A');
    EXPECT_FALSE(g6->pixel(10, 15)); // the 16th bit lies beyond the cell

    EXPECT_TRUE(editor.glyph(6, 127));
    EXPECT_FALSE(editor.glyph(6, 128)); // shows "Font not found!"
    EXPECT_FALSE(editor.glyph(0, 200)); // past the end of the file

    // Drawn at zoom 2, wide doubles the width, bold adds one sign pixel OR-combined.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(0xFF000000);
    ImageSink sink(image);
    drawPtnEditorGlyph(sink, 0, 0, *g0, 2, PtnStyle::Bold, 0xFFFF0000, 0xFF000000);
    EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(3, 1), 0xFFFF0000u); // the bold copy
    EXPECT_EQ(image.pixel(4, 0), 0xFF000000u);

    QFile::remove(dir.filePath("XMB0816A.PTN"));
    PtnEditorFonts missing;
    QString name;
    EXPECT_FALSE(missing.open(dir.path(), &name));
    EXPECT_EQ(name, "XMB0816A.PTN");
    EXPECT_FALSE(missing.isOpen());
}
