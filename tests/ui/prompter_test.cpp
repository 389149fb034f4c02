/*
 * Tests the scripted prompter, which answers each question from a queue filled beforehand and
 * keeps a record of every question asked, and the conversion of document filters into Qt filter
 * strings. Each ask takes the next queued answer in order. When the queue is empty, or the next
 * answer is for another kind of question, the prompter falls back to a default and counts the
 * question as unanswered. A save given a function that names the files it writes is checked
 * against the disk ignoring case, and a replace question is asked before the name is returned.
 */
#include "common/ui/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/ui/uitestapp.h"

using namespace ui;

namespace {} // namespace

// The three answers are used in the order queued: No for the question, then one file, then the
// file list, which leaves nothing pending.
TEST(ScriptedPrompter, RecordsQuestionsAndAnswersFromTheQueue) {
    ScriptedPrompter p;
    p.answer(Button::No);
    p.answerFile("/media/a.bmp");
    p.answerFiles({"/m/1.anx", "/m/2.anx"});
    EXPECT_FALSE(p.askYesNo(nullptr, "Warring.....", " Delete file ? "));
    EXPECT_EQ(p.openFileName(nullptr, "Open", "/media", "Bitmaps (*.bmp)"), "/media/a.bmp");
    EXPECT_EQ(p.openFileNames(nullptr, "Add", "/m", "*.anx"),
              (QStringList{"/m/1.anx", "/m/2.anx"}));
    ASSERT_EQ(p.asked().size(), 3);
    EXPECT_EQ(p.asked()[0].caption, "Warring....."); // kept exactly
    EXPECT_EQ(p.asked()[0].text, " Delete file ? ");
    EXPECT_EQ(p.asked()[0].icon, Icon::Question);
    EXPECT_EQ(p.asked()[0].buttons, Button::Yes | Button::No);
    EXPECT_EQ(p.asked()[1].folder, "/media");
    EXPECT_EQ(p.asked()[1].filter, "Bitmaps (*.bmp)");
    // unanswered counts questions that found no scripted answer; pending counts queued answers not
    // yet taken.
    EXPECT_EQ(p.unanswered(), 0);
    EXPECT_EQ(p.pending(), 0u);

    // With the queue empty: the default button, or the first of Ok/Yes/Cancel/No.
    p.warning(nullptr, "Warning....", "Sign ID can't equal 0,Please change it");
    EXPECT_EQ(p.message(nullptr, "Q", "t", Icon::Question, Button::Yes | Button::No, Button::No),
              Button::No);
    // No default is given and neither Ok nor Yes is offered, so Cancel comes first.
    EXPECT_EQ(p.message(nullptr, "Q", "t", Icon::Question, Button::Cancel | Button::No),
              Button::Cancel);
    EXPECT_EQ(p.saveFileName(nullptr, "Save", "/m", "*.seq"), QString());
    EXPECT_FALSE(p.color(nullptr, "Colour", Qt::white).isValid()); // cancelled
    // Five questions found the queue empty: the warning, both messages, the save and the colour.
    EXPECT_EQ(p.unanswered(), 5);
    p.answerColor(QColor(255, 0, 0));
    EXPECT_EQ(p.color(nullptr, "Colour", Qt::white), QColor(255, 0, 0));
    EXPECT_EQ(p.last().kind, ScriptedPrompter::Kind::Color);
    EXPECT_EQ(p.messages().last(), "t");
    // Only message questions are kept here: the yes/no text, the warning and the two "t" texts
    // make four; file and colour questions are not.
    EXPECT_EQ(p.messages().size(), 4);
    EXPECT_EQ(p.messages()[1], "Sign ID can't equal 0,Please change it");
}

// Each "label|mask" pair becomes "label (masks)", pairs are joined by ";;", "*.*" becomes "*" and
// ";" between masks becomes a space; text without "|" passes unchanged.
TEST(DialogFilter, DocumentFiltersBecomeQtFiltersWhoseTextsReadAsGiven) {
    // The dialogs hide the bracketed masks: the list reads "Seq Files (*.seq)".
    EXPECT_EQ(dialogFilter("Seq Files (*.seq)|*.seq|All Files (*.*)|*.*"),
              "Seq Files (*.seq) (*.seq);;All Files (*.*) (*)");
    EXPECT_EQ(dialogFilter("Seq & Sch|*.seq;*.sch"), "Seq & Sch (*.seq *.sch)");
    EXPECT_EQ(dialogFilter("Bitmaps (*.bmp)"), "Bitmaps (*.bmp)"); // already Qt's form
    ScriptedPrompter p;
    p.answerFile("/m/a.seq");
    // The fifth argument is the default suffix, kept in the record of the question.
    EXPECT_EQ(p.saveFileName(nullptr, "Save As Sequence File", "/m", "x", "seq"), "/m/a.seq");
    EXPECT_EQ(p.last().defaultSuffix, "seq");
}

