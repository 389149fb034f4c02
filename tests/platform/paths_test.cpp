/*
 * Checks how folders and paths are found. The settings, work, runtime and program folders each
 * come from an environment variable or a fallback. Path lookup matches each component without
 * regard to case, saves pick between file spellings, and 8.3 short names get numbered aliases that
 * are recorded in the settings folder. Serial port names map to devices. Tests set the variables
 * they read through EnvGuard and build their files inside a QTemporaryDir.
 */
#include "common/platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Makes any missing parent folders, then creates an empty file. The ASSERT fails the test but
// returns only from this helper.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Restores an environment variable at the end of a test.
struct EnvGuard {
    // had is kept because qgetenv gives an empty array both for an unset variable and for one set
    // to empty. The destructor puts back the exact earlier state.
    explicit EnvGuard(const char* n)
        : name(n), had(qEnvironmentVariableIsSet(n)), old(qgetenv(n)) {}
    ~EnvGuard() {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
    const char* name;
    bool had;
    QByteArray old;
};

} // namespace

TEST(Folders, SettingsFolderOrder) {
    // The settings folder comes from SIGNSUITE_WINDIR if set, else XDG_CONFIG_HOME/signsuite, else
    // HOME/.config/signsuite. A trailing slash is dropped.
    EnvGuard win("SIGNSUITE_WINDIR"), xdg("XDG_CONFIG_HOME"), home("HOME");
    QTemporaryDir dir;
    qputenv("HOME", dir.filePath("home").toUtf8());
    qunsetenv("SIGNSUITE_WINDIR");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsFolder(), dir.filePath("home/.config/signsuite"));
    qputenv("XDG_CONFIG_HOME", dir.filePath("xdg").toUtf8());
    EXPECT_EQ(settingsFolder(), dir.filePath("xdg/signsuite"));
    qputenv("SIGNSUITE_WINDIR", dir.filePath("win/").toUtf8());
    EXPECT_EQ(settingsFolder(), dir.filePath("win"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("win"))); // created only when written
    EXPECT_TRUE(ensureSettingsFolder());
    EXPECT_TRUE(QFileInfo(dir.filePath("win")).isDir());

    // The override now names a path below a regular file, so the folder cannot be made and the
    // error string says so.
    touch(dir.filePath("file"));
    qputenv("SIGNSUITE_WINDIR", dir.filePath("file/sub").toUtf8());
    QString error;
    EXPECT_FALSE(ensureSettingsFolder(&error));
    EXPECT_TRUE(error.contains("Cannot create the settings folder"));
}

TEST(Folders, WorkFolderOrderAndCreation) {
    // The same order applies with SIGNSUITE_WORKDIR, then XDG_STATE_HOME/signsuite, then
    // HOME/.local/state/signsuite.
    EnvGuard work("SIGNSUITE_WORKDIR"), xdg("XDG_STATE_HOME"), home("HOME");
    QTemporaryDir dir;
    qputenv("HOME", dir.filePath("home").toUtf8());
    qunsetenv("SIGNSUITE_WORKDIR");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(workFolder(), dir.filePath("home/.local/state/signsuite"));
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    EXPECT_EQ(workFolder(), dir.filePath("state/signsuite"));
    qputenv("SIGNSUITE_WORKDIR", dir.filePath("work/").toUtf8());
    EXPECT_EQ(workFolder(), dir.filePath("work"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("work")));
    touch(dir.filePath("work/Dir.tmp")); // creates the folder too
    // workFilePath finds an existing file whatever its case and keeps the file's own spelling. A
    // name with no file is kept as given.
    EXPECT_EQ(workFilePath("DIR.TMP"), dir.filePath("work/Dir.tmp"));
    EXPECT_EQ(workFilePath("RUN.ANX"), dir.filePath("work/RUN.ANX"));

    touch(dir.filePath("file"));
    qputenv("SIGNSUITE_WORKDIR", dir.filePath("file/sub").toUtf8());
    QString error;
    EXPECT_FALSE(ensureWorkFolder(&error));
    EXPECT_TRUE(error.contains("Cannot create the work folder"));
}

