#include "common/ui/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "tests/ui/uitestapp.h"

using namespace ui;

namespace {} // namespace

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
    EXPECT_EQ(p.unanswered(), 0);
    EXPECT_EQ(p.pending(), 0u);

    // With the queue empty: the default button, or the first of Ok/Yes/Cancel/No.
    p.warning(nullptr, "Warning....", "Sign ID can't equal 0,Please change it");
    EXPECT_EQ(p.message(nullptr, "Q", "t", Icon::Question, Button::Yes | Button::No, Button::No),
              Button::No);
    EXPECT_EQ(p.message(nullptr, "Q", "t", Icon::Question, Button::Cancel | Button::No),
              Button::Cancel);
    EXPECT_EQ(p.saveFileName(nullptr, "Save", "/m", "*.seq"), QString());
    EXPECT_FALSE(p.color(nullptr, "Colour", Qt::white).isValid()); // cancelled
    EXPECT_EQ(p.unanswered(), 5);
    p.answerColor(QColor(255, 0, 0));
    EXPECT_EQ(p.color(nullptr, "Colour", Qt::white), QColor(255, 0, 0));
    EXPECT_EQ(p.last().kind, ScriptedPrompter::Kind::Color);
    EXPECT_EQ(p.messages().last(), "t");
    EXPECT_EQ(p.messages().size(), 4);
    EXPECT_EQ(p.messages()[1], "Sign ID can't equal 0,Please change it");
}

TEST(DialogFilter, DocumentFiltersBecomeCaseBlindQtFilters) {
    EXPECT_EQ(dialogFilter("Seq Files (*.seq)|*.seq|All Files (*.*)|*.*"),
              "Seq Files (*.seq) (*.[sS][eE][qQ]);;All Files (*.*) (*.*)");
    EXPECT_EQ(dialogFilter("Seq & Sch|*.seq;*.sch"), "Seq & Sch (*.[sS][eE][qQ] *.[sS][cC][hH])");
    EXPECT_EQ(dialogFilter("Bitmaps (*.bmp)"), "Bitmaps (*.bmp)"); // already Qt's form
    ScriptedPrompter p;
    p.answerFile("/m/a.seq");
    EXPECT_EQ(p.saveFileName(nullptr, "Save As Sequence File", "/m", "x", "seq"), "/m/a.seq");
    EXPECT_EQ(p.last().defaultSuffix, "seq");
}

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
    EXPECT_EQ(p.unanswered(), 2);
}
