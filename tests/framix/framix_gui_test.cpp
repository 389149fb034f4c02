// The message editor's window with scripted answers on the offscreen platform.
#include "common/settings/framixini.h"
#include "common/settings/inifile.h"
#include "common/ui/prompter.h"
#include "framix/core/editor.h"
#include "framix/dialogs.h"
#include "framix/tfrmmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/ui/windowfitcheck.h"

using namespace framix;

namespace {

QString sourceDir() {
    return qEnvironmentVariable("SIGNSUITE_SOURCE_DIR");
}

// Temporary settings, work and source folders; the window started as on first show.
class FramixWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("win");
        QDir(m_dir.path()).mkpath("work");
        QDir(m_dir.path()).mkpath("media");
        qputenv("SIGNSUITE_WINDIR", m_dir.filePath("win").toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", m_dir.filePath("work").toLocal8Bit());
        qputenv("SIGNSUITE_PROGDIR", (sourceDir() + "/fonts").toLocal8Bit());
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.filePath("media"));
    }
    void TearDown() override {
        m_form.reset();
        QDir::setCurrent(m_saved);
    }
    TfrmMain& open(const QString& onStart = {}) {
        FramixEnv env;
        env.prompter = &m_prompter;
        env.programFolder = sourceDir() + "/fonts";
        env.workFolder = m_dir.filePath("work");
        env.openOnStart = onStart;
        env.start = [this](const QString& cmd, const QStringList& args, const QString&) {
            m_started << cmd + " " + args.join(' ');
            m_startFolder = QDir::currentPath();
            return platform::StartResult{};
        };
        m_form = std::make_unique<TfrmMain>(env);
        m_form->show();
        return *m_form;
    }
    QString iniText() {
        QFile f(m_dir.filePath("win/Framix.INI"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QString media(const QString& name) { return m_dir.filePath("media/" + name); }

    QTemporaryDir m_dir;
    QString m_saved;
    ui::ScriptedPrompter m_prompter;
    std::unique_ptr<TfrmMain> m_form;
    QStringList m_started;
    QString m_startFolder;
};

} // namespace

TEST_F(FramixWindow, MainWindowFitsTheScreen) {
    TfrmMain& w = open();
    EXPECT_TRUE(fitsTheScreen(&w));
    EXPECT_TRUE(hasThePartSizeAt96Dpi(&w, QSize(750, 517)));
}

TEST_F(FramixWindow, FirstStartWritesSettingsAndClosingKeepsZoom) {
    TfrmMain& w = open();
    EXPECT_EQ(w.windowTitle(), "Message Editor 4.3");
    EXPECT_EQ(w.editor().signSize(), QSize(100, 50));
    EXPECT_EQ(w.zoom(), 2);
    EXPECT_EQ(w.lbZoom->text(), "200%");
    EXPECT_EQ(w.lbPosition->text(), "0/0");
    EXPECT_TRUE(iniText().contains("Sign Width=100\r\n"));
    EXPECT_TRUE(iniText().contains("Sign Height=50\r\n"));
    EXPECT_TRUE(iniText().contains("Last Zoom=2\r\n"));
    EXPECT_TRUE(w.editor().fileName().endsWith("/NONAME.ANX"));
    // The Tools menu: F2 (its own entry) disabled.
    const auto actions = w.toolsMenu->actions();
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(actions[1]->text(), "Message Editor");
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[0]->isEnabled());
    for (int i = 0; i < 3; ++i)
        w.findChild<QPushButton*>("btZoomIn")->click();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(iniText().contains("Last Zoom=5\r\n"));
}

