// The message editor's document rules, its files and its importers, without a window.
#include "common/anx/anx.h"
#include "common/fonts/textrender.h"
#include "common/settings/inifile.h"
#include "framix/core/editor.h"
#include "framix/core/importers.h"
#include "framix/core/operations.h"
#include "framix/core/panel.h"
#include "framix/core/script.h"
#include "videofixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace framix;

namespace {

// Shipped fonts from the source tree. Every test here that renders VOR text reads PROP10.FNT from
// this folder, so SIGNSUITE_SOURCE_DIR must be set.
QString fontFolder() {
    return qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/fonts";
}

// An RGB32 picture of one colour. It serves as frame content to import, replace or save.
QImage solid(int w, int h, QRgb c) {
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// A text object in the shipped PROP10.FNT. Colours are in the stored form with red in the low
// byte, so 0xFFFFFF draws white and 0 draws black.
anx::TextObject vorText(const QString& content) {
    anx::TextObject t;
    t.fontName = "PROP10.FNT";
    t.fontSize = 11;
    t.textColour = 0xFFFFFF;
    t.backColour = 0;
    t.content = content;
    return t;
}

// Makes an editor for the given sign size holding n blank frames of that size. Each insert goes
// after the current frame and becomes current, so the frames end up in insertion order with the
// last one current.
Editor editorWithBlanks(int n, QSize sign = {128, 32}) {
    Editor e(sign);
    for (int i = 0; i < n; ++i)
        e.insertBlank(sign.width(), sign.height());
    return e;
}

// The go-to caption of every frame in order, so a whole loop's markers can be compared in one
// expectation.
QStringList gotoCaptions(const Editor& e) {
    QStringList c;
    for (int i = 0; i < e.count(); ++i)
        c << e.gotoCaption(i);
    return c;
}

} // namespace

// On frame 5, go-to 2 with loop count 3 marks the frames this way. Frame 2 is the target ">".
// Frames 3 and 4 lie inside "< >". Frame 5 shows the target number "002". All three loop frames
// show count 3, and frames outside keep "---".
TEST(FramixGoto, LoopExampleMarksFramesAndCaptions) {
    Editor e = editorWithBlanks(6);
    // setCurrent takes a zero-based index, but go-to targets and captions count frames from 1.
    e.setCurrent(4); // frame 5
    ASSERT_TRUE(e.setGoto("2", "3").ok);
    EXPECT_EQ(gotoCaptions(e),
              (QStringList{"Go-To: ---, Loop: -", "Go-To:   >, Loop: 3", "Go-To: < >, Loop: 3",
                           "Go-To: < >, Loop: 3", "Go-To: 002, Loop: 3", "Go-To: ---, Loop: -"}));
    EXPECT_TRUE(e.modified());

    // Clear on frame 5 clears back to the previous target, not beyond.
    Editor two = editorWithBlanks(6);
    two.setCurrent(1);
    // The first loop goes from frame 2 back to frame 1, twice.
    ASSERT_TRUE(two.setGoto("1", "2").ok);
    two.setCurrent(4);
    // The second loop goes from frame 5 back to frame 3, four times, which leaves frame 3 free
    // between the loops.
    ASSERT_TRUE(two.setGoto("3", "4").ok);
    // Clearing on frame 5 removes only the loop whose go-to sits there, frames 3 to 5. The loop
    // over frames 1 and 2 keeps its markers.
    ASSERT_TRUE(two.clearGoto().ok);
    EXPECT_EQ(gotoCaptions(two),
              (QStringList{"Go-To:   >, Loop: 2", "Go-To: 001, Loop: 2", "Go-To: ---, Loop: -",
                           "Go-To: ---, Loop: -", "Go-To: ---, Loop: -", "Go-To: ---, Loop: -"}));
    // A second clear finds no go-to on frame 5. It reports kNoLoop and changes nothing.
    EXPECT_EQ(two.clearGoto().message, text::kNoLoop);
}

TEST(FramixGoto, RefusalsNameTheirReason) {
    // current is a zero-based frame index. target and loop are passed as the text typed into the
    // dialog, so "x" tests a value that is not a number.
    struct Case {
        int current;
        const char* target;
        const char* loop;
        const char* message;
    };
    // Six frames; frames 2..4 already form a loop with its go-to on frame 4.
    const Case cases[] = {
        {3, "1", "2", text::kJumpSet},
        {5, "0", "2", text::kInvalidTarget},
        {5, "7", "2", text::kInvalidTarget},
        {5, "x", "2", text::kInvalidTarget},
        {5, "5", "0", text::kLoopRange},
        {5, "5", "10", text::kLoopRange},
        {4, "5", "2", text::kIntersected},
        {4, "6", "2", text::kIntersected},
        {2, "1", "2", text::kIntersected},
        {5, "3", "2", text::kIntersected},
        // Frame T itself is free but the range reaches into the loop (overlap).
        {5, "1", "2", text::kIntersected},
    };
    // Each case starts again from six fresh frames with the loop from frame 4 back to frame 2, so
    // one refusal cannot affect the next case.
    for (const Case& c : cases) {
        Editor e = editorWithBlanks(6);
        e.setCurrent(3);
        ASSERT_TRUE(e.setGoto("2", "3").ok);
        e.setCurrent(c.current);
        // Captions before the attempt. A refused setGoto must leave every frame's markers exactly
        // as they were.
        const auto before = gotoCaptions(e);
        const Outcome o = e.setGoto(c.target, c.loop);
        EXPECT_FALSE(o.ok) << c.current << " " << c.target;
        EXPECT_EQ(o.message, c.message) << c.current << " " << c.target << " " << c.loop;
        EXPECT_EQ(gotoCaptions(e), before);
    }
    // After the loop a new one may start on the next free frame.
    Editor e = editorWithBlanks(6);
    e.setCurrent(3);
    ASSERT_TRUE(e.setGoto("2", "3").ok);
    e.setCurrent(5);
    // On frame 6, target 5 lies after the loop over frames 2 to 4, so this loop is taken. A loop
    // count of 9 is accepted, while 10 is refused in the table above.
    EXPECT_TRUE(e.setGoto("5", "9").ok);
}

// A travel frame scrolls over a background frame. Which frame that is depends on the frame the
// travel frame is inserted after.
TEST(FramixTravel, BackgroundFollowsTheFrameBefore) {
    anx::TextObject t = vorText("HELLO");
    // After a frame without background: that frame becomes one.
    Editor e = editorWithBlanks(2);
    // Two blanks leave frame 2 current. The travel frame becomes frame 3, and frame 2 is made a
    // background naming itself. Both frames therefore hold 2: the caption says "set" on the frame
    // that is its own background and "002" on the travel frame.
    ASSERT_TRUE(e.insertTravel(t).ok);
    EXPECT_EQ(e.frames()[1].background, 2);
    EXPECT_EQ(e.frames()[2].background, 2);
    EXPECT_EQ(e.backgroundCaption(1), "Background: set");
    EXPECT_EQ(e.backgroundCaption(2), "Background: 002");
    // The label carries the travel speed letter, which is C on a new travel frame.
    EXPECT_EQ(e.travelLabel(2), "Travel(C)");
    // After a frame that names a background: the same number.
    e.setCurrent(0);
    // Frame 1 is made a background, then frame 2 is cleared of one. A travel frame inserted after
    // frame 1 must therefore take number 1.
    e.setBackground(true);
    e.setCurrent(0);
    e.setCurrent(1);
    e.setBackground(false);
    e.setCurrent(0);
    ASSERT_TRUE(e.insertTravel(t).ok);
    // The new travel frame sits at index 1, directly after the background frame it names.
    EXPECT_EQ(e.frames()[1].background, 1);
    // In an empty message there is nothing to scroll over.
    Editor empty({128, 32});
    // With no frames there is no background to scroll over. The travel frame becomes the only
    // frame, with background 0 and the text as its only text object.
    ASSERT_TRUE(empty.insertTravel(t).ok);
    EXPECT_EQ(empty.frames()[0].background, 0);
    EXPECT_TRUE(empty.frames()[0].isTravel());
    EXPECT_EQ(empty.frames()[0].texts.size(), 1);
}

TEST(FramixFitting, AskStretchCropAndUnchanged) {
    const QSize sign(128, 32);
    QImage big = solid(300, 200, qRgb(0, 0, 255));
    big.setPixel(0, 0, qRgb(255, 0, 0));
    // 300 x 200 exceeds the 128 x 32 sign in both directions, so the question is needed. Its text
    // states both sizes as shown.
    EXPECT_TRUE(needsFitting(big.size(), sign));
    EXPECT_EQ(fitQuestion(big.size(), sign),
              "Your selected image size (300 X 200) is bigger than your signs matrix "
              "configuration (128 X 32).  Would you like to stretch the image to fit?");
    EXPECT_EQ(fitPicture(big, sign, true).size(), sign);
    const QImage crop = fitPicture(big, sign, false);
    EXPECT_EQ(crop.size(), sign);
    // Cropping keeps the top-left part of the picture, so the red corner pixel survives at (0, 0).
    EXPECT_EQ(crop.pixel(0, 0), qRgb(255, 0, 0));
    // A picture that fits is left at its own size even when stretching is asked for.
    EXPECT_EQ(fitPicture(solid(64, 16, 0xFF00FF00), sign, true).size(), QSize(64, 16));
    // Only the width is too large here. Cropping cuts the width to 128 and keeps the height of 20.
    EXPECT_EQ(fitPicture(solid(300, 20, 0xFF00FF00), sign, false).size(), QSize(128, 20));

    // Through an import the question is asked once and the answer taken.
    QTemporaryDir dir;
    ASSERT_TRUE(big.save(dir.filePath("BIG.BMP"), "BMP"));
    // The import is run once with each answer. Each time the hook must be asked exactly once, with
    // the picture's size and the sign's size.
    for (bool yes : {true, false}) {
        Editor e(sign);
        int asked = 0;
        ImportHooks hooks;
        hooks.askStretch = [&](QSize p, QSize s) {
            ++asked;
            EXPECT_EQ(p, QSize(300, 200));
            EXPECT_EQ(s, sign);
            return yes;
        };
        ASSERT_TRUE(insertFromFile(e, dir.filePath("BIG.BMP"), hooks).ok);
        EXPECT_EQ(asked, 1);
        const EditorFrame& f = e.frames()[0];
        EXPECT_EQ(QSize(f.record.w, f.record.h), sign);
        // A picture imported from a file starts with speed 'C'.
        EXPECT_EQ(f.record.speed, 'C');
        if (!yes) {
            EXPECT_EQ(f.raw.pixel(0, 0), qRgb(255, 0, 0)); // the top-left corner
        }
        // The picture is blue except for one corner pixel, so the bottom-right pixel is blue
        // whether it was stretched or cropped.
        EXPECT_EQ(f.raw.pixel(127, 31), qRgb(0, 0, 255));
    }
}

TEST(FramixFunctions, DialogRulesAndStoredString) {
    // The functions dialog offers 32 named functions.
    EXPECT_EQ(functionNames().size(), 32);
    EXPECT_EQ(appendFunctionCode("AB", 'W'), std::optional<QString>("ABW"));
    // A function letter already in the string is refused with nullopt rather than added twice.
    EXPECT_EQ(appendFunctionCode("AB", 'A'), std::nullopt);         // already there
    // "A500BWLlRr" is already ten characters, so an eleventh is refused.
    EXPECT_EQ(appendFunctionCode("A500BWLlRr", 'U'), std::nullopt); // eleventh character
    EXPECT_EQ(speedEntry('A'), 0);
    // speedEntry maps the letters from 'A' upward to list indexes from 0, so 'E' gives 4. A frame
    // with no speed set (0) maps to index 2.
    EXPECT_EQ(speedEntry('E'), 4);
    EXPECT_EQ(speedEntry(0), 2);
    Editor e = editorWithBlanks(1);
    e.setModified(false);
    // setFunctions keeps only the first ten characters. The speed letter 'D' is named "Fast".
    e.setFunctions("A500BWLlRrXYZ", 'D');
    EXPECT_EQ(e.frames()[0].record.functions, "A500BWLlRr");
    EXPECT_EQ(Editor::speedName(e.frames()[0].record.speed), "Fast");
    EXPECT_TRUE(e.modified());
}

TEST(FramixFrames, DeleteInsertPositionsAndModified) {
    Editor e({128, 32});
    // An empty message shows "0/0" and a background caption of 000 for current index -1. Once it
    // has frames the label reads "N of M".
    EXPECT_EQ(e.positionLabel(), "0/0");
    EXPECT_EQ(e.backgroundCaption(e.current()), "Background: 000");
    ASSERT_TRUE(e.insertBlank(128, 32).ok);
    EXPECT_EQ(e.positionLabel(), "1 of 1");
    // A blank frame starts with no speed set.
    EXPECT_EQ(e.frames()[0].record.speed, 0);
    ASSERT_TRUE(e.deleteCurrent().ok);
    EXPECT_EQ(e.positionLabel(), "0/0");
    // Deleting the only frame leaves no current frame, and a second delete is refused.
    EXPECT_EQ(e.current(), -1);
    EXPECT_FALSE(e.deleteCurrent().ok);

    // Inserts go after the current frame; deleting the last frame moves back.
    e.insertBlank(10, 10);
    e.insertBlank(20, 20);
    e.setCurrent(0);
    e.insertBlank(30, 30);
    // The 30-wide frame goes in after index 0, which pushes the 20-wide frame to index 2, and it
    // becomes current.
    EXPECT_EQ(e.current(), 1);
    EXPECT_EQ(e.frames()[1].record.w, 30);
    EXPECT_EQ(e.frames()[2].record.w, 20);
    e.setCurrent(2);
    e.deleteCurrent();
    // Deleting the last frame makes the new last frame current.
    EXPECT_EQ(e.current(), 1);

    // Every edit marks the message modified; opening clears it.
    struct Step {
        const char* name;
        std::function<void(Editor&)> edit;
    };
    // The renderer the text steps need. newText measures text with it.
    TextRenderer r(fontFolder(), {});
    const Step steps[] = {
        {"functions",
         [](Editor& x) {
             x.setFunctions("B", 'C');
         }},
        {"speed",
         [](Editor& x) {
             x.setTravelSpeed('A');
         }},
        {"text",
         [&](Editor& x) {
             x.newText(vorText("A"), -1, r);
         }},
        {"background",
         [](Editor& x) {
             x.setBackground(true);
         }},
        {"insert",
         [](Editor& x) {
             x.insertBlank(4, 4);
         }},
        {"replace",
         [](Editor& x) {
             x.replacePicture(solid(4, 4, 0xFFFFFFFF));
         }},
        {"delete",
         [](Editor& x) {
             x.deleteCurrent();
         }},
        {"move picture",
         [](Editor& x) {
             x.movePicture(3, 3);
         }},
    };
    // Each step starts from two frames with the 8 x 8 second frame current and the modified flag
    // cleared. Every edit alone must therefore set the flag, including delete and move picture.
    for (const Step& s : steps) {
        Editor x = editorWithBlanks(1);
        x.insertBlank(8, 8);
        x.setModified(false);
        s.edit(x);
        EXPECT_TRUE(x.modified()) << s.name;
    }
}

namespace {

// Go-to target, background and loop count of every frame: "t2 b0 l3".
QStringList markers(const Editor& e) {
    QStringList m;
    // One marker string per frame in frame order. A frame with no go-to shows t0, and a frame
    // outside any loop shows l0.
    for (const EditorFrame& f : e.frames())
        m << QStringLiteral("t%1 b%2 l%3").arg(f.target).arg(f.background).arg(f.record.loopCount);
    return m;
}

// Blank frames on a 64 x 16 sign with a go-to set on frame goTo, counted from 1. A refused go-to
// fails the calling test, but the editor is still returned.
Editor loopOverBlanks(int frames, int goTo, const char* target, const char* loop) {
    Editor e = editorWithBlanks(frames, {64, 16});
    e.setCurrent(goTo - 1);
    EXPECT_TRUE(e.setGoto(target, loop).ok);
    return e;
}

} // namespace

TEST(FramixFrames, LoopCountsLieOnlyWithinLoopsAfterFrameOperations) {
    // The go-to frame deleted: its loop goes with it, and a new loop over the frames works.
    Editor e = loopOverBlanks(5, 5, "2", "3");
    // Deleting frame 5, which holds the go-to, removes the whole loop. All four remaining frames
    // read t0 b0 l0.
    ASSERT_TRUE(e.deleteCurrent().ok);
    EXPECT_EQ(markers(e), QStringList(4, "t0 b0 l0"));
    // Frame 4 holds no go-to now, so clearing reports kNoLoop. A new loop over the same frames is
    // then accepted.
    e.setCurrent(3);
    EXPECT_EQ(e.clearGoto().message, text::kNoLoop);
    EXPECT_TRUE(e.setGoto("2", "3").ok);

    struct Case {
        const char* name;
        std::function<void(Editor&)> operation;
        QStringList markers;
        int notes;
    };
    const Case cases[] = {
        {"a frame inserted before the loop moves it along",
         [](Editor& x) {
             // Every case starts from five frames where frame 4 jumps back to frame 2 three times:
             // l0, l3, l3, t2 l3, l0. A frame inserted at the front moves the loop to frames 3 to
             // 5, so the go-to now sits on the fifth of six frames and names target 3.
             x.setCurrent(0);
             x.insertBlank(8, 8);
         },
         {"t0 b0 l0", "t0 b0 l0", "t0 b0 l3", "t0 b0 l3", "t3 b0 l3", "t0 b0 l0"},
         0},
        {"a frame inserted inside the loop joins it",
         [](Editor& x) {
             x.setCurrent(2);
             // Inserted after frame 3, the new frame lies inside the loop. It takes count 3, and
             // the go-to moves to frame 5 but still names frame 2.
             x.insertBlank(8, 8);
         },
         {"t0 b0 l0", "t0 b0 l3", "t0 b0 l3", "t0 b0 l3", "t2 b0 l3", "t0 b0 l0"},
         0},
        {"the target deleted clears the loop and says so",
         [](Editor& x) {
             x.setCurrent(1);
             // Deleting frame 2, the target, clears the whole loop and leaves one note.
             x.deleteCurrent();
         },
         {"t0 b0 l0", "t0 b0 l0", "t0 b0 l0", "t0 b0 l0"},
         1},
        {"the go-to moved before its target clears the loop and says so",
         [](Editor& x) {
             x.setCurrent(3);
             // Moving frame 4 (index 3), the go-to, to the front puts it before its target. The
             // loop is cleared and one note is left.
             x.moveCurrent(0);
         },
         {"t0 b0 l0", "t0 b0 l0", "t0 b0 l0", "t0 b0 l0", "t0 b0 l0"},
         1},
        {"a frame moved into the loop joins it",
         [](Editor& x) {
             x.setCurrent(4);
             // Frame 5, outside the loop, moved to index 2 lands between the target and the go-to.
             // It takes count 3, and the go-to ends on index 4.
             x.moveCurrent(2);
         },
         {"t0 b0 l0", "t0 b0 l3", "t0 b0 l3", "t0 b0 l3", "t2 b0 l3"},
         0},
    };
    for (const Case& c : cases) {
        Editor x = loopOverBlanks(5, 4, "2", "3");
        // Empties the notes first, so the count below holds only what this operation left.
        x.takeNotes();
        c.operation(x);
        EXPECT_EQ(markers(x), c.markers) << c.name;
        EXPECT_EQ(x.takeNotes().size(), c.notes) << c.name;
        // Undo gives the loop back as it was.
        x.undo();
        EXPECT_EQ(markers(x), markers(loopOverBlanks(5, 4, "2", "3"))) << c.name;
    }
}

TEST(FramixFrames, BackgroundNumbersFollowTheirFrames) {
    TextRenderer r(fontFolder(), {});
    Editor e = editorWithBlanks(3);
    // Three blanks leave frame 3 current. It becomes the background of the new frame 4, and both
    // hold b3.
    e.insertTravel(vorText("Go")); // frame 3 becomes the background of frame 4
    e.setCurrent(0);
    // Deleting frame 1 renumbers the frames. Both references move from 3 to 2 and still name the
    // same frame.
    ASSERT_TRUE(e.deleteCurrent().ok);
    EXPECT_EQ(markers(e), (QStringList{"t0 b0 l0", "t0 b2 l0", "t0 b2 l0"}));
    EXPECT_EQ(e.backgroundCaption(1), "Background: set");
    // Moved to the front, the background frame takes its references along.
    e.setCurrent(1);
    // The background frame moved to the front becomes frame 1. The travel frame's reference
    // follows it from 2 to 1, and the frame in between keeps b0.
    ASSERT_TRUE(e.moveCurrent(0).ok);
    EXPECT_EQ(markers(e), (QStringList{"t0 b1 l0", "t0 b0 l0", "t0 b1 l0"}));
    EXPECT_EQ(e.backgroundCaption(0), "Background: set");
    // Deleted, the travel frame's background is cleared, not handed to another picture.
    e.takeNotes();
    e.setCurrent(0);
    // Deleting the background frame clears the travel frame's number to 0 rather than leaving it
    // on another frame, and leaves one note.
    ASSERT_TRUE(e.deleteCurrent().ok);
    EXPECT_EQ(markers(e), (QStringList{"t0 b0 l0", "t0 b0 l0"}));
    EXPECT_EQ(e.takeNotes(),
              QStringList{"Frame 2: background 1 named the deleted frame and was cleared."});

    // A travel frame after a frame whose background lies behind it takes that background
    // as it is numbered once the travel frame is in.
    Editor f = editorWithBlanks(3);
    f.setCurrent(1);
    // Frame 2 names frame 3 as its background before the travel frame is inserted after it.
    f.currentFrame()->background = 3;
    ASSERT_TRUE(f.insertTravel(vorText("Go")).ok);
    // The travel frame takes index 2 and pushes old frame 3 to frame 4. Frame 2's reference is
    // renumbered to 4, and the travel frame takes that same 4.
    EXPECT_EQ(markers(f), (QStringList{"t0 b0 l0", "t0 b4 l0", "t0 b4 l0", "t0 b0 l0"}));
}

TEST(FramixUndo, OneStepPerActionAndModifiedFollowsTheCleanState) {
    TextRenderer r(fontFolder(), {});
    Editor e({64, 16});
    // A fresh editor has nothing to undo.
    EXPECT_FALSE(e.undo());
    e.insertBlank(64, 16);
    int i = -1;
    ASSERT_TRUE(e.newText(vorText("A"), -1, r, &i).ok);
    // The inserted blank and the new text are one undo step each.
    EXPECT_EQ(e.undoStack().count(), 2);
    // Typing into one text object is one step however many characters.
    for (const char* content : {"AB", "ABC", "ABCD"}) {
        anx::TextObject t = e.frames()[0].texts[0];
        t.content = content;
        // Repeated updates of the same text object merge into one step, so three updates bring the
        // count from 2 to 3, not to 5.
        e.updateText(0, t);
    }
    EXPECT_EQ(e.undoStack().count(), 3);
    ASSERT_TRUE(e.undo());
    // One undo takes back all the typing, back to "A".
    EXPECT_EQ(e.frames()[0].texts[0].content, "A");
    // An action that changes nothing is no step.
    e.movePicture(0, 0);
    // After that undo the index is 2. A move to where the picture already is pushes no step, so
    // the index stays 2.
    EXPECT_EQ(e.undoStack().index(), 2);

    // Saved, edited and undone: not modified; redone: modified again.
    e.markSaved("/tmp/X.ANX");
    EXPECT_FALSE(e.modified());
    e.setFunctions("B", 'E');
    EXPECT_TRUE(e.modified());
    ASSERT_TRUE(e.undo());
    EXPECT_FALSE(e.modified());
    ASSERT_TRUE(e.redo());
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.frames()[0].record.functions, "B");

