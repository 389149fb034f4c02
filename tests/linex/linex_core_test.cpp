// The editor's core: line cells, message rules, the message file and the send path.
#include "common/fonts/ptneditorfonts.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"
#include "common/settings/linexini.h"
#include "common/signtext/signtext.h"
#include "linex/core/billline.h"
#include "linex/core/billrender.h"
#include "linex/core/document.h"
#include "linex/core/message.h"
#include "linex/core/sender.h"
#include "linex/core/sendmsg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace linex;

namespace {

// A page with one frame of text in the given font, colour, kind and alignment.
signtext::TPageData page(const QByteArray& text, char font = '5', char kind = '0',
                         const QByteArray& align = "L") {
    // The font, colour and kind strings hold one character per text character, the same length as
    // the text. The colour is always '0'.
    signtext::TPageData p;
    p.name = "Page 1";
    p.text[0] = text;
    p.font[0] = QByteArray(text.size(), font);
    p.color[0] = QByteArray(text.size(), '0');
    p.kind[0] = QByteArray(text.size(), kind);
    p.align[0] = align;
    return p;
}

// The cast keeps bytes 128 and above positive before they become the int code.
void typeText(BillLine& line, const QByteArray& text, int font = 5, int kind = 0) {
    for (char c : text)
        line.type(static_cast<unsigned char>(c), font, 0, kind);
}

// store fills four parallel strings (text, font, colour, kind); only the text is returned.
QByteArray lineText(const BillLine& line) {
    QByteArray t, f, c, k;
    line.store(t, f, c, k);
    return t;
}

// ---------------------------------------------------------------- line editor cells

TEST(BillLine, AcceptsCodes32To128Only) {
    // The caret is 1-based and stands on the next empty cell. After two accepted characters it is
    // at 3.
    BillLine line;
    for (int code : {31, 129, 255, 10})
        EXPECT_FALSE(line.type(code, 5, 0, 0).changed) << code;
    for (int code : {32, 128})
        EXPECT_TRUE(line.type(code, 5, 0, 0).changed) << code;
    EXPECT_EQ(line.count(), 2);
    EXPECT_EQ(line.caret(), 3);
}

TEST(BillLine, AFullLineDropsItsLastCharacterAndTheCaretStopsAtCell300) {
    // Font 0 is 6 pixels wide: 300 characters overrun any reasonable sign, so use a sign
    // wide enough for the caret to move freely.
    BillLine line(2000, 16);
    // kBillCells is 300, so this loop fills the line exactly.
    for (int i = 0; i < kBillCells; ++i)
        line.type('A' + i % 26, 0, 0, 0);
    EXPECT_EQ(line.count(), 300);
    EXPECT_EQ(line.caret(), 300); // never 301
    line.type('#', 0, 0, 0);      // at cell 300: replaces the last character
    EXPECT_EQ(line.cell(300).code, '#');
    EXPECT_EQ(line.caret(), 300);
    line.key(BillLine::Key::Right);
    EXPECT_EQ(line.caret(), 300);

    // Inserting at cell 1 shifts every cell right and drops cell 300 (the '#'). The new cell 300
    // is the old cell 299, which held 'A' + 298 % 26.
    line.key(BillLine::Key::Home);
    line.type('!', 0, 0, 0); // insert at the front, the last falls off
    EXPECT_EQ(line.count(), 300);
    EXPECT_EQ(line.cell(1).code, '!');
    EXPECT_EQ(line.cell(300).code, 'A' + 298 % 26);
}

TEST(BillLine, TypingAtTheRightEdgeInsertsButTheCaretStays) {
    // Font 5 is 11 sign pixels, drawn at 2 × 2 as 22 screen pixels. Two characters fill the
    // 22-pixel sign, so the caret cannot move past cell 2.
    BillLine line(22, 16); // two font-5 characters fill it (44 screen pixels)
    typeText(line, "AB");
    EXPECT_EQ(line.caret(), 2); // stuck before B: the line reached the edge
    // The insert happens at the caret (cell 2), so C lands between A and B.
    line.type('C', 5, 0, 0);
    EXPECT_EQ(lineText(line), "ACB");
    EXPECT_EQ(line.caret(), 2);
}

TEST(BillLine, EndRightAndLeftOnABC) {
    BillLine line;
    typeText(line, "ABC");
    line.key(BillLine::Key::Home);
    line.key(BillLine::Key::End);
    EXPECT_EQ(line.caret(), 3); // before C
    EXPECT_FALSE(line.key(BillLine::Key::Right).beep);
    EXPECT_EQ(line.caret(), 4);
    EXPECT_TRUE(line.key(BillLine::Key::Right).beep);
    EXPECT_EQ(line.caret(), 4);
    line.key(BillLine::Key::Home);
    EXPECT_TRUE(line.key(BillLine::Key::Left).beep);

    BillLine empty;
    empty.key(BillLine::Key::End);
    EXPECT_EQ(empty.caret(), 1);
}

TEST(BillLine, DeleteAndBackspace) {
    BillLine line;
    typeText(line, "ABCD");
    line.key(BillLine::Key::Backspace); // removes D
    EXPECT_EQ(lineText(line), "ABC");
    line.key(BillLine::Key::Home);
    EXPECT_FALSE(line.key(BillLine::Key::Backspace).changed);
    EXPECT_TRUE(line.key(BillLine::Key::Delete).changed);
    EXPECT_EQ(lineText(line), "BC");
    line.key(BillLine::Key::End);
    line.key(BillLine::Key::Right);
    EXPECT_FALSE(line.key(BillLine::Key::Delete).changed); // past the end: nothing
}

TEST(BillLine, WidthsAlignmentAndCaretFollowBoldAndWide) {
    BillLine line; // 288 x 16
    typeText(line, "A", 5, 0);
    typeText(line, "B", 5, 1);
    typeText(line, "C", 5, 2);
    // Plain font 5 is 11 pixels. Bold (kind 1) adds one, giving 12, and wide (kind 2) doubles it
    // to 22. widthOf(n) adds up the first n cells.
    EXPECT_EQ(line.widthOf(1), 11);
    EXPECT_EQ(line.widthOf(2), 11 + 12);
    EXPECT_EQ(line.widthOf(3), 11 + 12 + 22);
    // The caret's x is in screen pixels: 45 sign pixels × 2, plus 1.
    EXPECT_EQ(line.caretX(), 45 * 2 + 1);
    line.setAlignment("C");
    // The default line is 288 sign pixels, 576 on screen. Centring 90 screen pixels gives (576 −
    // 90) / 2 = 243. While focused, the line is drawn from the left edge whatever its alignment.
    EXPECT_EQ(line.paintOffset(false), (576 - 90) / 2);
    EXPECT_EQ(line.paintOffset(true), 0); // edited from the left edge
}

TEST(BillLine, AlignmentOffsets) {
    // 100 sign pixels of text: ten font-1 characters and two font-5 ones (80 + 22 = 102)...
    // so use font 0 (6 px) x 15 + font 2 (8 px) + 2 = exactly 100 with font 1 (8 px)
    BillLine line;
    // Ten font-1 characters give 80, so font 1 is 8 pixels. Four font-0 ones give 24 (6 each), for
    // 104. Two backspaces remove two font-0 cells to give 92, and one more font-1 'Z' gives 100.
    typeText(line, "ABCDEFGHIJ", 1); // 80
    typeText(line, "KLMN", 0);       // 24 -> 104
    line.key(BillLine::Key::Backspace);
    line.key(BillLine::Key::Backspace); // 92
    typeText(line, "Z", 1);             // 100
    ASSERT_EQ(line.widthOf(line.count()), 100);
    struct Case {
        QByteArray align;
        int offset;
    };
    // Offsets are in screen pixels: right is 576 − 200 = 376, centre is half that (188), left is
    // 0. An alignment code the line does not know gives −1.
    for (const Case& c : {Case{"R", 376}, Case{"C", 188}, Case{"L", 0}, Case{"X", -1}}) {
        line.setAlignment(c.align);
        EXPECT_EQ(line.paintOffset(false), c.offset) << c.align.constData();
    }
    BillLine wide;
    // 27 × 11 = 297 sign pixels exceeds 288. Right alignment is then held at 0 rather than going
    // negative.
    typeText(wide, QByteArray(27, 'W'), 5); // 297 pixels, wider than the sign
    wide.setAlignment("R");
    EXPECT_EQ(wide.paintOffset(false), 0);
}

TEST(BillLine, ClickPutsTheCaretUnderThePointer) {
    BillLine line;
    typeText(line, "ABC", 5); // right edges at 22, 44, 66 screen pixels
    line.click(0);
    EXPECT_EQ(line.caret(), 1);
    // 30 falls inside the second character (22 to 44), so the caret goes to cell 2. A click past
    // the text goes to the first empty cell.
    line.click(30);
    EXPECT_EQ(line.caret(), 2);
    line.click(500);
    EXPECT_EQ(line.caret(), 4); // the first empty cell
}

TEST(BillLine, StringsRoundTrip) {
    BillLine line;
    // load puts the caret back at 1.
    line.load("AB{", "561", "024", "012");
    QByteArray t, f, c, k;
    line.store(t, f, c, k);
    EXPECT_EQ(t, "AB{");
    EXPECT_EQ(f, "561");
    EXPECT_EQ(c, "024");
    EXPECT_EQ(k, "012");
    EXPECT_EQ(line.caret(), 1);
    // The text is cut to 300 cells, and empty attribute strings are accepted.
    line.load(QByteArray(350, 'x'), {}, {}, {});
    EXPECT_EQ(line.count(), 300);
}

TEST(BillLine, ShiftSelectsAndAnEditReplacesTheSelection) {
    BillLine line;
    typeText(line, "HELLO");
    line.key(BillLine::Key::Home);
    // The selection is the half-open cell range [start, end). Two Shift+Right presses from cell 1
    // cover cells 1 and 2, "HE".
    line.key(BillLine::Key::Right, true);
    line.key(BillLine::Key::Right, true);
    EXPECT_EQ(line.selectionStart(), 1);
    EXPECT_EQ(line.selectionEnd(), 3);
    EXPECT_EQ(cellsText(line.selectedCells()), "HE");
    line.key(BillLine::Key::Left); // a move without Shift drops it
    EXPECT_FALSE(line.hasSelection());

    line.key(BillLine::Key::End, true); // from cell 2 to before the last character
    EXPECT_EQ(cellsText(line.selectedCells()), "ELL");
    // Typing replaces the selected ELL with J, giving HJO, and the caret stands after J at cell 3.
    line.type('J', 5, 0, 0);
    EXPECT_EQ(lineText(line), "HJO");
    EXPECT_EQ(line.caret(), 3);

    line.selectAll();
    EXPECT_TRUE(line.key(BillLine::Key::Backspace).changed);
    EXPECT_EQ(line.count(), 0);
    EXPECT_EQ(line.caret(), 1);
}

TEST(BillLine, PasteTakesWhatTypingTakesAndWhatTheLineHasRoomFor) {
    // Text: Windows-1252 codes 32 to 128 only ("€" is 128; "Ä", "标", a line end are not).
    int refused = 0;
    // The arguments after the text are the current font, colour and kind (font 2 here). 'a', '€'
    // and 'b' are kept. 'Ä', '标' and the line end are refused and counted, giving 3.
    QList<BillCell> cells = cellsToPaste({}, QString::fromUtf8("a€Ä标\nb"), 2, 1, 0, &refused);
    EXPECT_EQ(refused, 3);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[1].code, 128);
    EXPECT_EQ(cells[2].font, 2);
    // Cell data keeps each cell's attributes; ones the editor does not offer become the
    // current ones.
    const QByteArray data = cellsData({BillCell{'x', 6, 5, 2}, BillCell{'y', 9, 9, 9}});
    // When cell data is given, the plain text is not used. Attributes the editor offers are kept
    // (font 6, kind 2). The 9s of the second cell are replaced by the current font 1 and colour 0.
    cells = cellsToPaste(data, "ignored", 1, 0, 0, &refused);
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(cells[0].font, 6);
    EXPECT_EQ(cells[0].kind, 2);
    EXPECT_EQ(cells[1].font, 1);
    EXPECT_EQ(cells[1].color, 0);