TEST_F(FramixWindow, SourceListEnablingAndQuestions) {
    QImage big(300, 200, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(media("BIG.BMP"), "BMP"));
    QFile broken(media("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    QFile::copy(sourceDir() + "/samples/NEWS.ANX", media("NEWS.ANX"));
    TfrmMain& w = open();
    // Masks match regardless of case.
    QStringList names;
    for (int i = 0; i < w.lbSource->count(); ++i)
        names << w.lbSource->item(i)->text();
    EXPECT_EQ(names, (QStringList{"BIG.BMP", "broken.jpg", "NEWS.ANX"}));

    EXPECT_FALSE(w.btInsert->isEnabled());
    EXPECT_FALSE(w.btDelete->isEnabled());
    w.selectSource("BIG.BMP");
    EXPECT_EQ(w.lbSize->text(), "Size: 300 X 200");
    EXPECT_TRUE(w.btInsert->isEnabled());
    EXPECT_FALSE(w.btReplace->isEnabled()); // no frame yet
    w.selectSource("broken.jpg");
    EXPECT_FALSE(w.btInsert->isEnabled());
    EXPECT_TRUE(w.lbSize->text().isEmpty());

    // Insert asks the size question; No crops to the sign.
    w.selectSource("BIG.BMP");
    m_prompter.answer(ui::Button::No);
    w.btInsertClick();
    EXPECT_TRUE(m_prompter.last().text.startsWith("Your selected image size (300 X 200)"));
    ASSERT_EQ(w.editor().count(), 1);
    EXPECT_EQ(w.edW->text(), "100");
    EXPECT_EQ(w.lbPosition->text(), "1 of 1");
    EXPECT_TRUE(w.btReplace->isEnabled());
    EXPECT_EQ(w.sbModified->text(), "Modified");

    // Replace and Delete ask first; No changes nothing.
    m_prompter.answer(ui::Button::No);
    w.btReplaceClick();
    EXPECT_EQ(m_prompter.last().text, text::kAskReplace);
    m_prompter.answer(ui::Button::No);
    w.btDeleteClick();
    EXPECT_EQ(m_prompter.last().text, text::kAskDeleteFrame);
    EXPECT_EQ(w.editor().count(), 1);
    m_prompter.answer(ui::Button::Yes);
    w.btDeleteClick();
    EXPECT_EQ(w.lbPosition->text(), "0/0");

    // A travel frame: TEXT, Del, Del All and Functions off, the travel label on.
    w.btBlankClick(); // the dialog is rejected by the empty script
    EXPECT_EQ(w.editor().count(), 0);
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        d.findChild<QLineEdit*>("edWidth")->setText("5000"); // too large: a beep, nothing
    });
    w.btBlankClick();
    EXPECT_EQ(w.editor().count(), 0);
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    w.btTravelClick();
    EXPECT_FALSE(w.btText->isEnabled());
    EXPECT_FALSE(w.btDelText->isEnabled());
    EXPECT_FALSE(w.btDelAll->isEnabled());
    EXPECT_FALSE(w.btFunctions->isEnabled());
    EXPECT_TRUE(w.btTravelSpeed->isEnabled());
    EXPECT_EQ(w.btTravelSpeed->text(), "Travel(C)");
    EXPECT_EQ(w.btBackground->text(), "Background: 001");
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        d.findChild<QComboBox*>("cbSpeed")->setCurrentIndex(4);
    });
    w.btTravelSpeedClick();
    EXPECT_EQ(w.btTravelSpeed->text(), "Travel(E)");
    w.btPrev->click();
    EXPECT_TRUE(w.btFunctions->isEnabled());
    EXPECT_EQ(w.btBackground->text(), "Background: set");

    // Go-To refusals come back as the dialog's messages.
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& g = static_cast<TfrmGoto&>(d);
        g.edGoto->setText("1");
        g.edLoop->setText("2");
        g.setAction(TfrmGoto::Set);
    });
    w.btGotoClick();
    EXPECT_EQ(m_prompter.last().text, text::kIntersected);
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        static_cast<TfrmGoto&>(d).setAction(TfrmGoto::Clear);
    });
    w.btGotoClick();
    EXPECT_EQ(m_prompter.last().text, text::kNoLoop);
}