    // Undo shows the frame it changes; a whole group of inserted frames is one step.
    e.setCurrent(0);
    {
        // A Step on the stack gathers every edit made until it goes out of scope into one undo
        // step named "Insert".
        Editor::Step step(e, "Insert");
        for (int k = 0; k < 3; ++k)
            e.insertBlank(4, 4);
    }
    e.setCurrent(0);
    // Undo also makes current the frame it changes, here frame 0, with the three inserted frames
    // gone.
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.count(), 1);
    EXPECT_EQ(e.current(), 0);
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.count(), 4);
    // Redo puts all three frames back and makes current the last one inserted.
    EXPECT_EQ(e.current(), 3);
    EXPECT_FALSE(e.undoStack().canRedo());

    // At least a hundred steps are kept, and no more than the limit.
    for (int k = 0; k < 150; ++k)
        e.movePicture(k % 2, 0);
    EXPECT_EQ(e.undoStack().count(), Editor::kUndoLimit);
    int undone = 0;
    while (e.undo())
        ++undone;
    EXPECT_EQ(undone, Editor::kUndoLimit);
    EXPECT_GE(Editor::kUndoLimit, 100);
}

TEST(FramixUndo, RecoveryStateRoundTripsAndRefusesOtherBytes) {
    TextRenderer r(fontFolder(), {});
    Editor e = editorWithBlanks(2, {64, 16});
    e.replacePicture(solid(10, 6, qRgb(12, 200, 99)));
    anx::TextObject t = vorText("Hi");
    t.x = 3;
    e.addText(t);
    e.setCurrent(0);
    e.setFunctions("A250W", 'D');
    e.setCurrent(1);
    e.insertTravel(vorText("Away"));
    e.setCurrent(1);
    // The state holds the frames with their records, texts and pictures, their markers, and the
    // current index.
    const QByteArray state = e.saveState();

    Editor back({64, 16});
    // A restored message counts as modified and starts with an empty undo history.
    ASSERT_TRUE(back.restoreState(state));
    EXPECT_TRUE(back.modified());
    EXPECT_FALSE(back.undoStack().canUndo());
    EXPECT_EQ(back.current(), 1);
    ASSERT_EQ(back.count(), 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(back.frames()[n].record, e.frames()[n].record) << n;
        EXPECT_EQ(back.frames()[n].texts, e.frames()[n].texts) << n;
        EXPECT_EQ(back.frames()[n].raw, e.frames()[n].raw) << n;
    }
    EXPECT_EQ(markers(back), markers(e));

    // Cut short or not a state at all: refused, the message unchanged.
    for (const QByteArray& bad : {state.left(state.size() / 2), QByteArray("FRMX"), QByteArray()})
        EXPECT_FALSE(back.restoreState(bad));
    EXPECT_EQ(back.count(), 3);
}

