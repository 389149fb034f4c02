// The editor window with a virtual clock, scripted answers and in-memory links.
#include "common/link/transport.h"
#include "common/platform/clock.h"
#include "common/settings/inifile.h"
#include "common/signtext/pagedata.h"
#include "common/ui/prompter.h"
#include "linex/core/sendmsg.h"
#include "linex/dialogs.h"
#include "linex/tbilleditor.h"
#include "linex/tfrmmain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/ui/windowfitcheck.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* d : {"cfg", "work", "msg", "prog"})
            QDir(tmp.path()).mkpath(QString::fromLatin1(d));
        const QDir fonts(qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/fonts");
        for (const QString& f : fonts.entryList({"*A.PTN"}))
            ASSERT_TRUE(QFile::copy(fonts.filePath(f), path("prog/" + f)));
        qputenv("SIGNSUITE_WINDIR", path("cfg").toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", path("work").toLocal8Bit());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(path("msg"));
        env.clock = &clock;
        env.prompter = &prompter;
        env.programFolder = path("prog");
        env.makeTcp = [this](const QString& host, quint16 port) {
            tcpHost = host + ":" + QString::number(port);
            auto t = std::make_unique<signlink::MemoryTransport>();
            t->setConnectInBackground(true);
            tcp = t.get();
            return t;
        };
        env.makeSerial = [this](const QString& name, int baud) {
            serialName = name + "@" + QString::number(baud);
            auto t = std::make_unique<signlink::MemoryTransport>();
            serial = t.get();
            return t;
        };
        env.startPlayer = [this](const QString& program, const QStringList& args,
                                 const QString& folder) {
            player = QStringList{program} + args;
            playerFolder = folder;
        };
    }
    void TearDown() override {
        form.reset();
        QDir::setCurrent(m_oldCwd);
        qunsetenv("SIGNSUITE_WINDIR");
        qunsetenv("SIGNSUITE_WORKDIR");
    }
    QString path(const QString& rel) const { return tmp.path() + "/" + rel; }
    void ini(const QString& s, const QString& k, const QString& v) {
        ASSERT_EQ(settings::IniFile(path("cfg/LINEX.INI")).writeString(s, k, v),
                  settings::WriteStatus::Ok);
    }
    QString iniValue(const QString& s, const QString& k) {
        return settings::IniFile(path("cfg/LINEX.INI")).readString(s, k);
    }
    TfrmMain& start() {
        form = std::make_unique<TfrmMain>(env);
        EXPECT_TRUE(form->startUp());
        prompter.clear();
        return *form;
    }
    void type(int frame, const QByteArray& text) {
        for (char c : text)
            form->bill(frame)->typeCode(static_cast<unsigned char>(c));
    }
    // The next Insert Page / Rename Page answer.
    void answerName(const QString& name) {
        prompter.answerDialog(QDialog::Accepted, [name](QDialog& d) {
            d.findChild<QLineEdit*>("edtPageName")->setText(name);
        });
    }

    QTemporaryDir tmp;
    platform::VirtualClock clock;
    ui::ScriptedPrompter prompter;
    LinexEnv env;
    std::unique_ptr<TfrmMain> form;
    signlink::MemoryTransport* tcp = nullptr;
    signlink::MemoryTransport* serial = nullptr;
    QString tcpHost, serialName;
    QStringList player;
    QString playerFolder;
    QString m_oldCwd;
};

TEST_F(Editor, MainWindowFitsTheScreen) {
    TfrmMain& w = start();
    w.show();
    EXPECT_TRUE(fitsTheScreen(&w));
    EXPECT_TRUE(hasThePartSizeAt96Dpi(&w, QSize(790, 510)));
}

TEST_F(Editor, StartUpShowsTheIdItSendsAndResetsSpeedAndCrc) {
    ini("Send", "SignID", "0");
    ini("Send", "SPEED", "3");
    ini("Connection", "CRC Check", "1");
    TfrmMain& w = start();
    EXPECT_EQ(w.windowTitle(), "Multi-line Editor 4.3");
    EXPECT_EQ(w.cboID->currentText(), "01");
    EXPECT_EQ(w.signId(), 1);
    EXPECT_EQ(iniValue("Send", "SPEED"), "6");
    EXPECT_EQ(iniValue("Connection", "CRC Check"), "0");
    EXPECT_EQ(w.message().pages.size(), 1);
    EXPECT_EQ(w.message().pages[0].name, "Page 1");
    EXPECT_FALSE(w.message().modified);
    EXPECT_EQ(w.lblPages->text(), "1/1");
    EXPECT_EQ(w.palSignInfo->text(), "16 x 288 x 4");
    EXPECT_EQ(w.frames(), 4);
    EXPECT_EQ(w.bill(2)->objectName(), "Bill2");
    EXPECT_EQ(w.bill(2)->size(), QSize(575, 31));

    form.reset();
    ini("Send", "SignID", "42");
    ini("Screen", "Frames", "300"); // clamped, never narrowed to 44
    TfrmMain& again = start();
    EXPECT_EQ(again.cboID->currentText(), "42");
    EXPECT_EQ(again.signId(), 42);
    EXPECT_EQ(again.frames(), 100);
}

