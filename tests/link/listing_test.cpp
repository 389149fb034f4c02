// The sign's listing as the remote panes of both consoles read it.
#include "common/link/signlisting.h"

#include <gtest/gtest.h>

namespace {

// A DOS-style directory listing with CRLF line ends: two header lines, the "." and ".." directory
// lines, four file lines, then the "file(s)" summary and the free-space line.
const QByteArray kListing = "\r\n"
                            " Volume in drive C is SIGN\r\n"
                            " Directory of C:\\\r\n"
                            "\r\n"
                            ".            <DIR>        11-04-02  9:00a\r\n"
                            "..           <DIR>        11-04-02  9:00a\r\n"
                            "LOGO     BMP         1,024 11-04-02  9:00a\r\n"
                            "CONFIG   SYS           200 11-04-02  9:00a\r\n"
                            "NEWS     ANX         8,192 11-04-02  9:00a\r\n"
                            "RUN      SCH            70 11-04-02  9:00a\r\n"
                            "        4 file(s)         9,486 bytes\r\n"
                            "  1,234,567 bytes free\r\n";

// With the second argument false, CONFIG SYS is left out, so three of the four file lines become
// entries in listing order; the label counts the kept entries (3, not the listing's 4) and adds
// the free-space line's figure after three spaces.
TEST(SignListing, NormalModeShowsOnlyMediaAndCountsThemInTheLabel) {
    const signlink::SignListing l = signlink::parseSignListing(kListing, false);
    ASSERT_EQ(l.entries.size(), 3);
    EXPECT_TRUE(l.entries[0].startsWith("LOGO     BMP"));
    EXPECT_TRUE(l.entries[2].startsWith("RUN      SCH"));
    EXPECT_EQ(l.freeSpaceText, "3 file(s)   1,234,567 bytes free");
}

// With true, the system file is kept, giving four entries and a count of 4.
TEST(SignListing, DebugModeShowsSystemFiles) {
    const signlink::SignListing l = signlink::parseSignListing(kListing, true);
    ASSERT_EQ(l.entries.size(), 4);
    EXPECT_TRUE(l.entries[1].startsWith("CONFIG   SYS"));
    EXPECT_EQ(l.freeSpaceText, "4 file(s)   1,234,567 bytes free");
}

TEST(SignListing, OddListingsDoNotBreakTheLabel) {
    // No "file(s)" line: every file line is kept and the label has no free-space part.
    EXPECT_EQ(signlink::parseSignListing("LOGO BMP 1\r\n", false).freeSpaceText, "1 file(s)   ");
    // Nothing after the "file(s)" line.
    EXPECT_EQ(signlink::parseSignListing("LOGO BMP 1\n 1 file(s) 1 bytes\n", false).freeSpaceText,
              "1 file(s)   ");
    // Empty input sets the empty flag instead of producing entries.
    EXPECT_TRUE(signlink::parseSignListing("", false).empty);
    // File lines after the "file(s)" line are not entries.
    EXPECT_EQ(
        signlink::parseSignListing(" 0 file(s)\n 5 bytes free\nLOGO BMP\n", true).entries.size(),
        0);
}

// An entry's first two columns become NAME.EXT in upper case; with no second column the dot is
// still added.
TEST(SignListing, EntryNamesAndSystemFiles) {
    EXPECT_EQ(signlink::signFileNameOfEntry("logo     bmp   1,024 11-04-02"), "LOGO.BMP");
    EXPECT_EQ(signlink::signFileNameOfEntry("README"), "README.");
    EXPECT_TRUE(signlink::isSystemFileName("CONFIG.SYS"));
    EXPECT_TRUE(signlink::isSystemFileName("PLAYER.EXE"));
    EXPECT_FALSE(signlink::isSystemFileName("LOGO.BMP"));
}

} // namespace