TEST(FramixFiles, TextPositionsOffTheScreenAreBroughtOnIt) {
    QTemporaryDir dir;
    TextRenderer r(fontFolder(), {});
    Editor e = editorWithBlanks(1, {64, 16});
    e.insertTravel(vorText("Far away"));
    const QString path = dir.filePath("FAR.ANX");
    // Saving writes the .ANB beside the .ANX. The test then edits the stored position of the
    // travel frame's text there.
    ASSERT_TRUE(saveFile(e, r, path).ok);
    {
        settings::IniFile anb(dir.filePath("FAR.ANB"));
        anb.writeString("Frame 1 Text 1", "X", "-5");
        // This value does not fit an int. The note below shows it as 2147483647, so it is limited
        // to the int range before being brought on screen.
        anb.writeString("Frame 1 Text 1", "Y", "99999999999");
    }
    Editor back({64, 16});
    ASSERT_TRUE(openFile(back, path).ok);
    const anx::TextObject& t = back.frames()[1].texts[0];
    // On opening, x -5 is raised to 0 and y is lowered to kLargestTextY. A note gives the position
    // as it was found.
    EXPECT_EQ(QPoint(t.x, t.y), QPoint(0, kLargestTextY));
    const QStringList notes = back.takeNotes();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains("(-5, 2147483647)")) << notes[0].toStdString();
    // Said again before saving; the file then holds what the editor shows.
    EXPECT_TRUE(back.checkMessage(r).contains(notes[0]));
    const anx::Message m = back.toMessage(r);
    EXPECT_EQ(m.frames[1].record.x, 0);
    EXPECT_EQ(m.frames[1].record.y, kLargestTextY);
    ASSERT_TRUE(saveFile(back, r, path).ok);
    EXPECT_FALSE(back.checkMessage(r).contains(notes[0]));
}