    // A nearly full line takes what fits and keeps its own characters.
    BillLine line(8000, 16);
    // With 298 of 300 cells used, only AB of ABCD fit. beep reports the loss, and the caret stands
    // after the inserted cells, at 3.
    typeText(line, QByteArray(298, 'o'), 0);
    line.key(BillLine::Key::Home);
    const BillEdit e = line.insert(cellsToPaste({}, "ABCD", 0, 0, 0, nullptr));
    EXPECT_TRUE(e.changed);
    EXPECT_TRUE(e.beep);
    EXPECT_EQ(lineText(line), "AB" + QByteArray(298, 'o'));
    EXPECT_EQ(line.caret(), 3);
}

// ---------------------------------------------------------------- history

TEST(MessageDocument, RunsOfTypingMergeAndTheHistoryIsBounded) {
    MessageDocument doc;
    doc.reset("/m/NEW.TXT", "Page 1");
    // Each edit passes the frame's four strings and the caret before and after. A Type edit merges
    // into the step before it when that step was also typing and its caret ended where this one
    // starts.
    const auto edit = [&](const QByteArray& from, int c0, const QByteArray& to, int c1,
                          LineEditKind kind) {
        const auto strings = [](const QByteArray& t) {
            return LineStrings{t, QByteArray(t.size(), '5'), QByteArray(t.size(), '0'),
                               QByteArray(t.size(), '0')};
        };
        doc.editLine(1, strings(from), c0, strings(to), c1, kind);
    };
    edit("", 1, "a", 2, LineEditKind::Type);
    edit("a", 2, "ab", 3, LineEditKind::Type);        // follows on: merged
    edit("ab", 1, "xab", 2, LineEditKind::Type);      // typed elsewhere: a step of its own
    edit("xab", 2, "xb", 2, LineEditKind::Delete);    // another kind
    edit("xb", 2, "xb", 2, LineEditKind::Delete);     // no change: no step
    edit("xb", 3, "xbzz", 5, LineEditKind::Other);    // a paste
    edit("xbzz", 5, "xbzzz", 6, LineEditKind::Other); // never merged
    // The five steps are: a+ab merged, xab, the delete, and the two pastes. The no-change delete
    // added none.
    EXPECT_EQ(doc.undoStack().count(), 5);
    EXPECT_EQ(doc.message().pages[0].text[0], "xbzzz");
    std::vector<EditPlace> shown;
    doc.onUndoRedo = [&](const EditPlace& p) {
        shown.push_back(p);
    };
    // onUndoRedo is told where each undone edit happened, so the editor can put frame and caret
    // back.
    for (int i = 0; i < 4; ++i)
        doc.undoStack().undo();
    EXPECT_EQ(doc.message().pages[0].text[0], "ab");
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown.back().frame, 1);
    EXPECT_EQ(shown.back().caret, 1); // where the caret stood before that typing
    doc.undoStack().undo();
    EXPECT_EQ(doc.message().pages[0].text[0], "");
    // Undoing back to the state left by reset clears modified.
    EXPECT_FALSE(doc.message().modified);

    // Page steps beyond the limit: the oldest go, the message stays whole.
    for (int i = 0; i < kUndoSteps + 50; ++i)
        doc.renamePage(0, QString::number(i));
    // Renames number 0 to kUndoSteps + 49, each a step. Only the newest kUndoSteps are kept
    // (renames 50 onward), and the typing steps are dropped as well.
    EXPECT_EQ(doc.undoStack().count(), kUndoSteps);
    while (doc.undoStack().canUndo())
        doc.undoStack().undo();
    // Undoing the oldest kept rename, number 50, restores the name set by rename 49.
    EXPECT_EQ(doc.message().pages[0].name, "49");
    EXPECT_TRUE(doc.message().modified); // the way back to the saved state is gone
}

