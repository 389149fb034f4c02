#include "common/anx/anx.h"
#include "common/fonts/textrender.h"
#include "common/fonts/vorfont.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>

using namespace fonts;

namespace {

QString shippedFontFolder() {
    return qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/fonts";
}

struct GlyphSpec {
    int widthWord;
    QByteArray bits;
};

// A VOR file: height at 34, the offset table at 65, glyphs after it. Codes without a glyph
// point at offset 0xFFF0 (past the end).
QByteArray vorFile(int height, const std::map<int, GlyphSpec>& glyphs) {
    QByteArray bytes(kVorTableOffset + kVorTableBytes, '\0');
    bytes[kVorHeightOffset] = char(height);
    for (int c = 0; c < 256; ++c) {
        bytes[kVorTableOffset + 2 * c] = char(0xF0);
        bytes[kVorTableOffset + 2 * c + 1] = char(0xFF);
    }
    for (const auto& [code, g] : glyphs) {
        const int at = int(bytes.size());
        bytes[kVorTableOffset + 2 * code] = char(at & 0xFF);
        bytes[kVorTableOffset + 2 * code + 1] = char(at >> 8);
        bytes.append(char(g.widthWord & 0xFF)).append(char(g.widthWord >> 8)).append(g.bits);
    }
    return bytes;
}

// 'A': 5 x 7, every column lit in full. '.': 1 x 7, only the bottom row.
QByteArray smallFont() {
    return vorFile(7, {{'A', {5, QByteArray(5, '\x7F')}}, {'.', {1, QByteArray(1, '\x40')}}});
}

QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

constexpr QRgb kBack = 0xFF000080;
constexpr QRgb kText = 0xFFFFFF00;

int litColumns(const QImage& image, int row) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, row) == kText;
    return n;
}

} // namespace

TEST(VorGlyphs, MeasureAndReadChecks) {
    QTemporaryDir dir;
    const QString path = writeTemp(dir, "SMALL.FNT", smallFont());
    EXPECT_EQ(MeasureVorGlyph(path, 'A', {}), QSize(6, 7));
    EXPECT_EQ(MeasureVorGlyph(path, 'A', {2, 1, 0, 3}), QSize(7, 11));
    EXPECT_EQ(MeasureVorGlyph(path, 'B', {}), std::nullopt); // offset past the end
    EXPECT_EQ(MeasureVorGlyph(dir.filePath("NONE.FNT"), 'A', {}), std::nullopt);

    const VorFont font(smallFont());
    const auto a = font.glyph('A');
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->pixel(0, 0));
    EXPECT_TRUE(a->pixel(4, 6));
    EXPECT_FALSE(a->pixel(5, 0));
    const auto dot = font.glyph('.');
    EXPECT_FALSE(dot->pixel(0, 5));
    EXPECT_TRUE(dot->pixel(0, 6)); // bit 6 is row 6: bit 0 is the top

    // Short files: no height, no table entry, a width word cut in half, bits cut short.
    EXPECT_FALSE(VorFont(QByteArray(34, '\0')).height());
    EXPECT_FALSE(VorFont(smallFont().left(65 + 2 * 'A' + 1)).glyph('A'));
    const QByteArray whole = smallFont();
    const int aAt = (uchar(whole[65 + 2 * 'A'])) | (uchar(whole[65 + 2 * 'A' + 1]) << 8);
    EXPECT_FALSE(VorFont(whole.left(aAt + 1)).glyph('A'));
    EXPECT_FALSE(VorFont(whole.left(aAt + 2 + 4)).glyph('A'));
    EXPECT_TRUE(VorFont(whole.left(aAt + 2 + 5)).glyph('A'));
}