TEST_F(Editor, MissingEditorFontsStopStartUp) {
    QFile::remove(path("prog/VOR1016A.PTN"));
    form = std::make_unique<TfrmMain>(env);
    EXPECT_FALSE(form->startUp());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].contains("VOR1016A.PTN"));
}

TEST_F(Editor, PagesAddDeleteAndRename) {
    TfrmMain& w = start();
    answerName("Two");
    w.spdAddClick();
    answerName("Three");
    w.spdAddClick();
    w.lstPagesClick(1);
    // The proposal is the position the page will take.
    prompter.answerDialog(QDialog::Accepted, {});
    w.spdAddClick();
    EXPECT_EQ(w.message().pages.at(2).name, "Page 3");
    EXPECT_EQ(w.message().current, 2);
    EXPECT_EQ(w.lstPages->count(), 4);
    EXPECT_EQ(w.lblPages->text(), "3/4");

    prompter.answerDialog(QDialog::Rejected);
    w.spdAddClick();
    EXPECT_EQ(w.message().pages.size(), 4);

    answerName("Renamed");
    w.spdRenClick();
    EXPECT_EQ(w.lstPages->item(2)->text(), "Renamed");

    w.spdDelClick();
    EXPECT_EQ(w.message().pages.size(), 3);
    EXPECT_EQ(w.message().pages.at(2).name, "Three");
    for (int i = 0; i < 5; ++i)
        w.spdDelClick();
    EXPECT_EQ(w.message().pages.size(), 1); // the last page stays

    while (w.message().pages.size() < 255) {
        prompter.answerDialog(QDialog::Accepted, {});
        w.spdAddClick();
    }
    prompter.clear();
    w.spdAddClick();
    EXPECT_EQ(prompter.messages(),
              QStringList{"You are not allowed to create more than 255 pages."});
    EXPECT_EQ(w.message().pages.size(), 255);
}