TEST(Folders, RuntimeFolderIsPrivate) {
    // The fallback runtime folder is signsuite-<effective uid> under TMPDIR, which here points
    // into the temporary folder.
    EnvGuard runtime("XDG_RUNTIME_DIR"), tmp("TMPDIR");
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toUtf8());
    const QString own = dir.filePath(QStringLiteral("signsuite-%1").arg(::geteuid()));
    // lstat does not follow links. The mask keeps the permission and special bits, and a missing
    // path gives 0, which fails the 0700 check.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    // Mode 0755 lets other users enter this folder.
    QDir().mkpath(dir.filePath("open"));
    ::chmod(QFile::encodeName(dir.filePath("open")).constData(), 0755);
    const QString made = dir.filePath("made/here/run");
    // XDG_RUNTIME_DIR is used only when it is absolute, leaves room for names and lets no one else
    // in; a missing one is created. Otherwise the per-user fallback is used. In each case the
    // result is a directory with mode 0700.
    const std::pair<QString, QString> cases[] = {
        {QString(), own},                                            // unset: the per-user folder
        {QStringLiteral("relative/run"), own},                       //
        {dir.filePath("open"), own},                                 // others may enter it
        {dir.filePath(QString(kMaxRuntimeFolderLength, u'r')), own}, // no room for names
        {made, made},                                                // made 0700 when missing
    };
    for (const auto& [xdg, expected] : cases) {
        qputenv("XDG_RUNTIME_DIR", xdg.toUtf8());
        EXPECT_EQ(runtimeFolder(), expected) << xdg.toStdString();
        EXPECT_TRUE(QFileInfo(expected).isDir());
        EXPECT_EQ(mode(expected), 0700) << xdg.toStdString();
    }

    // A fallback folder that lets others in is not used: no folder at all.
    qunsetenv("XDG_RUNTIME_DIR");
    ::chmod(QFile::encodeName(own).constData(), 0777);
    // With XDG_RUNTIME_DIR unset and the fallback open to everyone, runtimeFolder gives an empty
    // string.
    EXPECT_EQ(runtimeFolder(), QString());
    ::chmod(QFile::encodeName(own).constData(), 0700);
    // Only the superuser may give a file to another owner with chown, so this check needs root.
    if (::geteuid() == 0) { // another user's folder under the expected name
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
        EXPECT_EQ(runtimeFolder(), QString());
    }
}

TEST(Folders, ProgramFolderOverride) {
    EnvGuard prog("SIGNSUITE_PROGDIR");
    // The override is returned as given, whether or not that folder exists. When it is unset, the
    // result is an existing folder.
    qputenv("SIGNSUITE_PROGDIR", "/opt/signs/bin");
    EXPECT_EQ(programFolder(), "/opt/signs/bin");
    qunsetenv("SIGNSUITE_PROGDIR");
    EXPECT_TRUE(QFileInfo(programFolder()).isDir());
    // A slash is added only when there is none.
    EXPECT_EQ(withTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(withTrailingSlash("/a/b/"), "/a/b/");
}

TEST(Folders, LocalPathFallsBackToHomeWhenTheProgramFolderIsUnusable) {
    EnvGuard home("HOME");
    QTemporaryDir dir;
    qputenv("HOME", dir.filePath("home").toUtf8());
    QDir().mkpath(dir.filePath("prog"));
    QDir().mkpath(dir.filePath("Media"));
    const QString h = withTrailingSlash(QDir::homePath());
    // The program folder is used, with a slash, when it exists and is writable; otherwise the home
    // folder with a slash is used.
    EXPECT_EQ(defaultLocalFolder(dir.filePath("prog")), dir.filePath("prog") + "/");
    EXPECT_EQ(defaultLocalFolder(dir.filePath("missing")), h);
    // usableLocalFolder corrects the case of an existing folder. A missing or empty one falls back
    // to defaultLocalFolder of the program folder.
    EXPECT_EQ(usableLocalFolder(dir.filePath("media"), dir.filePath("prog")),
              dir.filePath("Media") + "/");
    EXPECT_EQ(usableLocalFolder(dir.filePath("gone/"), dir.filePath("prog")),
              dir.filePath("prog") + "/");
    EXPECT_EQ(usableLocalFolder(QString(), dir.filePath("missing")), h);
    if (::geteuid() != 0) { // the superuser writes everywhere
        // Taking away the owner's write bit makes the program folder unusable, so home is
        // returned.
        ASSERT_TRUE(
            QFile::setPermissions(dir.filePath("prog"), QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_EQ(defaultLocalFolder(dir.filePath("prog")), h);
        QFile::setPermissions(dir.filePath("prog"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(ResolvePath, MatchesEachComponentWithoutRegardToCase) {
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/Media/Shows/TRANS.INI");
    touch(root + "/Media/Shows/Intro Clip.anx");
    touch(root + "/Media/exact.bmp");
    touch(root + "/Media/EXACT.BMP");

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/media/shows/trans.ini", "/Media/Shows/TRANS.INI"},
        {"/MEDIA/SHOWS/Trans.INI", "/Media/Shows/TRANS.INI"},
        {"\\media\\SHOWS\\intro clip.ANX", "/Media/Shows/Intro Clip.anx"},
        {"/media/EXACT.BMP", "/Media/EXACT.BMP"}, // an exact match wins
        {"/media/exact.bmp", "/Media/exact.bmp"},
        {"/media/Exact.Bmp", "/Media/EXACT.BMP"},       // else the first in name order
        {"/media/new/File.TXT", "/Media/new/File.TXT"}, // missing parts kept as written
        {"/media/shows/../shows/trans.ini", "/Media/Shows/TRANS.INI"},
    };
    // Backslashes count as separators and ".." is folded before matching. Exact.Bmp gets EXACT.BMP
    // because upper case sorts before lower case.
    for (const Case& c : cases)
        EXPECT_EQ(resolvePath(root + c.in), root + c.out) << c.in;
    // A relative path is resolved against the second argument, whose own case is corrected too.
    EXPECT_EQ(resolvePath("shows/trans.ini", root + "/MEDIA"), root + "/Media/Shows/TRANS.INI");
    EXPECT_EQ(resolvePath(QString()), QString());
}

TEST(ChosenFiles, TheExactSpellingFirstThenTheFileThatDiffersOnlyInCase) {
    EnvGuard win("SIGNSUITE_WINDIR");
    QTemporaryDir dir;
    qputenv("SIGNSUITE_WINDIR", dir.filePath("settings").toUtf8());
    const QString m = dir.filePath("Media");
    for (const char* name : {"Show.seq", "show.seq", "OLD.SEQ", "NEWS.ANX", "news.ana"})
        touch(m + "/" + name);

    // An exact match is kept; otherwise the existing file that differs only in case is used. For a
    // new file only the folder part is corrected.
    EXPECT_EQ(savedFilePath(m + "/Show.seq"), m + "/Show.seq");
    EXPECT_EQ(savedFilePath(m + "/old.seq"), m + "/OLD.SEQ");
    EXPECT_EQ(savedFilePath(dir.filePath("MEDIA/New.seq")), m + "/New.seq"); // a new file
    // The files a message save replaces: each existing one once, in its real spelling.
    EXPECT_EQ(filesReplacedBy({m + "/news.anx", m + "/news.ANA", m + "/news.ANB", m + "/NEWS.ANX"}),
              (QStringList{m + "/NEWS.ANX", m + "/news.ana"}));
    // In the case above, news.ANB has no file and is dropped, NEWS.ANX appears once although it
    // was named twice, and results keep the order of first mention.
    EXPECT_TRUE(filesReplacedBy({m + "/new.anx", m}).isEmpty()); // a folder is no file

    // The chosen file itself; a new name in the kept case.
    EXPECT_EQ(chosenFilePath(m + "/Show.seq", m + "/show.seq"), m + "/Show.seq");
    // An existing chosen file wins, as Show.seq above shows. Otherwise the second spelling is
    // used, resolved to an existing file when one differs only in case, as OLD.SEQ below shows.
    EXPECT_EQ(chosenFilePath(m + "/New.seq", m + "/new.seq"), m + "/new.seq");
    EXPECT_EQ(chosenFilePath(m + "/Old.seq", (m + "/Old.seq").toUpper()), m + "/OLD.SEQ");

    // Show.seq and show.seq would both be SHOW.SEQ on the sign; long names keep apart.
    touch(m + "/Christmas Party.bmp");
    touch(m + "/christmas party.bmp");
    // A repeated path is one file, not a clash. The two long names get distinct numbered aliases,
    // so only the SHOW.SEQ pair is reported.
    const QList<SignNameClash> clashes =
        signNameClashes({m + "/Show.seq", m + "/OLD.SEQ", m + "/Show.seq", m + "/show.seq",
                         m + "/Christmas Party.bmp", m + "/christmas party.bmp"});
    ASSERT_EQ(clashes.size(), 1);
    EXPECT_EQ(clashes[0].first, m + "/Show.seq");
    EXPECT_EQ(clashes[0].second, m + "/show.seq");
    EXPECT_EQ(clashes[0].shortName, "SHOW.SEQ");
    // The message names both paths and the short name they share.
    const QString said = signNameClashMessage(clashes[0]);
    for (const QString& part : {m + "/Show.seq", m + "/show.seq", QString("SHOW.SEQ")})
        EXPECT_TRUE(said.contains(part)) << said.toStdString();

    EnvGuard home("HOME");
    qputenv("HOME", "/home/op");
    // HOME replaces only a leading ~ that stands alone or is followed by a slash.
    EXPECT_EQ(expandHome("~/bin/pixlet"), "/home/op/bin/pixlet");
    EXPECT_EQ(expandHome("~"), "/home/op");
    EXPECT_EQ(expandHome("~op/pixlet"), "~op/pixlet");
    EXPECT_EQ(expandHome("/opt/~/pixlet"), "/opt/~/pixlet");
}

TEST(ShortNames, ValidNamesMapToThemselvesUpperCased) {
    const std::pair<const char*, bool> cases[] = {
        {"TRANS.INI", true},    {"run.seq", true},        {"A", true},
        {"12345678.123", true}, {"123456789.TXT", false}, {"a.text", false},
        {"two.dots.x", false},  {"has space.txt", false}, {"a+b.txt", false},
        {".hidden", false},     {"name.", false},         {"", false},
    };
    // A valid name has a non-empty stem of up to 8 characters and at most one dot, followed by 1
    // to 3 extension characters. Spaces, '+' and a leading or trailing dot are rejected.
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(isValid83(name), valid) << name;
    // A valid name maps to its upper-case form even in a folder that does not exist.
    EXPECT_EQ(shortName("/nonexistent", "run.seq"), "RUN.SEQ");
}

TEST(ShortNames, LongNamesAreNumberedWithinTheFolder) {
    EnvGuard win("SIGNSUITE_WINDIR");
    QTemporaryDir store;
    // Aliases are recorded under SIGNSUITE_WINDIR, so it points at a fresh store here.
    qputenv("SIGNSUITE_WINDIR", store.path().toUtf8());
    QTemporaryDir dir(QDir::tempPath() + "/paths83-XXXXXX");
    const QString f = dir.path();
    touch(f + "/Program Files.txt");
    touch(f + "/Programmable.txt");
    touch(f + "/PROGRA~1.TXT"); // a real 8.3 name takes the first number
    touch(f + "/Intro Clip.anx");
    touch(f + "/My.Picture.jpeg");

    // An alias is the first six letters, with spaces and inner dots removed and upper-cased, then
    // ~N, then the first three characters of the last extension. Program Files sorts before
    // Programmable, so it takes the lower free number.
    EXPECT_EQ(shortName(f, "Program Files.txt"), "PROGRA~2.TXT");
    EXPECT_EQ(shortName(f, "Programmable.txt"), "PROGRA~3.TXT");
    EXPECT_EQ(shortName(f, "Intro Clip.anx"), "INTROC~1.ANX");
    EXPECT_EQ(shortName(f, "My.Picture.jpeg"), "MYPICT~1.JPE");
    // Deterministic: asking again gives the same names.
    EXPECT_EQ(shortName(f, "Programmable.txt"), "PROGRA~3.TXT");

    // Reverse lookup, with and without regard to case.
    EXPECT_EQ(longName(f, "progra~3.txt"), "Programmable.txt");
    // longName accepts an alias or the long name in any case. An unknown alias gives an empty
    // string, and resolvePath follows aliases.
    EXPECT_EQ(longName(f, "INTROC~1.ANX"), "Intro Clip.anx");
    EXPECT_EQ(longName(f, "intro clip.ANX"), "Intro Clip.anx");
    EXPECT_EQ(longName(f, "NOSUCH~1.TXT"), QString());
    EXPECT_EQ(resolvePath(f + "/introc~1.anx"), f + "/Intro Clip.anx");

    touch(f + "/Long Folder Name/Clip Number One.bmp");
    // shortPath matches each component without regard to case and replaces it with its alias.
    const QString sp = shortPath(f + "/long folder name/clip number one.bmp");
    EXPECT_TRUE(sp.endsWith("/LONGFO~1/CLIPNU~1.BMP")) << sp.toStdString();
    EXPECT_EQ(resolvePath(sp), f + "/Long Folder Name/Clip Number One.bmp");
}

TEST(ShortNames, AnAliasOnceGivenStaysWithItsFile) {
    EnvGuard win("SIGNSUITE_WINDIR");
    QTemporaryDir store;
    qputenv("SIGNSUITE_WINDIR", store.path().toUtf8());
    QTemporaryDir dir;
    const QString f = dir.path();
    touch(f + "/christmas party.bmp");
    // This first request records CHRIST~1.BMP for the file in short-names.txt in the store.
    EXPECT_EQ(shortName(f, "christmas party.bmp"), "CHRIST~1.BMP");

    // A neighbour of the same stem that sorts first takes the next number, not this one.
    touch(f + "/christmas carol.bmp");
    // christmas carol sorts first, but the recorded ~1 stays with christmas party, so the newcomer
    // gets ~2. Lookups ignore case.
    EXPECT_EQ(shortName(f, "christmas carol.bmp"), "CHRIST~2.BMP");
    EXPECT_EQ(shortName(f, "Christmas Party.BMP"), "CHRIST~1.BMP");
    EXPECT_EQ(longName(f, "christ~2.bmp"), "christmas carol.bmp");
    EXPECT_EQ(resolvePath(f + "/CHRIST~1.BMP"), f + "/christmas party.bmp");
    EXPECT_TRUE(QFile::exists(store.filePath("short-names.txt")));

    // A renamed file is a new name: the old record goes with the old file, its alias is free
    // again, and the other file keeps its own.
    ASSERT_TRUE(QFile::rename(f + "/christmas party.bmp", f + "/christmas market.bmp"));
    // After the rename, the old record matches no file, so ~1 maps to nothing and the new name can
    // take it.
    EXPECT_EQ(longName(f, "CHRIST~1.BMP"), QString());
    EXPECT_EQ(shortName(f, "christmas market.bmp"), "CHRIST~1.BMP");
    EXPECT_EQ(shortName(f, "christmas carol.bmp"), "CHRIST~2.BMP");

    // A name that does not exist yet is told what it would get, and nothing is recorded.
    EXPECT_EQ(shortName(f, "christmas tree.bmp"), "CHRIST~3.BMP");
    touch(f + "/CHRIST~3.BMP"); // a real 8.3 name takes its number
    // The earlier ~3 was only reported, so the real file takes it and the tree name moves on to
    // ~4.
    EXPECT_EQ(shortName(f, "christmas tree.bmp"), "CHRIST~4.BMP");
}

TEST(ComPorts, NamesMapToDevices) {
    // COMn maps to /dev/ttyS(n-1) without regard to case. A second argument replaces the mapped
    // device, and a device path passes through unchanged.
    EXPECT_EQ(comPortDevice("COM1"), "/dev/ttyS0");
    EXPECT_EQ(comPortDevice("com5"), "/dev/ttyS4");
    EXPECT_EQ(comPortDevice("COM2", "/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(comPortDevice("/dev/pts/7"), "/dev/pts/7");
}