TEST(FramixTexts, PlacementLimitsAndDragging) {
    TextRenderer r(fontFolder(), {});
    Editor e({128, 32});
    int i = -1;
    // TEXT on an empty message starts with a black frame of the sign size.
    ASSERT_TRUE(e.newText(vorText("AB"), -1, r, &i).ok);
    ASSERT_EQ(e.count(), 1);
    EXPECT_EQ(e.frames()[0].record.w, 128);
    EXPECT_EQ(e.frames()[0].texts[0].x, 0);
    const int h = r.render(e.frames()[0].texts[0]).height();
    // With index i given, the new text is placed directly below that text, at y equal to its
    // rendered height.
    ASSERT_TRUE(e.newText(vorText("C"), i, r, &i).ok);
    EXPECT_EQ(e.frames()[0].texts[1].y, h); // below the selected one
    // Fills the frame to kMaxTexts. One more is refused and the count stays.
    while (e.frames()[0].texts.size() < kMaxTexts)
        ASSERT_TRUE(e.newText(vorText("D"), -1, r).ok);
    EXPECT_FALSE(e.newText(vorText("E"), -1, r).ok); // the eleventh beeps
    EXPECT_EQ(e.frames()[0].texts.size(), kMaxTexts);

    // On the sign a text stays inside; on a travel frame it stays on the players' screen.
    const int w = r.render(e.frames()[0].texts[0]).width();
    // Moves on the sign are clamped to keep the whole text inside: x 500 becomes 128 minus the
    // text's width, and y -5 becomes 0.
    e.moveText(0, 500, -5, r);
    EXPECT_EQ(e.frames()[0].texts[0].x, 128 - w);
    EXPECT_EQ(e.frames()[0].texts[0].y, 0);
    e.insertTravel(vorText("A long travelling line"));
    // On a travel frame the right limit is kLargestTextX rather than the sign's width.
    e.moveText(0, 900, -3, r);
    EXPECT_EQ(e.currentFrame()->texts[0].x, kLargestTextX);
    EXPECT_EQ(e.currentFrame()->texts[0].y, 0);
}