// ---------------------------------------------------------------- drawing

class EditorFonts : public ::testing::Test {
protected:
    void SetUp() override {
        // The font files are copied into a temporary folder so a test can damage its copy without
        // touching the sources.
        const QDir src(qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/fonts");
        for (const char* name : {"CUR0507A.PTN", "CUR0707A.PTN", "XMI0816A.PTN", "XMB0816A.PTN",
                                 "PCB0816A.PTN", "VOR1016A.PTN", "CURI1216A.PTN"})
            ASSERT_TRUE(QFile::copy(src.filePath(name), dir.filePath(name))) << name;
    }
    QTemporaryDir dir;
};

TEST_F(EditorFonts, DrawsTwoByTwoAndReportsAnUnreadableGlyphOncePerFont) {
    // Font 3 cut short: glyphs beyond the cut cannot be read whole.
    QFile cut(dir.filePath("XMB0816A.PTN"));
    // Truncating the copy makes some font-3 glyphs unreadable, among them Z's.
    ASSERT_TRUE(cut.resize(22 + 16 * 40));
    fonts::PtnEditorFonts fonts;
    ASSERT_TRUE(fonts.open(dir.path()));
    BillRenderer renderer(fonts);
    QList<std::pair<int, int>> missing;
    renderer.setFontNotFoundHandler([&](int f, int c) { missing.append({f, c}); });

    BillLine line;
    line.type('A', 5, 0, 0);
    line.type('Z', 3, 1, 0);
    line.type('Y', 3, 2, 0);
    QImage img(line.pixelWidth() - 1, line.pixelHeight() - 1, QImage::Format_RGB32);
    // Painting three times checks that the handler fires once per font, not once per paint or per
    // character. Y's failure in the same font is not reported again.
    for (int i = 0; i < 3; ++i)
        renderer.paint(img, line, false);
    EXPECT_EQ(missing, (QList<std::pair<int, int>>{{3, 'Z'}}));

    // Every lit pixel is red, in 2 x 2 blocks.
    int lit = 0;
    // Only the first 22 screen columns, A's cell, are scanned. Colour 0 draws red, and each lit
    // sign pixel fills a 2 × 2 block.
    for (int y = 0; y + 1 < 32; y += 2)
        for (int x = 0; x + 1 < 22; x += 2) {
            const QRgb p = img.pixel(x, y);
            if (p != qRgb(0, 0, 0)) {
                ++lit;
                EXPECT_EQ(p, qRgb(255, 0, 0));
                EXPECT_EQ(img.pixel(x + 1, y + 1), p);
            }
        }
    EXPECT_GT(lit, 5);
    // The unreadable cells stay black.
    for (int x = 22; x < 22 + 32; ++x)
        for (int y = 0; y < 31; ++y)
            ASSERT_EQ(img.pixel(x, y), qRgb(0, 0, 0));
}

TEST_F(EditorFonts, BoldIsTheGlyphOredOneSignPixelRightAndRightAlignmentStartsAtTheEdge) {
    fonts::PtnEditorFonts fonts;
    ASSERT_TRUE(fonts.open(dir.path()));
    BillRenderer renderer(fonts);
    BillLine normal, bold;
    normal.type('W', 1, 4, 0);
    bold.type('W', 1, 4, 1);
    // The images are one screen pixel narrower and shorter than the 576 × 32 line, as a control
    // would be.
    QImage a(575, 31, QImage::Format_RGB32), b(575, 31, QImage::Format_RGB32);
    renderer.paint(a, normal, false);
    renderer.paint(b, bold, false);
    // Colour 4 draws white. Columns left of 0 count as unlit, so the shifted glyph has nothing at
    // its first two columns.
    const auto lit = [](const QImage& img, int x, int y) {
        return x >= 0 && img.pixel(x, y) == qRgb(255, 255, 255);
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(lit(b, x, y), lit(a, x, y) || lit(a, x - 2, y)) << x << "," << y;

    // Unfocused and right-aligned: the 9-pixel bold character ends at the right edge (the
    // control is one screen pixel narrower than the line).
    bold.setAlignment("R");
    renderer.paint(b, bold, false);
    // W in font 1 is 8 sign pixels; bold makes it 9, 18 on screen. In a 575-pixel image right
    // alignment starts at 576 − 18 = 558, so x up to 16 reaches the last column, 574.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(lit(b, 558 + x, y), lit(a, x, y) || lit(a, x - 2, y));
}

// ---------------------------------------------------------------- message rules

TEST(MessageName, TheRuleOfOpenAndSaveAs) {
    struct Case {
        const char* path;
        bool valid;
    };
    // Only the file name is checked: up to 8 characters before the dot and up to 3 after it, with
    // no spaces. A missing extension is accepted, and a space in the folder does not matter.
    // LONGNAME1 has 9 characters.
    for (const Case& c :
         {Case{"/m/HELLO.TXT", true}, Case{"/m/MY FILE.TXT", false},
          Case{"/m/LONGNAME1.TXT", false}, Case{"/m/ABCDEFGH.TXT", true}, Case{"/m/A.TEXT", false},
          Case{"/m/NOEXT", true}, Case{"/my dir/A.TXT", true}})
        EXPECT_EQ(isValidMessageName(c.path), c.valid) << c.path;
}

TEST(MessagePaths, AnLnxNameStandsForTheMessageBesideIt) {
    QTemporaryDir dir;
    const MessagePaths a = messagePaths(dir.filePath("HELLO.LNX"));
    EXPECT_EQ(a.text, dir.filePath("HELLO.TXT"));
    EXPECT_EQ(a.page, dir.filePath("HELLO.LNX"));
    const MessagePaths b = messagePaths(dir.filePath("NEWS.TXT"));
    EXPECT_EQ(b.text, dir.filePath("NEWS.TXT"));
    EXPECT_EQ(b.page, dir.filePath("NEWS.LNX"));
    // An existing page file in another case is the one used.
    QFile f(dir.filePath("news.lnx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // When only a differently cased page file exists, that file is used rather than a new one in
    // the text file's case.
    EXPECT_EQ(messagePaths(dir.filePath("NEWS.TXT")).page, dir.filePath("news.lnx"));
    // Two messages whose names differ only in case: each name keeps to its own files.
    for (const char* name : {"hello.lnx", "HELLO.LNX", "hello.txt", "HELLO.TXT"}) {
        QFile g(dir.filePath(name));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    }
    // When both cases exist, an exact-case match wins, so the two messages never share a file.
    const MessagePaths lower = messagePaths(dir.filePath("hello.lnx"));
    EXPECT_EQ(lower.page, dir.filePath("hello.lnx"));
    EXPECT_EQ(lower.text, dir.filePath("hello.txt"));
    EXPECT_EQ(messagePaths(dir.filePath("hello.txt")).page, dir.filePath("hello.lnx"));
    EXPECT_EQ(messagePaths(dir.filePath("HELLO.LNX")).text, dir.filePath("HELLO.TXT"));
    EXPECT_EQ(messagePaths(dir.filePath("HELLO.TXT")).page, dir.filePath("HELLO.LNX"));
}

TEST(Message, AddDeleteAndTheProposedName) {
    Message m;
    m.reset("/m/NEW.TXT", "Page 1");
    EXPECT_FALSE(m.modified);
    // The proposal is "Page" followed by current + 2: with one page and current 0 that is "Page
    // 2".
    EXPECT_EQ(m.proposedPageName(), "Page 2");
    m.addPage("B");
    m.addPage("C");
    m.current = 1; // second of three
    EXPECT_EQ(m.proposedPageName(), "Page 3");
    // addPage inserts after the current page, makes the new page current and marks the message
    // modified.
    m.addPage("X");
    EXPECT_EQ(m.pages.at(2).name, "X");
    EXPECT_EQ(m.current, 2);
    EXPECT_TRUE(m.modified);

    m.current = 3; // the last
    // Deleting the last page moves current back onto the new last page.
    EXPECT_TRUE(m.deletePage());
    EXPECT_EQ(m.current, 2);
    while (m.pages.size() > 1)
        m.deletePage();
    EXPECT_FALSE(m.deletePage()); // the last page stays

    while (!m.full())
        m.addPage("P");
    // 255 pages is the limit; the 256th is refused and the list is left as it was.
    EXPECT_EQ(m.pages.size(), 255);
    EXPECT_FALSE(m.addPage("one too many"));
    EXPECT_EQ(m.pages.size(), 255);
}

TEST(Message, SaveWritesThePageFileAndTheSignTextOfTheExample) {
    QTemporaryDir dir;
    signtext::TPageData p = page("AB", '5', '0', "C");
    p.func[0] = 1;
    settings::Tsysinfo info; // 4 x 16 on 288, send immediately
    const signtext::BuildOptions o = buildOptions(info, 1, false, dir.filePath("HELLO.LNX"));
    QString why;
    ASSERT_TRUE(saveMessage({p}, o, &why)) << why.toStdString();
    QFile txt(dir.filePath("HELLO.TXT"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    // In the T record, X is the centred start: "AB" in font 5 is 22 pixels, and (288 − 22) / 2 =
    // 133.
    EXPECT_EQ(txt.readAll(), QByteArray(22, '@') +
                                 "{P,N=01,M=ZOR}\r\n{F,HELLO.TXT}\r\n{W}\r\n"
                                 "{T,X=133,Y=000,^F5^CR^S0AB}\r\n{A,01,000,016,3}\r\n"
                                 "{K,00000005}\r\n{E}\r\n");
    // Reading the saved text file back gives the page's text and centre alignment.
    const signtext::PageFileResult back = openMessage(dir.filePath("HELLO.TXT"), 4);
    ASSERT_EQ(back.pages.size(), 1);
    EXPECT_EQ(back.pages[0].text[0], "AB");
    EXPECT_EQ(back.pages[0].align[0], "C");

    // A folder that cannot take the files: reported, nothing claimed.
    const signtext::BuildOptions bad = buildOptions(info, 1, false, "/proc/nope/HELLO.TXT");
    EXPECT_FALSE(saveMessage({p}, bad, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(Message, WarnsAboutWhatThePageFileOrTheSignCannotTake) {
    settings::Tsysinfo info;
    const QList<signtext::TPageData> fine = {page("HELLO")};
    // The two numbers are passed as 4 and the sign width; only the width changes between cases.
    EXPECT_TRUE(contentWarnings(fine, 4, 288).isEmpty());
    // 27 × 11 = 297 pixels is wider than the 288-pixel sign.
    EXPECT_EQ(contentWarnings({page(QByteArray(27, 'W'))}, 4, 288).size(), 1); // 297 px
    // 200 font-0 characters are 1200 pixels, well inside 2000, yet one warning is still given.
    EXPECT_EQ(contentWarnings({page(QByteArray(200, 'i'), '0')}, 4, 2000).size(), 1);
    EXPECT_EQ(contentWarnings({page(" AB")}, 4, 288).size(), 1);
    EXPECT_EQ(contentWarnings({page("\"AB\"")}, 4, 288).size(), 1);
}

TEST(Message, NamesTheSignCannotStoreAndLongListsInShort) {
    EXPECT_TRUE(nameProblem("/m/HELLO.TXT").isEmpty());
    // É and € are in the sign's set, and the Chinese folder name is ignored.
    EXPECT_TRUE(
        nameProblem(QString::fromUtf8("/标语/CAFÉ€.TXT")).isEmpty()); // the folder is no part
    // Each unsendable character is listed once, in the order it first appears.
    EXPECT_EQ(unsendableNameCharacters(QString::fromUtf8("/m/标语标.TXT")),
              QString::fromUtf8("标语"));
    EXPECT_EQ(nameProblem(QString::fromUtf8("/m/标语.TXT")),
              QString::fromUtf8("The sign cannot store the name 标语.TXT: the characters 标语 are "
                                "not in its character set. Save the message under another name."));

    QStringList lines;
    for (int i = 1; i <= 25; ++i)
        lines << QString::number(i);
    // Past the limit, the summary shows the first three lines and counts the rest: 25 − 3 = 22.
    // Exactly three lines get no tail.
    EXPECT_EQ(summary(lines, 3), "1\n2\n3\nand 22 more");
    EXPECT_EQ(summary(lines.mid(0, 3), 3), "1\n2\n3");
}

TEST(Message, StartIdAndSignAddress) {
    // Ids 1 to 99 are kept; anything else starts at 1.
    for (const auto& [in, out] : {std::pair{0, 1}, {1, 1}, {99, 99}, {100, 1}, {-3, 1}})
        EXPECT_EQ(startSignId(in), out) << in;
    EXPECT_EQ(signAddress("10.0.0.5").port, 3001);
    // Spaces are trimmed, and host and port are split at the colon. Without a port, 3001 is used.
    const SignAddress a = signAddress(" 127.0.0.1:4000 ");
    EXPECT_EQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 4000);
    // A port that is not a number leaves the whole text as the host.
    EXPECT_EQ(signAddress("sign.local:x").host, "sign.local:x");
}

// ---------------------------------------------------------------- message file

TEST(SendMsg, OneEmptyPageIsFiveRecordsWithA36ByteHeader) {
    settings::Tsysinfo info;
    signtext::TPageData empty;
    empty.name = "Page 1";
    const QList<QByteArray> cmds =
        signtext::buildSignText({empty}, buildOptions(info, 1, false, "/m/NEW.TXT"));
    // The records decoded from the encoded file are the header followed by the four commands.
    const QByteArray file = encodeSendMsg(cmds);
    bool truncated = true;
    const QList<QByteArray> records = decodeSendMsg(file, &truncated);
    EXPECT_FALSE(truncated);
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0].size(), 36);
    EXPECT_EQ(file.left(2), QByteArray("\x24\x00", 2));
    EXPECT_EQ(records[1], "{F,NEW.TXT}");
    EXPECT_EQ(records[2], "{W}");
    EXPECT_EQ(records[3], "{K,00000005}");
    EXPECT_EQ(records[4], "{E}");

    info.sendImmediately = 0;
    // Turning sendImmediately off leaves one command fewer.
    EXPECT_EQ(signtext::buildSignText({empty}, buildOptions(info, 1, false, "N.TXT")).size(), 4);

    // A cut file ends at the last whole record.
    EXPECT_EQ(decodeSendMsg(file.left(file.size() - 1), &truncated).size(), 4);
    // A file cut by one byte loses its last record; decoding keeps the 4 whole ones and flags the
    // cut.
    EXPECT_TRUE(truncated);
}

// ---------------------------------------------------------------- sender

TEST(Sender, TimeLeftFromTheRecordsStillToGo) {
    // Each record is counted at 0.15 seconds, and part seconds round up. 1 record gives 0.15,
    // shown as 0:01; 7 give 1.05, shown as 0:02; 2300 give 345 s, or 5:45; 51000 give 7650 s, or
    // 2:07:30.
    for (const auto& [records, text] : {std::pair{0, "Time left: 0:00"},
                                        {1, "Time left: 0:01"},
                                        {7, "Time left: 0:02"},
                                        {2300, "Time left: 5:45"},
                                        {51000, "Time left: 2:07:30"}})
        EXPECT_EQ(timeLeftText(records), text) << records;
}

// The virtual clock moves only when the test advances it, so the sender's 150 ms gaps are exact
// and instant. The memory transport records each write.
struct SenderRig {
    platform::VirtualClock clock;
    signlink::MemoryTransport link;
    MessageSender sender{clock};
    QStringList progress;
    std::optional<MessageSender::Result> result;
    QTemporaryDir dir;
    QString path = dir.filePath("SEND.MSG");

    SenderRig() {
        link.open();
        // Progress is kept as the text the dialog would show, so the counts can be compared
        // directly.
        sender.onProgress = [this](qint64 d, qint64 t) {
            progress << progressText(d, t);
        };
        sender.onFinished = [this](const MessageSender::Result& r) {
            result = r;
        };
    }
};

TEST(Sender, WritesOneRecordPerWrite150msApart) {
    SenderRig rig;
    ASSERT_TRUE(writeSendMsg(rig.path, {"{AAA}", "{B}", "{E}"}, nullptr));
    rig.sender.start(rig.path, rig.link);
    std::vector<std::int64_t> at;
    rig.link.setReceiveHandler({});
    // Advancing one millisecond at a time puts a timestamp on each write.
    while (!rig.result && rig.clock.hasPending()) {
        const std::size_t before = rig.link.writes().size();
        rig.clock.advance(1);
        if (rig.link.writes().size() != before)
            at.push_back(rig.clock.nowMs());
    }
    ASSERT_TRUE(rig.result);
    EXPECT_TRUE(rig.result->ok());
    EXPECT_EQ(rig.result->written, 3);
    EXPECT_EQ(rig.link.writes(), (std::vector<QByteArray>{"{AAA}", "{B}", "{E}"}));
    ASSERT_EQ(at.size(), 3u);
    EXPECT_GE(at[0], 150);
    EXPECT_GE(at[1] - at[0], 150);
    EXPECT_GE(at[2] - at[1], 150);
    // Each record counts two more than its own length: 5 + 2 = 7, 3 + 2 = 5 and 3 + 2 = 5, for a
    // total of 17.
    EXPECT_EQ(rig.progress, (QStringList{"[0007/0017]", "[0012/0017]", "[0017/0017]"}));
}

TEST(Sender, CancelEndsAfterTheRecordUnderWay) {
    SenderRig rig;
    ASSERT_TRUE(writeSendMsg(rig.path, {"{1}", "{2}", "{3}"}, nullptr));
    rig.sender.start(rig.path, rig.link);
    // At 200 ms the first write (at 150 ms or later) is done, and the next waits for its gap.
    rig.clock.advance(200); // first written, second waiting for its gap
    ASSERT_EQ(rig.link.writes().size(), 1u);
    // A stop request does not cut off the record already scheduled; it goes out and the send then
    // ends as Cancelled with 2 writes.
    rig.sender.requestStop();
    rig.clock.runUntilIdle();
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->outcome, MessageSender::Outcome::Cancelled);
    EXPECT_EQ(rig.link.writes().size(), 2u);
}

TEST(Sender, MissingEmptyOrRefusedLinkEndsWithItsWarning) {
    {
        SenderRig rig;
        rig.sender.start(rig.path, rig.link);
        rig.clock.runUntilIdle();
        // No file was written at rig.path, so the sender reports a missing file; the next block
        // writes one with no records.
        EXPECT_EQ(rig.result->error, kNoMessageFile);
    }
    {
        SenderRig rig;
        ASSERT_TRUE(writeSendMsg(rig.path, {}, nullptr));
        rig.sender.start(rig.path, rig.link);
        rig.clock.runUntilIdle();
        EXPECT_EQ(rig.result->error, kEmptyMessageFile);
    }
    {
        // A write that fails stops the send and is not called a success.
        SenderRig rig;
        ASSERT_TRUE(writeSendMsg(rig.path, {"{1}", "{2}"}, nullptr));
        rig.sender.start(rig.path, rig.link);
        // After 160 ms one record is out. Closing the link makes the next write fail, so written
        // stays 1 and the outcome is LinkFailed.
        rig.clock.advance(160);
        rig.link.close();
        rig.clock.runUntilIdle();
        EXPECT_EQ(rig.result->outcome, MessageSender::Outcome::LinkFailed);
        EXPECT_FALSE(rig.result->ok());
        EXPECT_EQ(rig.result->written, 1);
        EXPECT_FALSE(rig.result->error.isEmpty());
    }
}

// ---------------------------------------------------------------- send request

struct ControllerRig : SendController::Host {
    platform::VirtualClock clock;
    QStringList warnings;
    QStringList linkErrors;
    int begun = 0;
    signlink::MemoryTransport* socket = nullptr;
    QString host;
    quint16 port = 0;
    bool connectAtOnce = false;
    // The factory stands for opening a socket. It records the requested host and port, and the
    // controller owns the transport it returns; socket keeps only a plain pointer for the test.
    // Unless connectAtOnce is set, the connection stays pending until completeConnect.
    SendController controller{clock, *this, [this](const QString& h, quint16 p) {
                                  host = h;
                                  port = p;
                                  auto t = std::make_unique<signlink::MemoryTransport>();
                                  t->setConnectInBackground(!connectAtOnce);
                                  socket = t.get();
                                  return t;
                              }};
    void warn(const QString& t) override { warnings << t; }
    void linkError(const QString& t) override { linkErrors << t; }
    void beginSending() override { ++begun; }
};

TEST(SendController, SerialStartsAtTheNextTick) {
    ControllerRig rig;
    rig.controller.setTcp(false);
    rig.controller.start();
    rig.clock.advance(400);
    ASSERT_TRUE(rig.controller.requestSend(0, {}));
    // The controller ticks every 1000 ms from start, not from the request. The request at 400
    // begins at 400 + 600 = 1000.
    rig.clock.advance(599);
    EXPECT_EQ(rig.begun, 0);
    rig.clock.advance(1);
    EXPECT_EQ(rig.begun, 1);
    // No tick while the dialog is open.
    rig.clock.advance(5000);
    EXPECT_EQ(rig.begun, 1);
    // When sending ends, the serial link is no longer ready and nothing begins again without a new
    // request.
    rig.controller.sendingEnded();
    EXPECT_FALSE(rig.controller.linkReady());
    rig.clock.advance(5000);
    EXPECT_EQ(rig.begun, 1);
}

TEST(SendController, TcpRefusalsAndTheSecondSendWhileConnecting) {
    ControllerRig rig;
    rig.controller.start();
    // The first argument is the sign id. Id 0 gives kSignTableEmpty, and a blank address gives
    // kIpNotSet.
    EXPECT_FALSE(rig.controller.requestSend(0, "1.2.3.4"));
    EXPECT_FALSE(rig.controller.requestSend(1, "  "));
    EXPECT_EQ(rig.warnings, (QStringList{kSignTableEmpty, kIpNotSet}));

    ASSERT_TRUE(rig.controller.requestSend(1, "127.0.0.1:4100"));
    EXPECT_EQ(rig.host, "127.0.0.1");
    EXPECT_EQ(rig.port, 4100);
    // A second request while the first is still connecting is refused with kSystemBusy.
    EXPECT_FALSE(rig.controller.requestSend(1, "127.0.0.1"));
    EXPECT_EQ(rig.warnings.last(), kSystemBusy);
    rig.clock.advance(3000);
    EXPECT_EQ(rig.begun, 0); // still connecting
    // Sending begins only at a tick after the connection completes.
    rig.socket->completeConnect();
    rig.clock.advance(1000);
    EXPECT_EQ(rig.begun, 1);
    EXPECT_EQ(rig.controller.tcpLink(), rig.socket);
    rig.controller.sendingEnded();
    EXPECT_FALSE(rig.controller.socketActive());
    // A predicate that is never true just runs the clock for 100 ms, giving the socket's close
    // time to finish.
    rig.clock.runUntil([] { return false; }, 100);
    EXPECT_TRUE(rig.controller.requestSend(1, "127.0.0.1")); // idle again
}

TEST(SendController, AFailedConnectionIsReportedInTheLinksWords) {
    ControllerRig rig;
    rig.controller.start();
    ASSERT_TRUE(rig.controller.requestSend(1, "10.9.9.9"));
    // The link's own error text is passed to the host unchanged.
    rig.socket->raiseError("Connection refused");
    EXPECT_EQ(rig.linkErrors, QStringList{"Connection refused"});
    rig.clock.advance(3000);
    EXPECT_EQ(rig.begun, 0);
    EXPECT_FALSE(rig.controller.socketActive());
    // The failed socket is gone, but the request is still marked as pending.
    EXPECT_TRUE(rig.controller.sendRequested());
}

TEST(SendController, AConnectionThatNeverComesUpIsGivenUpAfterElevenSeconds) {
    ControllerRig rig;
    rig.controller.start();
    ASSERT_TRUE(rig.controller.requestSend(1, "127.0.0.1:4100"));
    // The wait runs exactly 11000 ms. At 10999 nothing is reported; at 11000 the socket is
    // dropped, the request is cleared, and the message names host and port.
    rig.clock.advance(10999);
    EXPECT_TRUE(rig.linkErrors.isEmpty());
    rig.clock.advance(1);
    EXPECT_EQ(rig.linkErrors, QStringList{"Connect fail: no connection to 127.0.0.1:4100"});
    EXPECT_FALSE(rig.controller.socketActive());
    EXPECT_FALSE(rig.controller.sendRequested());
    // Not busy any more; a connection that comes up in time is kept.
    ASSERT_TRUE(rig.controller.requestSend(1, "127.0.0.1:4100"));
    rig.clock.advance(5000);
    // A connection that completes at 5000 ms is within the limit, so no second error follows and
    // sending begins.
    rig.socket->completeConnect();
    rig.clock.advance(10000);
    EXPECT_EQ(rig.linkErrors.size(), 1);
    EXPECT_EQ(rig.begun, 1);
}

TEST(SerialPortSettings, PortAndSpeedFromTheirTables) {
    settings::Tsysinfo info;
    QString name;
    int baud = 0;
    info.port = 1;
    info.speed = 7;
    // Both fields index tables: port 1 is COM2 and speed 7 is 19200 baud.
    ASSERT_TRUE(serialPortSettings(info, &name, &baud));
    EXPECT_EQ(name, "COM2");
    EXPECT_EQ(baud, 19200);
    info.port = 4;
    // A port or speed index outside its table makes the call return false.
    EXPECT_FALSE(serialPortSettings(info, &name, &baud));
    info.port = 0;
    info.speed = 11;
    EXPECT_FALSE(serialPortSettings(info, &name, &baud));
}

} // namespace