// The message editor takes the width word's low byte, the graphics editor all of it; a
// glyph of more than 50 bytes of bits is read whole.
TEST(VorGlyphs, WidthWordAndLargeGlyphs) {
    QByteArray wideBits(20 * 3, '\0');
    wideBits[19 * 3 + 2] = '\x80'; // last column, row 23
    const VorFont tall(vorFile(24, {{'W', {20, wideBits}}, {'X', {0x0102, QByteArray(258, 1)}}}));
    const auto w = tall.glyph('W');
    ASSERT_TRUE(w);
    EXPECT_EQ(w->bits.size(), 60);
    EXPECT_TRUE(w->pixel(19, 23));
    EXPECT_EQ(tall.glyph('X')->width, 2);
    EXPECT_EQ(tall.glyph('X', VorWidthWord::Whole), std::nullopt); // 258 x 3 bytes not there
    const VorFont huge(vorFile(255, {{'H', {0xFFFF, QByteArray(10, 1)}}}));
    EXPECT_EQ(huge.glyph('H', VorWidthWord::Whole), std::nullopt);
}

TEST(VorRender, CellsMarginsFrameAndEmptyText) {
    const VorFont font(smallFont());
    // Default margins: a blank column after every character.
    TextPicture p = RenderVorText(&font, "AA", kBack, kText, {}, false);
    ASSERT_EQ(p.image.size(), QSize(12, 7));
    EXPECT_TRUE(p.fontRead);
    EXPECT_EQ(litColumns(p.image, 0), 10);
    EXPECT_EQ(p.image.pixel(5, 3), kBack);
    EXPECT_EQ(p.image.pixel(6, 3), kText);
    // All margins 0: characters touch.
    p = RenderVorText(&font, "AA", kBack, kText, {0, 0, 0, 0}, false);
    EXPECT_EQ(p.image.size(), QSize(10, 7));
    EXPECT_EQ(litColumns(p.image, 3), 10);
    // Left and top margins move the glyph inside its cell.
    p = RenderVorText(&font, "A", kBack, kText, {2, 1, 0, 1}, false);
    EXPECT_EQ(p.image.size(), QSize(7, 9));
    EXPECT_EQ(p.image.pixel(1, 1), kBack);
    EXPECT_EQ(p.image.pixel(2, 1), kText);
    EXPECT_EQ(p.image.pixel(2, 8), kBack);

    p = RenderVorText(&font, "AA", kBack, kText, {}, true);
    for (QPoint pt : {QPoint(0, 0), QPoint(11, 0), QPoint(0, 6), QPoint(11, 6), QPoint(5, 0)})
        EXPECT_EQ(p.image.pixel(pt), 0xFFFFFFFFu);
    EXPECT_EQ(p.image.pixel(2, 3), kText);

    for (bool frame : {false, true}) {
        p = RenderVorText(QStringLiteral("/nonexistent/X.FNT"), "", kBack, kText, {}, frame);
        ASSERT_EQ(p.image.size(), QSize(10, 10));
        EXPECT_EQ(p.image.pixel(4, 4), kBack);
        EXPECT_EQ(p.image.pixel(0, 0), frame ? 0xFFFFFFFFu : kBack);
    }
}

// An unreadable glyph keeps the size of the one before it and stays background; the rest of
// the string is drawn. An unreadable file leaves every cell 0 x 0.
TEST(VorRender, UnreadableGlyphsAndFiles) {
    const VorFont font(smallFont());
    TextPicture p = RenderVorText(&font, "AB.", kBack, kText, {}, false);
    EXPECT_FALSE(p.fontRead);
    ASSERT_EQ(p.image.size(), QSize(6 + 6 + 2, 7));
    for (int x = 6; x < 12; ++x)
        for (int y = 0; y < 7; ++y)
            ASSERT_EQ(p.image.pixel(x, y), kBack);
    EXPECT_EQ(p.image.pixel(12, 6), kText);

    p = RenderVorText(&font, "BA", kBack, kText, {}, false);
    EXPECT_EQ(p.image.size(), QSize(6, 7)); // the first cell is 0 x 0

    QTemporaryDir dir;
    p = RenderVorText(dir.filePath("MISSING.FNT"), "AB", kBack, kText, {}, false);
    EXPECT_FALSE(p.fontRead);
    EXPECT_TRUE(p.image.isNull());
}

