/*
 * Tests cuedeck's file rules: choosing the editor from a path's extension, the save filter, editor
 * captions, entry names, and matching a chosen path to the real file on disk regardless of case.
 * It also covers the default new-file name and editor window sizes.
 */
#include "cuedeck/core/cuedeckrules.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using cuedeck::DocumentKind;

TEST(CuedeckRules, EditorByExtension) {
    // Extensions are compared without regard to case; any other extension, or none, opens the
    // schedule editor.
    const std::pair<QString, DocumentKind> cases[] = {
        {"/a/show.seq", DocumentKind::Sequence},  {"/a/SHOW.SEQ", DocumentKind::Sequence},
        {"/a/loop.Int", DocumentKind::Int},       {"/a/week.sch", DocumentKind::Schedule},
        {"/a/notes.txt", DocumentKind::Schedule}, {"/a/noext", DocumentKind::Schedule},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(cuedeck::documentKind(path), kind) << path.toStdString();
    // Filters use the description|pattern pairs joined by "|".
    EXPECT_EQ(cuedeck::saveFilter(DocumentKind::Int),
              "Int Files (*.int)|*.int|All Files (*.*)|*.*");
}

TEST(CuedeckRules, NamesAndCaptions) {
    // The caption shows the path in lower case, and a true third argument appends " *".
    EXPECT_EQ(cuedeck::editorCaption(false, "/Tmp/Show.SEQ", false),
              "Sequence File - /tmp/show.seq");
    EXPECT_EQ(cuedeck::editorCaption(true, "/tmp/t.sch", true), "Schedule File - /tmp/t.sch *");
    EXPECT_EQ(cuedeck::entryName("/Media/Clips/", "News.ANX"), "/media/clips/news.anx");

    // A chosen file is read and written in its real spelling, also beside a twin in lower
    // case; a new name is written in lower case in the real folder, or into the one file
    // that differs from it only in case.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Media"));
    for (const char* name : {"Media/Show.SEQ", "Media/show.seq", "Media/OLD.SEQ"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* chosen;
        const char* real;
    } cases[] = {
        {"Media/Show.SEQ", "Media/Show.SEQ"}, {"Media/show.seq", "Media/show.seq"},
        {"Media/SHOW.seq", "Media/show.seq"}, {"Media/old.seq", "Media/OLD.SEQ"},
        {"Media/New.SEQ", "Media/new.seq"},
    };
    for (const Case& c : cases) {
        const cuedeck::DocumentFile file = cuedeck::documentFile(dir.filePath(c.chosen));
        // kept is always the chosen path in lower case. real is an exact match if one exists,
        // otherwise the lower-case twin, otherwise the only file differing in case, otherwise the
        // lower-case name.
        EXPECT_EQ(file.kept, dir.filePath(c.chosen).toLower()) << c.chosen;
        EXPECT_EQ(file.real, dir.filePath(c.real)) << c.chosen;
    }

    const QString before = QDir::currentPath();
    // newFile builds its path from the current folder, so the test moves into the temporary folder
    // and moves back afterwards.
    QDir::setCurrent(dir.path());
    EXPECT_EQ(cuedeck::newFile(true).kept, (QDir::currentPath() + "/noname.sch").toLower());
    EXPECT_EQ(cuedeck::newFile(true).real, QDir::currentPath() + "/noname.sch");
    QDir::setCurrent(before);

    EXPECT_EQ(cuedeck::editorSize(false, 800, 120).width, 790);
    EXPECT_EQ(cuedeck::editorSize(true, 1280, 96).height, 517);
}

} // namespace