TEST(FramixFiles, RoundTripKeepsTextsTravelAndMarkers) {
    QTemporaryDir dir;
    TextRenderer r(fontFolder(), {});
    Editor e = editorWithBlanks(3);
    e.setCurrent(0);
    e.replacePicture(solid(16, 8, qRgb(255, 0, 0)));
    e.movePicture(4, 2);
    anx::TextObject t = vorText("Hi");
    t.x = 6;
    t.y = 3;
    e.addText(t);
    e.setCurrent(2);
    ASSERT_TRUE(e.setGoto("1", "4").ok);
    e.insertTravel(vorText("Travelling"));
    e.setTravelSpeed('E');
    const QString path = dir.filePath("MSG.ANX");
    std::vector<std::pair<int, int>> steps;
    // saveFile reports progress as (done, total). With four frames the last report is (4, 4).
    ASSERT_TRUE(saveFile(e, r, path, [&](int d, int n) { steps.emplace_back(d, n); }).ok);
    EXPECT_EQ(steps.back(), std::make_pair(4, 4));
    EXPECT_FALSE(e.modified());
    EXPECT_TRUE(QFile::exists(dir.filePath("MSG.ANA")));
    EXPECT_TRUE(QFile::exists(dir.filePath("MSG.ANB")));

    // The composed picture holds the text; the raw one does not.
    anx::Message onDisk;
    ASSERT_TRUE(anx::loadAnx(path, onDisk).ok());
    ASSERT_EQ(onDisk.frames.size(), 4);
    const anx::Frame& f0 = onDisk.frames[0];
    EXPECT_EQ(f0.record.x, 4);
    // The file holds both the composed picture with the text drawn in and the raw picture without
    // it.
    EXPECT_NE(f0.picture, f0.rawPicture);
    EXPECT_EQ(onDisk.frames[2].record.gotoTarget, 1);
    const anx::Frame& travel = onDisk.frames[3];
    EXPECT_TRUE(travel.record.isTravel());
    EXPECT_EQ(travel.record.speed, 'E');
    // The travel frame was inserted after frame 3, which became its background.
    EXPECT_EQ(travel.record.background, 3);
    // A travel frame's width is that of its rendered text line.
    EXPECT_EQ(travel.record.w, r.render(vorText("Travelling")).width());

    Editor back({128, 32});
    ASSERT_TRUE(openFile(back, path).ok);
    EXPECT_FALSE(back.modified());
    EXPECT_EQ(back.current(), 0);
    EXPECT_EQ(back.frames()[0].texts.size(), 1);
    EXPECT_EQ(back.frames()[0].texts[0].content, "Hi");
    // Red 255 is stored in RGB332 and read back widened as 224.
    EXPECT_EQ(back.frames()[0].raw.pixel(0, 0), qRgb(224, 0, 0)); // RGB332 widened
    EXPECT_EQ(back.frames()[3].texts[0].content, "Travelling");
    EXPECT_EQ(gotoCaptions(back), gotoCaptions(e));
    EXPECT_EQ(back.toMessage(r).frames[3].picture, travel.picture);

    // Inserting the file after frame 1 of another message keeps order and markers, its
    // numbers shifted past the frame before it.
    Editor host = editorWithBlanks(2);
    host.setCurrent(0);
    // The file's four frames go in after host frame 1 and become frames 2 to 5. Its go-to target 1
    // becomes 2 and its background 3 becomes 4. The last inserted frame, index 4, becomes current.
    ASSERT_TRUE(insertFromFile(host, path, {}).ok);
    ASSERT_EQ(host.count(), 6);
    EXPECT_EQ(host.current(), 4);
    EXPECT_EQ(host.frames()[1].record.x, 4);
    EXPECT_EQ(host.frames()[3].target, 2);
    EXPECT_EQ(host.frames()[4].background, 4);
    EXPECT_TRUE(host.frames()[4].isTravel());
    EXPECT_TRUE(host.modified());

    // A file that ends early reports the file's error and leaves the message as it was.
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Cut to 60 bytes, the file can no longer be read whole. Opening must fail and leave back's
    // four frames as they were.
    cut.resize(60);
    cut.close();
    const Outcome o = openFile(back, path);
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(o.message.isEmpty());
    EXPECT_EQ(back.count(), 4);
}