TEST_F(FramixWindow, ClosingAsksAndSaveFailureStays) {
    TfrmMain& w = open();
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    ASSERT_TRUE(w.editor().modified());
    // Cancel keeps the window open.
    m_prompter.answer(ui::Button::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(m_prompter.last().text, text::kAskSave);
    // Yes with a save that fails (a folder in the file's place) keeps it open too.
    w.editor().setFileName(m_dir.filePath("media"));
    m_prompter.answer(ui::Button::Yes);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.editor().modified());
    // Yes with a good name saves and closes.
    w.editor().setFileName(media("DONE.ANX"));
    m_prompter.answer(ui::Button::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(QFile::exists(media("DONE.ANX")));
    EXPECT_TRUE(QFile::exists(media("DONE.ANB")));
}

TEST_F(FramixWindow, RunPreviewStartsThePlayerInTheWorkFolder) {
    {
        settings::IniFile ini(m_dir.filePath("win/Framix.INI"));
        ini.writeString("System", "Sign Width", "160");
        ini.writeString("System", "Sign Height", "48");
    }
    TfrmMain& w = open();
    w.btRunPreviewClick();
    EXPECT_TRUE(m_started.isEmpty()); // nothing to play
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    const QString name = w.editor().fileName();
    w.btRunPreviewClick();
    EXPECT_EQ(m_started, QStringList{"Reelo.EXE RUN.ANX 160 48 0"});
    EXPECT_EQ(QDir(m_startFolder).canonicalPath(), QDir(m_dir.filePath("work")).canonicalPath());
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(media("")).canonicalPath());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("work/RUN.ANX")));
    EXPECT_EQ(w.editor().fileName(), name);
    EXPECT_TRUE(w.editor().modified());
}

TEST_F(FramixWindow, SetupChecksEveryValueFirst) {
    TfrmMain& w = open();
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& s = static_cast<TfrmSetup&>(d);
        s.edWidth->setText("128");
        s.edBottom->setText("x1");
    });
    w.fileSetupClick();
    EXPECT_EQ(m_prompter.last().text, "'x1' is not a valid integer value");
    EXPECT_EQ(w.editor().signSize(), QSize(100, 50)); // nothing taken
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& s = static_cast<TfrmSetup&>(d);
        s.edWidth->setText("128");
        s.edHeight->setText("32");
        s.cbAviStretch->setCurrentIndex(0);
        s.edDir1->setText("/tmp");
    });
    w.fileSetupClick();
    EXPECT_EQ(w.editor().signSize(), QSize(128, 32));
    EXPECT_EQ(w.sbSign->text(), "128 X 32");
    EXPECT_TRUE(iniText().contains("Sign Width=128\r\n"));
    EXPECT_TRUE(iniText().contains("AVI Stretch=0\r\n"));
    EXPECT_TRUE(iniText().contains("DIR1=/tmp\r\n"));
}

TEST_F(FramixWindow, TextObjectsFunctionsAndOpenOnStart) {
    TfrmMain& w = open();
    w.btTextClick(); // an empty message gets a black frame first
    ASSERT_EQ(w.editor().count(), 1);
    EXPECT_EQ(w.selectedText(), 0);
    w.edContent->setText("Hi");
    emit w.edContent->textEdited("Hi");
    EXPECT_EQ(w.editor().frames()[0].texts[0].content, "Hi");
    w.edTextX->setText("7");
    w.edTextY->setText("abc");
    w.btUpdateClick(); // not a number: a beep, nothing moves
    EXPECT_EQ(w.editor().frames()[0].texts[0].x, 0);
    w.edTextY->setText("4");
    w.btUpdateClick();
    EXPECT_EQ(w.editor().frames()[0].texts[0].x, 7);
    w.panelPress({8, 5});
    w.panelDrag({12, 9});
    EXPECT_EQ(w.editor().frames()[0].texts[0].x, 11);
    EXPECT_EQ(w.edTextY->text(), "8");

    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& f = static_cast<TfrmFunctions&>(d);
        f.edFunctions->setText("A500");
        f.cbSpeed->setCurrentIndex(3);
    });
    w.btFunctionsClick();
    EXPECT_EQ(w.lbFunctions->text(), "A500");
    EXPECT_EQ(w.lbSpeed->text(), "Fast");

    w.editor().setFileName(media("T.ANX"));
    ASSERT_TRUE(w.fileSaveClick());
    EXPECT_FALSE(w.editor().modified());
    m_form.reset();
    TfrmMain& again = open(media("T.ANX"));
    ASSERT_EQ(again.editor().count(), 1);
    EXPECT_FALSE(again.editor().modified());
    EXPECT_EQ(again.edContent->text(), "Hi");
    EXPECT_EQ(again.lbFunctions->text(), "A500");
}
