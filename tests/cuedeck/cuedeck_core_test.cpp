#include "cuedeck/core/cuedeckrules.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using cuedeck::DocumentKind;

TEST(CuedeckRules, EditorByExtension) {
    const std::pair<QString, DocumentKind> cases[] = {
        {"/a/show.seq", DocumentKind::Sequence},  {"/a/SHOW.SEQ", DocumentKind::Sequence},
        {"/a/loop.Int", DocumentKind::Int},       {"/a/week.sch", DocumentKind::Schedule},
        {"/a/notes.txt", DocumentKind::Schedule}, {"/a/noext", DocumentKind::Schedule},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(cuedeck::documentKind(path), kind) << path.toStdString();
    EXPECT_EQ(cuedeck::saveFilter(DocumentKind::Int),
              "Int Files (*.int)|*.int|All Files (*.*)|*.*");
}

TEST(CuedeckRules, NamesAndCaptions) {
    EXPECT_EQ(cuedeck::editorCaption(false, "/Tmp/Show.SEQ", false),
              "Sequence File - /tmp/show.seq");
    EXPECT_EQ(cuedeck::editorCaption(true, "/tmp/t.sch", true), "Schedule File - /tmp/t.sch *");
    EXPECT_EQ(cuedeck::entryName("/Media/Clips/", "News.ANX"), "/media/clips/news.anx");

    // The kept lower-case name still reaches a file whose folder has capitals.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Media"));
    const QString real = dir.filePath("Media/Show.SEQ");
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString kept = cuedeck::keptFileName(real);
    EXPECT_EQ(kept, real.toLower());
    EXPECT_EQ(cuedeck::realPath(kept), real);

    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(cuedeck::newFileName(true), (QDir::currentPath() + "/noname.sch").toLower());
    QDir::setCurrent(before);

    EXPECT_EQ(cuedeck::editorSize(false, 800, 120).width, 790);
    EXPECT_EQ(cuedeck::editorSize(true, 1280, 96).height, 517);
}

} // namespace