// A text object picks its font kind by name; colours are stored red in the low byte and the
// content is drawn in Windows-1252 codes.
TEST(VorRender, TextObjects) {
    QTemporaryDir dir;
    // 'A' as above and code 0xE9 (e acute) 2 columns wide.
    writeTemp(dir, "small.fnt",
              vorFile(7, {{'A', {5, QByteArray(5, '\x7F')}}, {0xE9, {2, QByteArray(2, 1)}}}));
    anx::TextObject object;
    object.fontName = "SMALL.FNT";
    object.backColour = 0x00FF0000; // blue
    object.textColour = 0x000000FF; // red
    object.content = QString::fromUtf8("A\u00E9");
    TextPicture p = renderTextObject(object, dir.path(), {}, false);
    EXPECT_TRUE(p.fontRead);
    ASSERT_EQ(p.image.size(), QSize(6 + 3, 7));
    EXPECT_EQ(p.image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(p.image.pixel(6, 0), 0xFFFF0000u);
    EXPECT_EQ(p.image.pixel(6, 1), 0xFF0000FFu);

    object.fontName = "NOFONT.FNT";
    EXPECT_FALSE(renderTextObject(object, dir.path(), {}, false).fontRead);

    object.fontName = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    object.fontSize = 12;
    object.content.clear();
    p = renderTextObject(object, dir.path(), {}, true);
    EXPECT_EQ(p.image.size(), QSize(12, 12));
}

TEST(VorFiles, ShippedFontsCoverWindows1252) {
    const QStringList names = vorFontFileNames(shippedFontFolder());
    ASSERT_GE(names.size(), 4);
    QSet<int> heights;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto font = VorFont::load(shippedFontFolder() + "/" + name);
        ASSERT_TRUE(font);
        ASSERT_TRUE(font->height());
        EXPECT_LE(*font->height(), 24);
        heights.insert(*font->height());
        for (int code = 32; code <= 255; ++code) {
            const auto g = font->glyph(std::uint8_t(code));
            ASSERT_TRUE(g) << code;
            EXPECT_GT(g->width, 0) << code;
        }
        // Proportional: "." is narrower than "W".
        EXPECT_LT(font->glyph('.')->width, font->glyph('W')->width);
        const TextPicture p =
            RenderVorText(&*font, QByteArray("\x80\xC4\xE9 Hello"), kBack, kText, {}, false);
        EXPECT_TRUE(p.fontRead);
    }
    EXPECT_GE(heights.size(), 4);
}