TEST_F(Editor, NameDialogsKeepAnEmptyNameOpen) {
    for (bool rename : {false, true}) {
        std::unique_ptr<TPageNameForm> d;
        if (rename)
            d = std::make_unique<TfrmRenPage>(nullptr, "Old");
        else
            d = std::make_unique<TfrmAddPage>(nullptr, "Page 1");
        d->show();
        d->edtPageName->clear();
        d->accept();
        EXPECT_TRUE(d->isVisible());
        d->edtPageName->setText("X");
        d->accept();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST_F(Editor, WhatMarksTheMessageModified) {
    TfrmMain& w = start();
    w.alignClick(1);
    w.edtPause->setText("9");
    prompter.answerDialog(QDialog::Accepted, {});
    w.modeClick(1);
    w.bill(1)->typeCode(31);
    EXPECT_FALSE(w.message().modified);
    type(1, "A");
    EXPECT_TRUE(w.message().modified);
    EXPECT_EQ(w.lblFileState->text(), "*File:");
}

TEST_F(Editor, SaveOfANewMessageWritesNewTxtAndNewLnxHere) {
    TfrmMain& w = start();
    type(1, "HI");
    w.miSaveClick();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();
    EXPECT_TRUE(readAll(path("msg/NEW.TXT")).contains("{T,X=000,Y=000,^F5^CR^S0HI}\r\n"));
    EXPECT_TRUE(readAll(path("msg/NEW.LNX")).contains("TXT=HI"));
    EXPECT_FALSE(w.message().modified);
}

TEST_F(Editor, YesInTheSaveQuestionWritesBothFilesAndAFailureStopsNew) {
    TfrmMain& w = start();
    type(1, "AB");
    prompter.answer(ui::Button::Yes);
    w.miNewClick();
    EXPECT_TRUE(readAll(path("msg/NEW.TXT")).contains("AB}"));
    EXPECT_TRUE(readAll(path("msg/NEW.LNX")).contains("TXT=AB"));

    // A message whose folder cannot be written: New stops, the text stays, still modified.
    type(1, "CD");
    w.openFile(path("msg/NEW.TXT")); // reopened: AB, not modified
    type(1, "Z");
    QFile::setPermissions(path("msg"), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(path("msg/NEW.TXT"), QFile::ReadOwner);
    QFile::setPermissions(path("msg/NEW.LNX"), QFile::ReadOwner);
    prompter.answer(ui::Button::Yes);
    w.miNewClick();
    QFile::setPermissions(path("msg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(w.message().modified);
    EXPECT_EQ(w.message().pages[0].text[0], "ZAB");
    // The two questions, then the failed write in its own words.
    ASSERT_EQ(prompter.messages().size(), 3);
    EXPECT_TRUE(prompter.messages().last().startsWith("Cannot write"))
        << prompter.messages().last().toStdString();
}

TEST_F(Editor, CloseStoresThePageOnScreenBeforeTheQuestion) {
    TfrmMain& w = start();
    w.show();
    type(1, "KEEP");
    prompter.answer(ui::Button::Yes);
    w.cboID->setCurrentIndex(6);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(readAll(path("msg/NEW.LNX")).contains("TXT=KEEP"));
    EXPECT_EQ(iniValue("Send", "SignID"), "7");

    TfrmMain& again = start();
    again.show();
    type(1, "X");
    prompter.answer(ui::Button::Cancel);
    EXPECT_FALSE(again.close());
}

TEST_F(Editor, OpenRules) {
    TfrmMain& w = start();
    // HELLO.TXT without its page file: a new message.
    QFile hello(path("msg/HELLO.TXT"));
    ASSERT_TRUE(hello.open(QIODevice::WriteOnly));
    hello.close();
    prompter.answerFile(path("msg/HELLO.TXT"));
    w.miOpenClick();
    EXPECT_EQ(w.message().fileName, QDir::current().filePath("NEW.TXT"));
    EXPECT_EQ(w.message().pages.size(), 1);

    // Refused and cancelled opens leave the modified flag alone.
    type(1, "Q");
    prompter.answer(ui::Button::No);
    prompter.answerFile(path("msg/MY FILE.TXT"));
    w.miOpenClick();
    EXPECT_EQ(prompter.messages().last(), path("msg/MY FILE.TXT") + " is not a valid file name.");
    EXPECT_TRUE(w.message().modified);
    prompter.answer(ui::Button::No);
    w.miOpenClick(); // cancelled
    EXPECT_TRUE(w.message().modified);

    // An .LNX name opens the message beside it; saving writes both files.
    w.miSaveClick();
    QFile::rename(path("msg/NEW.LNX"), path("msg/SHOW.LNX"));
    prompter.answerFile(path("msg/SHOW.LNX"));
    w.miOpenClick();
    EXPECT_EQ(w.message().fileName, path("msg/SHOW.TXT"));
    EXPECT_EQ(w.message().pages[0].text[0], "Q");
    w.miSaveClick();
    EXPECT_TRUE(readAll(path("msg/SHOW.TXT")).startsWith("@@@"));
    EXPECT_TRUE(readAll(path("msg/SHOW.LNX")).contains("TXT=Q"));
}

TEST_F(Editor, AMessageOnTheCommandLineOpensAtStartUp) {
    signtext::TPageData page;
    page.name = "Only";
    page.text[1] = "XY";
    page.font[1] = "12";
    page.color[1] = "34";
    page.kind[1] = "01";
    ASSERT_TRUE(signtext::writePageFile(path("msg/HELLO.LNX"), {page}, 4));
    form = std::make_unique<TfrmMain>(env);
    form->setStartFile(path("msg/HELLO.LNX"));
    ASSERT_TRUE(form->startUp());
    EXPECT_EQ(prompter.asked().size(), 0); // no Insert Page dialog
    EXPECT_EQ(form->message().fileName, path("msg/HELLO.TXT"));
    EXPECT_EQ(form->lstPages->item(0)->text(), "Only");
    EXPECT_EQ(form->bill(2)->line().count(), 2);
    EXPECT_EQ(form->bill(2)->line().cell(2).kind, 1);
}

TEST_F(Editor, SaveAsRefusesLongNames) {
    TfrmMain& w = start();
    prompter.answerFile(path("msg/LONGNAME1.TXT"));
    w.miSaveAsClick();
    EXPECT_EQ(prompter.messages(),
              QStringList{path("msg/LONGNAME1.TXT") + " is not a valid file name."});
    EXPECT_EQ(prompter.last().kind, ui::ScriptedPrompter::Kind::Message);
    prompter.answerFile(path("msg/SHORT.TXT"));
    w.miSaveAsClick();
    EXPECT_EQ(w.message().fileName, path("msg/SHORT.TXT"));
    EXPECT_TRUE(QFile::exists(path("msg/SHORT.LNX")));
}

TEST_F(Editor, PreviewWritesRunTxtInTheWorkFolderAndStartsThePlayer) {
    TfrmMain& w = start();
    type(1, "P");
    w.spdPreviewClick();
    EXPECT_EQ(player, (QStringList{"Reelo.EXE", "RUN.TXT", "288", "64", "0"}));
    EXPECT_EQ(playerFolder, path("work"));
    EXPECT_TRUE(readAll(path("work/RUN.TXT")).contains("{F,RUN.TXT}"));
    EXPECT_TRUE(QFile::exists(path("work/RUN.LNX")));
}

TEST_F(Editor, SetupRefusesBadFramesAndWarnsAboutReloading) {
    TfrmMain& w = start();
    {
        TfrmParam d(&w, prompter, settings::Tsysinfo{}, settings::LinexSignTable{});
        d.show();
        for (const auto& [text, message] : {std::pair{"300", "Frames must be from 1 to 100."},
                                            {"0", "Frames must be from 1 to 100."},
                                            {"abc", "'abc' is not a valid integer value"}}) {
            d.edtLines->setText(text);
            d.accept();
            EXPECT_TRUE(d.isVisible()) << text;
            EXPECT_EQ(prompter.messages().last(), message);
        }
        d.edtLines->setText("6");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.info().frames, 6);
    }
    prompter.clear();
    prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& p = static_cast<TfrmParam&>(d);
        p.edtLines->setText("6");
        emit p.edtLines->textEdited("6");
        p.tblIP->item(0, 0)->setText(" Hall ");
        p.tblIP->item(0, 1)->setText("10.1.1.1");
        p.accept();
    });
    w.ParametersSetup1Click();
    EXPECT_EQ(prompter.messages(),
              QStringList{"Screen setup parameters had been modified. You must reload system to "
                          "validate the changes!"});
    EXPECT_EQ(iniValue("Screen", "Frames"), "6");
    EXPECT_EQ(iniValue("SIGN 1", "Name"), "Hall");
    EXPECT_EQ(w.frames(), 4); // until the next start
    EXPECT_EQ(w.cboSigns->currentText(), "Hall");
}

TEST_F(Editor, SendOverTcpWritesEveryRecordAndRefusesASecondSend) {
    ini("SIGN 1", "Name", "Lobby");
    ini("SIGN 1", "IP", "127.0.0.1:4001");
    TfrmMain& w = start();
    w.spdSendClick();
    EXPECT_EQ(tcpHost, "127.0.0.1:4001");
    w.spdSendClick();
    EXPECT_EQ(prompter.messages(), QStringList{"System is busy. Please try again later!"});
    tcp->completeConnect();
    clock.advance(1000);
    ASSERT_NE(w.sendingDialog(), nullptr);
    EXPECT_EQ(serial, nullptr); // a TCP send leaves the serial port alone
    clock.runUntil([&] { return !w.sendingDialog(); }, 10000);
    EXPECT_FALSE(w.sendController().sending());
    const QList<QByteArray> sent = linex::decodeSendMsg(readAll(path("cfg/SEND.MSG")));
    EXPECT_EQ(sent.size(), 5);
    EXPECT_EQ(tcp->writes(), std::vector<QByteArray>(sent.begin(), sent.end()));
    EXPECT_FALSE(tcp->isOpen());
}

TEST_F(Editor, SerialSendStartsWithinATickAndCancelClosesThePort) {
    ini("Connection", "IS TCP", "0");
    TfrmMain& w = start();
    w.spdSendClick();
    clock.advance(1000);
    ASSERT_NE(w.sendingDialog(), nullptr);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serialName, "COM1@9600");
    EXPECT_EQ(w.sendingDialog()->lblMsgFN->text(), path("cfg/SEND.MSG"));
    clock.advance(200); // the header is out, the file record waits for its gap
    EXPECT_EQ(serial->writes().size(), 1u);
    EXPECT_EQ(w.sendingDialog()->lblStatus->text(), "[0051/0075]");
    w.sendingDialog()->reject();
    EXPECT_TRUE(serial->isOpen()); // the file record is still to go out
    clock.runUntil([&] { return !w.sendController().sending(); }, 5000);
    EXPECT_EQ(serial->writes().size(), 2u);
    EXPECT_FALSE(serial->isOpen());
}

TEST_F(Editor, AFailedWriteIsReportedInTheLinksWords) {
    ini("Connection", "IS TCP", "0");
    TfrmMain& w = start();
    w.spdSendClick();
    clock.advance(1000);
    ASSERT_NE(serial, nullptr);
    serial->close();
    clock.runUntil([&] { return !w.sendController().sending(); }, 5000);
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().last(), "The link to the sign is closed.");
}

} // namespace
