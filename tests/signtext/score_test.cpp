/*
 * Tests exportScore and importScore. These turn a sign ID, a display time and a list of ScoreField
 * into the score TX2 text, and read that text back into a ScoreImport with its status, sign ID,
 * time and fields. Export is compared byte for byte, and import must read back what export wrote.
 * Import's header, command-limit and line-end rules are checked separately.
 */
#include "common/signtext/score.h"

#include <gtest/gtest.h>

namespace {

using signtext::ScoreField;
using signtext::ScoreTextType;

ScoreField field(const QByteArray& text, int x, int y, int font, int colour, int kind,
                 ScoreTextType type = ScoreTextType::String) {
    ScoreField f;
    f.oemText = text;
    f.x = x;
    f.y = y;
    f.font = font;
    f.colour = colour;
    f.kind = kind;
    f.textType = type;
    return f;
}

TEST(ScoreText, ExportExampleByteForByte) {
    // The empty third field writes no text command; the ShowTime field writes ^T2 in place of its
    // text, and 90 seconds becomes {K,00000130}.
    const QByteArray bytes = signtext::exportScore(
        7, 90,
        {field("HOME 12", 0, 0, 2, 0, 0),
         field("Show Time", 64, 0, 0, 1, 1, ScoreTextType::ShowTime), field("", 1, 1, 1, 1, 1)});
    EXPECT_EQ(bytes, "@@@@@@@@@@@@@@@@@@@@@@{P,N=07,M=ZOR}\r\n{F,SCORE.TX2}\r\n{W}\r\n"
                     "{T,X=000,Y=000,^F2^CR^S0HOME 12}\r\n{T,X=064,Y=000,^F0^CG^SB^T2}\r\n"
                     "{K,00000130}\r\n{E}");
    // The largest display time with no fields: only header, file name, {W}, the hold of 99 days
    // and end.
    EXPECT_EQ(
        signtext::exportScore(1, signtext::kMaxDisplayTime, {}),
        "@@@@@@@@@@@@@@@@@@@@@@{P,N=01,M=ZOR}\r\n{F,SCORE.TX2}\r\n{W}\r\n{K,99000000}\r\n{E}");
}

TEST(ScoreText, ImportReadsBackWhatExportWrote) {
    const QList<ScoreField> fields = {field("25", 10, 20, 8, 4, 2),
                                      field("2A", 0, 16, 3, 3, 0),
                                      field("x", 1, 2, 0, 2, 1, ScoreTextType::Celsius),
                                      field("x", 1, 2, 0, 1, 0, ScoreTextType::Fahrenheit),
                                      field("x", 1, 2, 0, 0, 0, ScoreTextType::ShowDateTime),
                                      field("x", 1, 2, 0, 0, 0, ScoreTextType::ShowDate)};
    const signtext::ScoreImport r = signtext::importScore(signtext::exportScore(42, 3661, fields));
    ASSERT_EQ(r.status, signtext::ScoreImportStatus::Ok);
    EXPECT_EQ(r.signId, 42);
    EXPECT_EQ(r.displayTime, 3661);
    ASSERT_EQ(r.fields.size(), 6);
    // The all-digit "25" comes back as Number, while "2A" keeps String; 3661 seconds round trips
    // as one hour, one minute and one second.
    EXPECT_EQ(r.fields[0], field("25", 10, 20, 8, 4, 2, ScoreTextType::Number));
    EXPECT_EQ(r.fields[1], fields[1]);
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(r.fields[i].textType, fields[i].textType);
        EXPECT_EQ(r.fields[i].colour, fields[i].colour);
        // Clock and temperature fields keep their type and colour, but their text is not exported,
        // so it comes back empty.
        EXPECT_TRUE(r.fields[i].oemText.isEmpty());
    }
}

TEST(ScoreText, ImportRules) {
    // Sign ID 00 is raised to 1; a wrong family mark is a format error with sign ID 1.
    EXPECT_EQ(signtext::importScore("@{P,N=00,M=ZOR}{E}").signId, 1);
    const signtext::ScoreImport bad = signtext::importScore("@{P,N=05,M=XOR}{T,X=000,Y=000,a}");
    EXPECT_EQ(bad.status, signtext::ScoreImportStatus::FormatError);
    EXPECT_EQ(bad.signId, 1);
    EXPECT_TRUE(bad.fields.isEmpty());

    // Only 20 text commands are taken; an escape stays in the text.
    QByteArray many = "@{P,N=05,M=ZOR}{W}";
    for (int i = 0; i < 21; ++i)
        many += "{T,X=000,Y=000,a/b}";
    const signtext::ScoreImport r = signtext::importScore(many + "{K,00000010}");
    EXPECT_EQ(r.fields.size(), 20);
    EXPECT_EQ(r.fields[0].oemText, "a/b");
    // A hold follows the commands, yet hasDisplayTime stays false here.
    EXPECT_FALSE(r.hasDisplayTime);

    // Line ends are skipped everywhere.
    const signtext::ScoreImport split = signtext::importScore(
        "@{P,N=0\r\n9,M=ZOR}\r\n{T,X=0\r\n12,Y=003,^C\r\nYhi}{K,0000\r\n0002}");
    EXPECT_EQ(split.signId, 9);
    ASSERT_EQ(split.fields.size(), 1);
    // ^C followed by Y gives colour 3 once the line end is skipped; font and kind are not stated
    // and read as 0.
    EXPECT_EQ(split.fields[0], field("hi", 12, 3, 0, 3, 0));
    EXPECT_EQ(split.displayTime, 2);
}

} // namespace