TEST(FontLists, NamesSizesAndChoice) {
    QTemporaryDir dir;
    for (const char* name : {"zeta.fnt", "ALPHA.FNT", "Mid.Fnt", "notes.txt"})
        writeTemp(dir, name, smallFont());
    EXPECT_EQ(vorFontFileNames(dir.path()), (QStringList{"ALPHA.FNT", "MID.FNT", "ZETA.FNT"}));
    EXPECT_EQ(editorFontList(dir.path(), false), vorFontFileNames(dir.path()));

    const QStringList framix = scalableFontSizes(SizeListOwner::MessageEditor);
    EXPECT_EQ(framix.size(), 20);
    EXPECT_EQ(framix.first(), "05");
    EXPECT_EQ(framix.last(), "72");
    const QStringList pixlet = scalableFontSizes(SizeListOwner::GraphicsEditor);
    EXPECT_EQ(pixlet.first(), "08");
    EXPECT_EQ(pixlet, framix.mid(3));

    EXPECT_TRUE(fontSizeList("PROP13.FNT", SizeListOwner::MessageEditor).isEmpty());
    // Arial when the list has it; else the desktop's sans-serif family with Windows fonts
    // on; else the first sign font. Both editors alike: a text typed at once is visible.
    const QString sans = desktopSansFamily();
    EXPECT_FALSE(sans.isEmpty());
    const QStringList withArial{"A.FNT", "Arial", "Courier", sans};
    const QStringList withoutArial{"A.FNT", "B.FNT", "Courier", sans};
    for (SizeListOwner owner : {SizeListOwner::MessageEditor, SizeListOwner::GraphicsEditor}) {
        EXPECT_EQ(initialFontIndex(withArial, true, owner), 1);
        EXPECT_EQ(initialFontIndex(withoutArial, true, owner), 3);
        EXPECT_EQ(initialFontIndex({"A.FNT", "B.FNT"}, false, owner), 0);
        EXPECT_EQ(initialFontIndex({"A.FNT"}, true, owner), 0); // no such family listed
        EXPECT_EQ(initialFontIndex({}, false, owner), -1);
    }

    // A script's "font NAME [SIZE]": a trailing number is the size, the rest the font.
    writeTemp(dir, "Two Words.fnt", smallFont());
    const struct {
        QString operand;
        QString name; // empty: refused
        std::optional<int> size;
    } fontCases[] = {
        {sans + " 12", sans, 12},
        {"\"" + sans + "\" 9", sans, 9},
        {sans.toUpper(), sans, std::nullopt},
        {"zeta.fnt 3", "ZETA.FNT", 3},
        {"two words.FNT", "TWO WORDS.FNT", std::nullopt},
        {"NoSuchFamily 12", "", 12},
        {"missing.fnt", "", std::nullopt},
        {"  ", "", std::nullopt},
    };
    for (const auto& c : fontCases) {
        const ScriptFont f = parseScriptFont(c.operand, dir.path());
        EXPECT_EQ(f.name, c.name) << c.operand.toStdString();
        EXPECT_EQ(f.error.isEmpty(), !c.name.isEmpty()) << c.operand.toStdString();
        if (!c.name.isEmpty())
            EXPECT_EQ(f.size, c.size) << c.operand.toStdString();
    }
    EXPECT_TRUE(parseScriptFont("NoSuchFamily 12", dir.path()).error.contains("\"NoSuchFamily\""));

    EXPECT_EQ(chooseFontSize(framix, "22"), "22");
    EXPECT_EQ(chooseFontSize(framix, "13"), "08");
    EXPECT_EQ(chooseFontSize({"10", "13"}, "07"), "10");
    EXPECT_EQ(chooseFontSize({}, "07"), QString());
}

// System fonts: the scalable families get the fixed lists, raster families their own sizes;
// the picture is the text's extent, an empty text a square of the point size.
TEST(WindowsFonts, SizeListsAndPictures) {
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    QString scalable, raster;
    for (const QString& f : families) {
        if (scalable.isEmpty() && QFontDatabase::isSmoothlyScalable(f))
            scalable = f;
        if (raster.isEmpty() && !QFontDatabase::isSmoothlyScalable(f) &&
            !QFontDatabase::pointSizes(f).isEmpty())
            raster = f;
    }
    ASSERT_FALSE(scalable.isEmpty());
    EXPECT_EQ(fontSizeList(scalable, SizeListOwner::MessageEditor),
              scalableFontSizes(SizeListOwner::MessageEditor));
    EXPECT_EQ(fontSizeList(scalable, SizeListOwner::GraphicsEditor),
              scalableFontSizes(SizeListOwner::GraphicsEditor));
    if (!raster.isEmpty()) {
        const QStringList sizes = fontSizeList(raster, SizeListOwner::MessageEditor);
        EXPECT_NE(sizes, scalableFontSizes(SizeListOwner::MessageEditor));
        EXPECT_EQ(sizes.size(), QSet<QString>(sizes.begin(), sizes.end()).size());
    }
    EXPECT_TRUE(editorFontList(QString(), true).contains(scalable));

    TextPicture empty = RenderWindowsText(scalable, 14, QString(), kBack, kText, false);
    EXPECT_EQ(empty.image.size(), QSize(14, 14));
    EXPECT_EQ(empty.image.pixel(7, 7), kBack);

    TextPicture text = RenderWindowsText(scalable, 12, "HI", kBack, kText, true);
    ASSERT_FALSE(text.image.isNull());
    EXPECT_GT(text.image.width(), 4);
    EXPECT_EQ(text.image.pixel(0, 0), 0xFFFFFFFFu);
    int lit = 0;
    for (int y = 1; y < text.image.height() - 1; ++y)
        lit += litColumns(text.image, y);
    EXPECT_GT(lit, 10);
}
