// The score preview: pixels of a field in each kind and at the sign's edges, the clock and
// temperature texts, the zoom steps and the layout checks.
#include "tallo/core/preview.h"

#include <gtest/gtest.h>

namespace {

using signtext::ScoreDocument;
using signtext::ScoreTextType;
using tallo::blankPreview;
using tallo::composePreview;

// Font 0 with one glyph: "I" lights column 0 of every row.
fonts::PtnFontSet barFont() {
    const fonts::PtnFontInfo& info = fonts::ptnFontInfo(0);
    QByteArray block(info.blockBytes(), '\0');
    for (int row = 0; row < info.rows; ++row)
        block[('I' - 32) * info.glyphBytes + row] = char(1 << (info.firstBit - 8));
    fonts::PtnFontSet set;
    EXPECT_TRUE(set.setBlock(0, block));
    return set;
}

// The lit columns of row y as a string of '#' and '.'.
std::string row(const QImage& img, int y) {
    std::string s;
    for (int x = 0; x < img.width(); ++x)
        s += img.pixel(x, y) == 0xFF000000 ? '.' : '#';
    return s;
}

TEST(ScorePreview, OneFieldNormalBoldWideAndAtTheEdges) {
    const fonts::PtnFontSet set = barFont();
    struct Case {
        int x, kind;
        const char* text;
        const char* row;
    };
    const Case cases[] = {
        {1, 0, "II", ".#.....#......"},
        {1, 1, "II", ".##.....##...."},  // bold: one more column, pen + 1
        {1, 2, "II", ".##..........#"},  // wide: every column twice, pen x 2
        {9, 0, "III", ".........#...."}, // the second cell starts at 15 > 14: not drawn
        {14, 0, "I", "..............#"}, // at the width itself still drawn (clipped)
    };
    for (const Case& c : cases) {
        ScoreDocument d;
        d.fields[4].text = QString::fromLatin1(c.text);
        d.fields[4].x = c.x;
        d.fields[4].y = 2;
        d.fields[4].kind = c.kind;
        d.fields[4].colour = 2;
        QImage img = blankPreview(QSize(c.x == 14 ? 15 : 14, 12));
        composePreview(img, d, set, {});
        const std::string lit = c.x == 14 ? std::string(c.row) : std::string(c.row);
        EXPECT_EQ(row(img, 2), lit) << c.x << " kind " << c.kind;
        EXPECT_EQ(row(img, 9), lit);
        EXPECT_EQ(row(img, 1), std::string(size_t(img.width()), '.'));
        EXPECT_EQ(row(img, 10), std::string(size_t(img.width()), '.'));
        EXPECT_EQ(img.pixel(c.x == 14 ? 14 : c.x, 2), 0xFF00FFFF); // colour 2 shows cyan
    }
    // Below the sign height nothing is drawn; an empty field takes no part.
    ScoreDocument d;
    d.fields[0].text = QStringLiteral("I");
    d.fields[0].y = 13;
    d.fields[1].x = 3;
    QImage img = blankPreview(QSize(14, 12));
    composePreview(img, d, set, {});
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(row(img, y), std::string(14, '.'));
}

TEST(ScorePreview, ClockAndTemperatureTexts) {
    ScoreDocument d;
    const tallo::ClockTexts clock{QStringLiteral("11-4-02"), QStringLiteral("9:05 AM")};
    const std::pair<ScoreTextType, QByteArray> cases[] = {
        {ScoreTextType::ShowTime, "9:05 AM"},
        {ScoreTextType::ShowDate, "11-4-02"},
        {ScoreTextType::ShowDateTime, "11-4-02 9:05 AM"},
        {ScoreTextType::Celsius, "0C"},
        {ScoreTextType::Fahrenheit, "32F"},
        {ScoreTextType::Number, "25"},
    };
    EXPECT_FALSE(tallo::needsClock(d));
    for (const auto& [type, text] : cases) {
        d.fields[0].textType = int(type);
        d.fields[0].text = QStringLiteral("25");
        EXPECT_EQ(tallo::previewText(d, 0, clock), text);
    }
    d.fields[3].textType = int(ScoreTextType::ShowDate);
    EXPECT_TRUE(tallo::needsClock(d));
}

TEST(ScorePreview, ZoomStepsDropTheRemainder) {
    tallo::PreviewZoom z;
    z.reset(QSize(128, 48));
    const int sizes[][3] = {{150, 192, 72},  {200, 288, 108}, {250, 432, 162},
                            {300, 648, 243}, {350, 972, 364}, {400, 1458, 546}};
    for (const auto& s : sizes) {
        ASSERT_TRUE(z.zoomIn());
        EXPECT_EQ(z.percent(), s[0]);
        EXPECT_EQ(z.pictureSize(), QSize(s[1], s[2]));
    }
    EXPECT_FALSE(z.zoomIn());
    EXPECT_EQ(z.percent(), 400);
    ASSERT_TRUE(z.zoomOut());
    EXPECT_EQ(z.pictureSize(), QSize(972, 364));
    while (z.zoomOut()) {
    }
    EXPECT_EQ(z.percent(), 100);
    EXPECT_EQ(z.pictureSize(), QSize(128, 47)); // the remainders stay dropped
}

TEST(ScorePreview, LayoutChecks) {
    ScoreDocument d;
    d.fields[0].text = QStringLiteral("AB"); // font 0: 12 x 8 at 0,0
    d.fields[1].text = QStringLiteral("C");  // overlaps field 1
    d.fields[1].x = 11;
    d.fields[2].text = QStringLiteral("WIDE"); // wide font 8: 4 x 32 pixels from 100
    d.fields[2].x = 100;
    d.fields[2].font = 8;
    d.fields[2].kind = 2;
    d.fields[3].text = QStringLiteral("a}b");
    d.fields[3].y = 30;
    d.fields[4].textType = int(ScoreTextType::ShowTime); // empty: takes no part
    const QList<tallo::FieldExtent> e = tallo::fieldExtents(d, QSize(128, 48), {});
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0].rect, QRect(0, 0, 12, 8));
    EXPECT_TRUE(e[0].overlaps && e[1].overlaps);
    EXPECT_FALSE(e[0].outside);
    EXPECT_EQ(e[2].rect, QRect(100, 0, 128, 24));
    EXPECT_TRUE(e[2].outside);
    EXPECT_FALSE(e[2].overlaps || e[3].overlaps || e[3].outside);
    EXPECT_EQ(tallo::fieldsCutShort(d), QList<int>{3});
}

} // namespace