// ensureApp comes first because a QDialog needs the QApplication. The scripted callback fills the
// dialog's fields before exec returns the scripted result.
TEST(ScriptedPrompter, SubDialogsAreFilledAndAnswered) {
    ensureApp();
    ScriptedPrompter p;
    QDialog dialog;
    dialog.setWindowTitle("Date & Time Setup");
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName("edit");
    p.answerDialog(QDialog::Accepted,
                   [](QDialog& d) { d.findChild<QLineEdit*>("edit")->setText("12"); });
    EXPECT_EQ(p.exec(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(p.last().kind, ScriptedPrompter::Kind::Dialog);
    EXPECT_EQ(p.last().caption, "Date & Time Setup");
    EXPECT_EQ(p.last().dialogClass, "QDialog");
    // Unscripted: rejected. A wrong kind of answer counts as unanswered.
    p.answer(Button::Ok);
    EXPECT_EQ(p.exec(dialog), QDialog::Rejected);
    EXPECT_EQ(p.exec(dialog), QDialog::Rejected);
    // Both rejected execs count, giving two.
    EXPECT_EQ(p.unanswered(), 2);
}

// Two files on disk differ from the chosen name only in case. The message function names every
// file the save writes, and the replace question lists those that exist.
TEST(SaveQuestion, NamesEveryExistingFileTheSaveWritesMatchedWithoutRegardToCase) {
    QTemporaryDir dir;
    for (const char* name : {"SHOW.ANX", "show.ana"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // An ANX message writes its .ANA and .ANB too.
    const auto message = [](const QString& chosen) {
        // The stem is everything before the last dot, so "Show.anx" also yields "Show.ANA" and
        // "Show.ANB". SHOW.ANX and show.ana match these ignoring case, but no ANB file exists, so
        // the question names two files.
        const QString stem = chosen.left(chosen.lastIndexOf('.'));
        return QStringList{chosen, stem + ".ANA", stem + ".ANB"};
    };
    ScriptedPrompter p;
    p.answerFile(dir.filePath("Show.anx"));
    p.answer(Button::Yes);
    // The file to write is the one that differs from the chosen name only in case.
    EXPECT_EQ(p.saveFileName(nullptr, "Save As", dir.path(), "x", "ANX", message),
              dir.filePath("SHOW.ANX"));
    // First the save dialog, then the replace question.
    ASSERT_EQ(p.asked().size(), 2);
    EXPECT_EQ(p.asked()[1].kind, ScriptedPrompter::Kind::Message);
    EXPECT_EQ(p.asked()[1].caption, "Save As");
    EXPECT_EQ(p.asked()[1].text, "These files already exist:\n" + dir.filePath("SHOW.ANX") + "\n" +
                                     dir.filePath("show.ana") + "\nDo you want to replace them?");
    EXPECT_EQ(p.asked()[1].buttons, Button::Yes | Button::No);

    // No, or no answer, goes back to the dialog; a new name asks nothing.
    p.clear();
    p.answerFile(dir.filePath("show.anx"));
    p.answer(Button::No);
    p.answerFile(dir.filePath("new.anx"));
    EXPECT_EQ(p.saveFileName(nullptr, "Save As", dir.path(), "x", "ANX", message),
              dir.filePath("new.anx"));
    ASSERT_EQ(p.asked().size(), 3);
    EXPECT_EQ(p.asked()[2].kind, ScriptedPrompter::Kind::SaveFile);
    // Answering No opens the save dialog again, proposing the real existing name; this is the
    // third question.
    EXPECT_EQ(p.asked()[2].folder, dir.filePath("SHOW.ANX")); // proposed again
    p.clear();
    p.answerFile(dir.filePath("show.anx"));
    EXPECT_EQ(p.saveFileName(nullptr, "Save As", dir.path(), "x", "ANX", message), QString());
    // The replace question and the reopened dialog both went unanswered, so the save returns an
    // empty name.
    EXPECT_EQ(p.unanswered(), 2);
}