TEST(FramixFiles, BitmapPreviewAndChecks) {
    QTemporaryDir dir;
    TextRenderer r(fontFolder(), {});
    Editor e = editorWithBlanks(1, {160, 48});
    e.replacePicture(solid(20, 10, qRgb(0, 255, 0)));
    ASSERT_TRUE(saveBitmap(e, r, dir.filePath("F.BMP")).ok);
    QFile bmp(dir.filePath("F.BMP"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray bytes = bmp.readAll();
    EXPECT_EQ(bytes.left(2), "BM");
    // Byte 28 of a BMP header is the bits-per-pixel field, so the bitmap is written in 24-bit
    // colour.
    EXPECT_EQ(quint8(bytes.at(28)), 24); // bits per pixel
    EXPECT_EQ(QImage(dir.filePath("F.BMP")).pixel(5, 5), qRgb(0, 255, 0));
    // A travel frame writes its rendered line.
    e.insertTravel(vorText("Go"));
    ASSERT_TRUE(saveBitmap(e, r, dir.filePath("T.BMP")).ok);
    // For a travel frame the bitmap is the rendered line, not the sign-sized frame.
    EXPECT_EQ(QImage(dir.filePath("T.BMP")).size(), r.render(vorText("Go")).size());

    EXPECT_EQ(previewCommandLine({160, 48}), "Reelo.EXE RUN.ANX 160 48 0");
    // The preview arguments are the file name, the sign width, the sign height and 0.
    EXPECT_EQ(previewArguments({160, 48}), (QStringList{"RUN.ANX", "160", "48", "0"}));
    e.setModified(true);
    const QString name = e.fileName();
    // Writing the preview puts RUN.ANX into the folder. The editor's file name and modified flag
    // stay as they were, so a preview is not a save.
    ASSERT_TRUE(writePreview(e, r, dir.path()).ok);
    EXPECT_TRUE(QFile::exists(dir.filePath("RUN.ANX")));
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.fileName(), name);

    // The warnings before saving.
    EXPECT_TRUE(e.checkMessage(r).isEmpty());
    e.currentFrame()->texts[0].x = 500;
    // The euro sign has a Windows-1252 code but U+0100 has none, so only the second one is
    // reported.
    e.currentFrame()->texts[0].content = QString::fromUtf8("G\u20ac\u0100");
    e.setCurrent(0);
    e.currentFrame()->target = 7;
    const QStringList notes = e.checkMessage(r);
    // Three notes in this order: a go-to naming no frame, a text at x 500 off the 512 x 256 area,
    // and the character with no code.
    ASSERT_EQ(notes.size(), 3) << notes.join("\n").toStdString();
    EXPECT_TRUE(notes[0].contains("go-to 7 names no frame"));
    EXPECT_TRUE(notes[1].contains("outside 512 X 256"));
    EXPECT_TRUE(notes[2].contains(QString::fromUtf8("\u0100")));
}

TEST(FramixImport, JpegColourAndGrey) {
    QTemporaryDir dir;
    QImage colour = solid(64, 16, qRgb(200, 40, 40));
    ASSERT_TRUE(colour.save(dir.filePath("C.JPG"), "JPG", 95));
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(128);
    ASSERT_TRUE(grey.save(dir.filePath("g.jpg"), "JPG", 95));

    Editor e({128, 32});
    ASSERT_TRUE(insertFromFile(e, dir.filePath("C.JPG"), {}).ok);
    const EditorFrame& c = e.frames()[0];
    // A picture that fits is inserted at its own size at (0, 0), and no question is asked.
    EXPECT_EQ(QSize(c.record.w, c.record.h), QSize(64, 16)); // unchanged, at (0, 0)
    EXPECT_EQ(c.record.x, 0);
    // JPEG is lossy, so colours are compared with a tolerance.
    EXPECT_NEAR(qRed(c.raw.pixel(8, 8)), 200, 8);
    EXPECT_NEAR(qGreen(c.raw.pixel(8, 8)), 40, 8);
    ImportHooks no;
    no.askStretch = [](QSize, QSize) {
        return false;
    };
    // The 300 x 200 grey picture is too large and the hook declines stretching, so it is cropped
    // to the sign's 128 x 32. It stays grey, with equal channels.
    ASSERT_TRUE(insertFromFile(e, dir.filePath("g.jpg"), no).ok);
    const QRgb g = e.frames()[1].raw.pixel(3, 3);
    EXPECT_EQ(QSize(e.frames()[1].record.w, e.frames()[1].record.h), QSize(128, 32));
    EXPECT_NEAR(qRed(g), 128, 3);
    EXPECT_EQ(qRed(g), qGreen(g));
    EXPECT_EQ(qGreen(g), qBlue(g));

    // Not a picture: "Load Bitmap Error!" and nothing inserted.
    QFile bad(dir.filePath("BAD.JPG"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    // Text that is not a picture gives kLoadBitmapError. No frame is added, and no new file
    // appears in the folder: it still holds the three files written here.
    EXPECT_EQ(insertFromFile(e, dir.filePath("BAD.JPG"), {}).message, text::kLoadBitmapError);
    EXPECT_EQ(e.count(), 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3); // nothing left behind

    // Source list thumbnails: the picture itself, a ".TEX" entry's ".$$$" picture, none
    // ("INVALID") for a file that does not load, none for other kinds.
    EXPECT_EQ(thumbnailPicture(dir.filePath("C.JPG")).size(), QSize(64, 16));
    EXPECT_TRUE(thumbnailPicture(dir.filePath("BAD.JPG")).isNull());
    ASSERT_TRUE(solid(7, 5, 0xFFFFFFFF).save(dir.filePath("NOTE.$$$"), "BMP"));
    // NOTE.TEX does not exist itself. Its thumbnail is read from NOTE.$$$ beside it.
    EXPECT_EQ(thumbnailPicture(dir.filePath("NOTE.TEX")).size(), QSize(7, 5));
    // A message file gets no thumbnail.
    EXPECT_TRUE(thumbnailPicture(dir.filePath("MSG.ANX")).isNull());
}

namespace {

// A GIF89a of 2 x 2 pixels per frame, colour indexes given row by row, with delays in
// hundredths of a second. LZW codes are written with a clear code after every two pixels,
// so the code width stays at 3 bits.
QByteArray twoFrameGif(const QList<QList<int>>& frames, const QList<int>& delays) {
    QByteArray g("GIF89a");
    g += QByteArray::fromHex("0200020080"); // 2 x 2, global table of 2 entries
    g += QByteArray::fromHex("0000");
    g += QByteArray::fromHex("ff0000"
                             "0000ff"); // red, blue
    g += QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("0301000000");
    for (int f = 0; f < frames.size(); ++f) {
        g += QByteArray::fromHex("21f904");
        g += char(0x04); // dispose: none (keep)
        // The delay is written low byte first, in hundredths of a second.
        g += char(delays[f] & 0xFF);
        g += char(delays[f] >> 8);
        g += QByteArray::fromHex("0000");
        g += QByteArray::fromHex("2c0000000002000200"
                                 "00");
        g += char(1); // LZW minimum code size... 1 bit colours use 2
        // With a minimum code size of 2: clear = 4, end = 5, codes of 3 bits.
        g[g.size() - 1] = char(2);
        QList<int> codes;
        for (int i = 0; i < frames[f].size(); ++i) {
            if (i % 2 == 0)
                codes << 4;
            codes << frames[f][i];
        }
        codes << 5;
        QByteArray data;
        // Codes are packed least significant bit first. Each 3-bit code is shifted in above the
        // bits already held, and whole bytes are taken from the bottom. For the pixels 0 0 0 0 the
        // codes are 4 0 0 4 0 0 5, which is 21 bits: two bytes leave in the loop and the last 5
        // bits make a third.
        quint32 acc = 0;
        int bits = 0;
        for (int c : codes) {
            acc |= quint32(c) << bits;
            bits += 3;
            while (bits >= 8) {
                data += char(acc & 0xFF);
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits > 0)
            data += char(acc & 0xFF);
        // The data goes into one sub-block: a length byte, the bytes, then a zero-length block to
        // end the image data.
        g += char(data.size());
        g += data;
        g += char(0);
    }
    // 0x3B is the GIF trailer that ends the file.
    g += char(0x3B);
    return g;
}

} // namespace

TEST(FramixImport, GifFramesWithDelays) {
    QTemporaryDir dir;
    const QByteArray gif = twoFrameGif({{0, 0, 0, 0}, {1, 1, 1, 1}}, {25, 1});
    QFile f(dir.filePath("ANIM.GIF"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gif);
    f.close();
    Editor e = editorWithBlanks(1);
    ASSERT_TRUE(insertFromFile(e, f.fileName(), {}).ok);
    ASSERT_EQ(e.count(), 3);
    // A delay of 25 hundredths is written as function A with 250 milliseconds.
    EXPECT_EQ(e.frames()[1].record.functions, "A250");
    EXPECT_EQ(e.frames()[2].record.functions, "A100"); // 10 ms counts as 100
    EXPECT_EQ(e.frames()[1].record.speed, 'C');
    // Index 0 is red and index 1 is blue in the global colour table, so each inserted frame has
    // one solid colour.
    EXPECT_EQ(e.frames()[1].raw.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(e.frames()[2].raw.pixel(1, 1), qRgb(0, 0, 255));

    // A file that is no GIF: the reader's error code, nothing inserted.
    QFile bad(dir.filePath("BAD.GIF"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("GIF89a");
    bad.close();
    const Outcome o = insertFromFile(e, bad.fileName(), {});
    // The message starts with a fixed prefix, and the reader's error code follows it.
    EXPECT_TRUE(o.message.startsWith("Load GIF Failed. Error Code = ")) << o.message.toStdString();
    EXPECT_EQ(e.count(), 3);
}

TEST(FramixImport, EverySecondVideoFrame) {
    QTemporaryDir dir;
    const QString path = dir.filePath("CLIP.AVI");
    QString error;
    ASSERT_TRUE(framixtest::writeTestVideo(
        path, 6, {64, 48}, [](int i) { return QColor(i * 40, 0, 0); }, &error))
        << error.toStdString();
    Editor e = editorWithBlanks(1, {32, 16});
    ImportHooks hooks;
    int shownFrames = -1;
    // The hook is told the clip's frame count and sets the interval in milliseconds and the rate.
    // Rate 2 takes every second frame: of 6 frames, frames 0, 2 and 4 come in, with red 0, 80 and
    // 160.
    hooks.videoOptions = [&](int frames, int& interval, int& rate) {
        shownFrames = frames;
        interval = 250;
        rate = 2;
        return true;
    };
    hooks.videoStretch = true;
    int calls = 0;
    // Called once per inserted frame. Returning true lets the import go on.
    hooks.progress = [&](int, int) {
        return ++calls > 0;
    };
    ASSERT_TRUE(insertFromFile(e, path, hooks).ok);
    EXPECT_EQ(shownFrames, 6);
    ASSERT_EQ(e.count(), 4);
    EXPECT_EQ(calls, 3);
    for (int k = 0; k < 3; ++k) {
        const EditorFrame& f = e.frames()[k + 1];
        EXPECT_EQ(f.record.functions, "A250");
        // The 64 x 48 frames are stretched to the 32 x 16 sign.
        EXPECT_EQ(QSize(f.record.w, f.record.h), QSize(32, 16)); // stretched
        EXPECT_NEAR(qRed(f.raw.pixel(10, 8)), k * 80, 20) << k;
    }
    // Crop keeps the top-left part; Cancel inserts nothing.
    hooks.videoStretch = false;
    ASSERT_TRUE(insertFromFile(e, path, hooks).ok);
    // Cropping keeps the sign's width of 32 from the top-left part.
    EXPECT_EQ(e.frames().last().record.w, 32);
    const int before = e.count();
    hooks.videoOptions = [](int, int&, int&) {
        return false;
    };
    // Declining the options dialog is no error, but it inserts nothing.
    ASSERT_TRUE(insertFromFile(e, path, hooks).ok);
    EXPECT_EQ(e.count(), before);
    // A damaged file names FFmpeg's reason.
    QFile bad(dir.filePath("BAD.AVI"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("RIFF....AVI LIST");
    bad.close();
    EXPECT_TRUE(insertFromFile(e, bad.fileName(), hooks).message.startsWith("Load AVI Failed. "));
    // Only CLIP.AVI and BAD.AVI remain: the imports leave no files in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // nothing left behind
}

TEST(FramixImport, VideoThatEndsEarlyGivesWhatDecoded) {
    QTemporaryDir dir;
    for (const auto codec : {framixtest::VideoCodec::Raw, framixtest::VideoCodec::Mjpeg}) {
        const QString path = dir.filePath("CUT.AVI");
        QString error;
        // Large enough frames that the cut falls among them, not in the file's header.
        ASSERT_TRUE(framixtest::writeTestVideo(
            path, 40, {160, 120}, [](int i) { return QColor(i * 6, 0, 0); }, &error, codec))
            << error.toStdString();
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        // Keeps the first 60 percent of the file, so the decoder meets the end partway through the
        // frames.
        ASSERT_TRUE(cut.resize(cut.size() * 6 / 10));
        cut.close();
        Editor e({32, 16});
        const Outcome o = insertFromFile(e, path, {});
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        // The editor starts empty, so this means more than two frames came in but not all 40.
        EXPECT_GT(e.count(), 2) << int(codec);
        EXPECT_LT(e.count(), 40) << int(codec);
        const QStringList notes = e.takeNotes();
        ASSERT_EQ(notes.size(), 1) << int(codec);
        EXPECT_TRUE(notes[0].startsWith("The video file ended early")) << notes[0].toStdString();
        // However many frames were decoded, the import is a single undo step.
        EXPECT_EQ(e.undoStack().count(), 1); // one import, one step
    }
}

TEST(FramixImport, PicturesAreToldByTheirFirstBytes) {
    QTemporaryDir dir;
    const QImage green = solid(20, 10, qRgb(0, 255, 0));
    ASSERT_TRUE(green.save(dir.filePath("P.png"), "PNG"));
    ASSERT_TRUE(green.save(dir.filePath("PNG.BMP"), "PNG")); // a PNG under another name
    ASSERT_TRUE(green.save(dir.filePath("J.jpeg"), "JPG", 95));
    ASSERT_TRUE(green.save(dir.filePath("JPG.BMP"), "JPG", 95));
    for (const char* name : {"P.png", "PNG.BMP", "J.jpeg", "JPG.BMP"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        // The kind is judged by the file's content, so a PNG or JPEG saved under a .BMP name still
        // counts as a still picture.
        EXPECT_TRUE(isStillPicture(sourceKind(path)));
        Editor e({64, 16});
        ASSERT_TRUE(insertFromFile(e, path, {}).ok);
        EXPECT_EQ(QSize(e.frames()[0].record.w, e.frames()[0].record.h), QSize(20, 10));
        EXPECT_NEAR(qGreen(e.frames()[0].raw.pixel(5, 5)), 255, 4);
        ASSERT_TRUE(replaceFromFile(e, path, {}).ok);
        EXPECT_EQ(thumbnailPicture(path).size(), QSize(20, 10));
        EXPECT_EQ(previewPicture(path).size(), QSize(20, 10));
    }
    // Mask list 0 covers every importable kind. List 4 is the JPEG group with both extensions.
    EXPECT_EQ(sourceMasks(0),
              (QStringList{"*.anx", "*.bmp", "*.gif", "*.jpg", "*.jpeg", "*.png", "*.avi"}));
    EXPECT_EQ(sourceFilterNames().at(5), "PNG Files (*.png)");
    EXPECT_EQ(sourceMasks(4), (QStringList{"*.jpg", "*.jpeg"}));
}

// A bitmap cut short is refused: the reader would leave the missing rows as it found the
// memory, and that noise would go into the frame and to the sign.
TEST(FramixImport, ABitmapCutShortIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(solid(40, 30, qRgb(0, 255, 0)).save(dir.filePath("WHOLE.BMP"), "BMP"));
    QFile whole(dir.filePath("WHOLE.BMP"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(dir.filePath("CUT.BMP"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Dropping the last 1000 bytes removes part of the pixel rows while the header stays whole.
    cut.write(bytes.left(bytes.size() - 1000));
    cut.close();

    Editor e({64, 16});
    const Outcome refused = insertFromFile(e, cut.fileName(), {});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(e.frames().isEmpty());
    EXPECT_TRUE(thumbnailPicture(cut.fileName()).isNull());
    QString error;
    // The decoder returns a null image and names where the data ends.
    EXPECT_TRUE(decodeStillPicture(bytes.left(bytes.size() - 1000), &error).isNull());
    EXPECT_TRUE(error.contains("ends after")) << error.toStdString();
    // The whole file is accepted, so the refusal above comes from the cut alone.
    EXPECT_TRUE(insertFromFile(e, whole.fileName(), {}).ok);
}

TEST(FramixImport, PreviewShowsTheFirstFrameOfAnimationsAndMessages) {
    QTemporaryDir dir;
    TextRenderer r(fontFolder(), {});
    Editor e({64, 16});
    e.insertPicture(solid(12, 6, qRgb(255, 0, 0)));
    e.insertPicture(solid(30, 6, qRgb(0, 0, 255)));
    ASSERT_TRUE(saveFile(e, r, dir.filePath("TWO.ANX")).ok);
    const QImage first = previewPicture(dir.filePath("TWO.ANX"));
    // A message's preview is its first frame, at that frame's own size.
    EXPECT_EQ(first.size(), QSize(12, 6));
    // Red read back through RGB332 is 224.
    EXPECT_EQ(first.pixel(3, 3), qRgb(224, 0, 0));

    QFile gif(dir.filePath("ANIM.GIF"));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write(twoFrameGif({{0, 0, 0, 0}, {1, 1, 1, 1}}, {25, 25}));
    gif.close();
    const QImage g = previewPicture(gif.fileName());
    ASSERT_EQ(g.size(), QSize(2, 2));
    // An animation's preview is its first frame, which is red.
    EXPECT_EQ(g.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(previewPicture(dir.filePath("NONE.ANX")).isNull());
}

TEST(FramixFiles, DeletingAMessageNamesItsCompanions) {
    QTemporaryDir dir;
    for (const char* name : {"SHOW.ANX", "show.ana", "Show.Anb", "OTHER.ANB"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList companions = anxCompanions(dir.filePath("SHOW.ANX"));
    // Companions share the base name with the .ana and .anb extensions in any letter case. A file
    // with a different base name is not included.
    EXPECT_EQ(companions, (QStringList{dir.filePath("show.ana"), dir.filePath("Show.Anb")}));
    EXPECT_EQ(deleteFileQuestion(companions),
              QString(text::kAskDeleteFile) + "\nshow.ana and Show.Anb will be deleted with it.");
    EXPECT_EQ(deleteFileQuestion({}), text::kAskDeleteFile);
    // OTHER.ANX does not exist itself, yet its OTHER.ANB is still found.
    EXPECT_TRUE(anxCompanions(dir.filePath("OTHER.ANX")).size() == 1);
}

TEST(FramixDialogs, SetupAndVideoOptionsRefuseWhatTheyCannotTake) {
    settings::FramixSettings current;
    struct Case {
        const char* width;
        const char* height;
        const char* bottom;
        SetupField field;
        const char* error;
    };
    // Width must lie in 16 to 512 and height in 8 to 256. A non-number is named with its text.
    // field tells which box was refused, and None means the values were accepted.
    const Case cases[] = {
        {"0", "50", "0", SetupField::Width, "Width must be between 16 and 512."},
        {"100000", "50", "0", SetupField::Width, "Width must be between 16 and 512."},
        {"100", "-5", "0", SetupField::Height, "Height must be between 8 and 256."},
        {"100", "50", "x1", SetupField::Bottom, "'x1' is not a valid integer value"},
        {"512", "256", "0", SetupField::None, ""},
    };
    for (const Case& c : cases) {
        SetupValues v;
        v.width = c.width;
        v.height = c.height;
        v.left = v.top = v.right = "0";
        v.bottom = c.bottom;
        QString error;
        // Preset to Width, so an accepted setup must actively set it to None.
        SetupField field = SetupField::Width;
        const auto s = applySetup(current, v, &error, &field);
        EXPECT_EQ(s.has_value(), c.field == SetupField::None) << c.width;
        EXPECT_EQ(field, c.field) << c.width;
        EXPECT_EQ(error, c.error) << c.width;
    }

    int ms = -1, rate = -1;
    // The interval limit is 999999999, so ten digits are refused.
    EXPECT_EQ(videoOptionsRefusal("1234567890", "1", &ms, &rate),
              "The interval must be a whole number from 0 to 999999999 (ms).");
    EXPECT_FALSE(videoOptionsRefusal("100", "0", &ms, &rate).isEmpty());
    // A refusal writes nothing to the outputs, so ms keeps its -1.
    EXPECT_EQ(ms, -1); // nothing taken from a refusal
    EXPECT_TRUE(videoOptionsRefusal("999999999", "2", &ms, &rate).isEmpty());
    EXPECT_EQ(ms, 999999999);
    EXPECT_EQ(rate, 2);
}

namespace {

// A script run's exit code with its standard output and error text.
struct ScriptRun {
    int code;
    QString out;
    QString err;
};

// Runs the script text through runScript with PROP10.FNT as the default font and the given work
// folder. Output and errors are captured as strings.
ScriptRun runLines(const QString& script, const QString& workFolder) {
    framix::ScriptSettings s;
    s.fontFolder = fontFolder();
    s.workFolder = workFolder;
    s.defaultFont = "PROP10.FNT";
    QString text = script, out, err;
    QTextStream in(&text), o(&out), e(&err);
    const int code = runScript(in, s, o, e);
    return {code, out, err};
}

} // namespace

TEST(FramixScript, LoopFileRefusalAndPreview) {
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // Relative file names in the scripts, such as L.ANX and T.BMP, land in the temporary folder.
    // The old folder is set back at the end.
    QDir::setCurrent(dir.path());
    const QString loop = "sign 128 32\nblank\nblank\nblank\nblank\nblank\ngoto 2 3\nsave L.ANX\n";
    ScriptRun r = runLines(loop, dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath("L.ANX")).size(), 479);
    anx::Message m;
    ASSERT_TRUE(anx::loadAnx(dir.filePath("L.ANX"), m).ok());
    EXPECT_EQ(m.frames[1].record.loopCount, 3);
    EXPECT_EQ(m.frames[4].record.gotoTarget, 2);
    EXPECT_EQ(m.frames[4].record.loopCount, 3);

    r = runLines(loop + "blank\nblank\ngoto 1 2\n", dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.trimmed(), "line 11: Invalid target frame or intersected loop!!");

    r = runLines("sign 160 48\nblank\npreview\n", dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "Reelo.EXE RUN.ANX 160 48 0");
    EXPECT_TRUE(QFile::exists(dir.filePath("RUN.ANX")));

    // Texts, travel, functions and a bitmap, then usage errors.
    r = runLines("sign 128 32\nfont PROP10.FNT\ncolours #FF0000 #000000\ntext 2 3 Hello\n"
                 "functions A500W 4\ntravel Moving on\nspeed E\nbmp T.BMP\nsave T.ANX\n",
                 dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(anx::loadAnx(dir.filePath("T.ANX"), m).ok());
    ASSERT_EQ(m.frames.size(), 2);
    EXPECT_EQ(m.frames[0].record.functions, "A500W");
    // The number 4 after the function string is stored as speed D.
    EXPECT_EQ(m.frames[0].record.speed, 'D');
    // #FF0000 is stored with red in the low byte, as 0x0000FF.
    EXPECT_EQ(m.frames[0].texts[0].textColour, 0x0000FFu);
    EXPECT_EQ(m.frames[1].record.speed, 'E');
    EXPECT_TRUE(QFile::exists(dir.filePath("T.BMP")));
    // Unknown commands, out-of-range sizes, missing operands and a bad speed number are usage
    // errors with exit code 2.
    for (const char* bad : {"frobnicate\n", "sign 0 5\n", "blank 5000 5\n", "goto 2\n",
                            "blank\nfunctions A 9\n", "insert\n"})
        EXPECT_EQ(runLines(bad, dir.path()).code, 2) << bad;
    // A twelve-character function string is refused when the command runs, with exit code 1. So is
    // deleting from an empty message.
    EXPECT_EQ(runLines("blank\nfunctions A12345678901\n", dir.path()).code, 1);
    EXPECT_EQ(runLines("delete\n", dir.path()).code, 1);
    QDir::setCurrent(saved);
}

namespace {

// Pictures and system fonts need a GUI application; no display is used.
class GuiApplicationEnvironment : public ::testing::Environment {
public:
    // The offscreen platform is chosen before the application exists, so no display is needed.
    // argc and argv are static because QGuiApplication keeps referring to them for its whole
    // lifetime.
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "framix_core_test";
        static char* argv[] = {name, nullptr};
        m_app = new QGuiApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QGuiApplication* m_app = nullptr;
};

// Registered during static initialisation, before the tests run. Google Test takes ownership of
// the environment and runs SetUp before the first test.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace
