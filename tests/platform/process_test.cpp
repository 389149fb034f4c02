/*
 * Tests that check how commands are looked up and started, driving process-wide PATH and the
 * current folder from temporary folders. findExecutable matches names without regard to case and
 * with or without ".exe". A copy in the caller's folder wins over one in the current folder, and a
 * command that names a folder is looked up there alone. startProgram turns each kind of failure
 * into its own code, and startFailureMessage turns codes into text.
 */
#include "common/platform/process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Writes a small shell script and adds the owner's execute bit only when asked, so a test can also
// get a file that exists but cannot run.
void makeFile(const QString& path, bool executable) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

} // namespace

TEST(FindExecutable, SearchOrderAndSpelling) {
    QTemporaryDir caller, onPath, cwd;
    makeFile(caller.filePath("Framix"), true);
    makeFile(onPath.filePath("linex"), true);
    makeFile(cwd.filePath("Framix"), true);
    makeFile(cwd.filePath("Cuedeck.exe"), true);
    // PATH and the current folder belong to the whole process, so both are saved here and put back
    // at the end; only EXPECTs come in between, so the restore always runs.
    const QByteArray oldPath = qgetenv("PATH");
    const QString oldCwd = QDir::currentPath();
    qputenv("PATH", onPath.path().toUtf8());
    QDir::setCurrent(cwd.path());

    // Both the caller's folder and the current folder hold Framix; the caller's copy is the one
    // returned, even though the name is upper case with ".EXE".
    EXPECT_EQ(findExecutable("FRAMIX.EXE", caller.path()), caller.filePath("Framix"));
    EXPECT_EQ(findExecutable("Linex.exe", caller.path()), onPath.filePath("linex"));
    // A name without ".exe" still finds Cuedeck.exe.
    EXPECT_EQ(findExecutable("cuedeck", caller.path()), cwd.filePath("Cuedeck.exe"));
    EXPECT_EQ(findExecutable("Tallo.exe", caller.path()), QString());
    bool folderMissing = false;
    // The optional flag tells an absent folder apart from an absent file.
    EXPECT_EQ(findExecutable(caller.filePath("nodir/Framix.exe"), caller.path(), &folderMissing),
              QString());
    EXPECT_TRUE(folderMissing);
    // A command with a folder is matched in that folder only.
    EXPECT_EQ(findExecutable(caller.filePath("framix.EXE"), QString()), caller.filePath("Framix"));
    // linex exists only on PATH, so a lookup that names a folder does not fall back to PATH.
    EXPECT_EQ(findExecutable(caller.filePath("linex.exe"), QString()), QString());

    QDir::setCurrent(oldCwd);
    qputenv("PATH", oldPath);
}

TEST(StartProgram, FailureCodesAndMessages) {
    QTemporaryDir dir;
    makeFile(dir.filePath("Plain"), false);
    // Plain.exe matches the file Plain that has no execute bit, which gives the bad-format code
    // rather than not-found.
    EXPECT_EQ(startProgram("Plain.exe", {}, dir.path()).code, StartBadFormat);
    EXPECT_EQ(startProgram("Absent.exe", {}, dir.path()).code, StartFileNotFound);
    EXPECT_EQ(startProgram(dir.filePath("none/Absent.exe"), {}, dir.path()).code,
              StartPathNotFound);

    // A program on PATH, named with ".exe" as the suite's commands are.
    const StartResult r = startProgram("true.exe", {"--ignored"}, dir.path());
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_GT(r.pid, 0);

    const std::pair<int, const char*> messages[] = {
        {0, "The system is out of memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
        {5, ""},
        {33, ""},
    };
    // Codes with no message in the table, such as 5 and 33, give an empty string.
    for (const auto& [code, text] : messages)
        EXPECT_EQ(startFailureMessage(code), text) << code;
}
