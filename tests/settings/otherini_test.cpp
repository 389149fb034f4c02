/*
 * Tests the program-specific settings files built on IniFile. FramixIni gives defaults that depend
 * on the reading program, and each program saves only its own keys. It also brings out-of-range
 * sign sizes into that program's range and lists the corrections. LinexIni's start-up load writes
 * defaults into a missing file, resets speed and CRC check, and clamps and reports screen values.
 * MendoIni gives defaults and round-trips through save and load.
 */
#include "common/settings/framixini.h"
#include "common/settings/linexini.h"
#include "common/settings/mendoini.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace settings;

TEST(FramixIni, SignSizeDefaultsDependOnProgram) {
    QTemporaryDir dir;
    FramixIni ini(dir.filePath("Framix.INI"));
    // With no file, the editor gets a 100x50 sign, zoom 2 and colors[15] of 255.
    const FramixSettings editor = ini.load(FramixUser::Framix);
    EXPECT_EQ(editor.signWidth, 100);
    EXPECT_EQ(editor.signHeight, 50);
    EXPECT_EQ(editor.lastZoom, 2);
    EXPECT_EQ(editor.tftR, 1);
    EXPECT_EQ(editor.colors[15], 255);
    // Gatex defaults to 128x48. Tallo shares the height of 48, while Pixlet shares Framix's width
    // of 100.
    const FramixSettings launcher = ini.load(FramixUser::Gatex);
    EXPECT_EQ(launcher.signWidth, 128);
    EXPECT_EQ(launcher.signHeight, 48);
    EXPECT_EQ(ini.load(FramixUser::Tallo).signHeight, 48);
    EXPECT_EQ(ini.load(FramixUser::Pixlet).signWidth, 100);

    // Once the launcher writes a size, the editor starts with it.
    ASSERT_EQ(ini.save(FramixUser::Gatex, launcher), WriteStatus::Ok);
    // A sign size in the file overrides every program's default, so the width Gatex saved is what
    // Framix reads.
    EXPECT_EQ(ini.load(FramixUser::Framix).signWidth, 128);
}

TEST(FramixIni, EachProgramWritesOnlyItsKeys) {
    QTemporaryDir dir;
    FramixIni ini(dir.filePath("Framix.INI"));
    FramixSettings s = ini.load(FramixUser::Cuedeck);
    s.seqLastDir = "/media/seq";
    s.schLastDir = "/media/sch";
    // Cuedeck's save touches only the two directory keys, so nothing else appears in the file.
    ASSERT_EQ(ini.save(FramixUser::Cuedeck, s), WriteStatus::Ok);
    EXPECT_EQ(ini.file().sections(), QStringList{"Directory"});
    EXPECT_EQ(ini.file().keys("Directory"), (QStringList{"SEQ Last DIR", "SCH Last DIR"}));

    s = ini.load(FramixUser::Framix);
    s.lastZoom = 5;
    ASSERT_EQ(ini.save(FramixUser::Framix, s), WriteStatus::Ok);
    // Framix's save leaves the Colors keys out, and keys saved earlier by Cuedeck remain readable.
    EXPECT_FALSE(ini.file().hasKey("Colors", "Kind"));
    const FramixSettings r = ini.load(FramixUser::Framix);
    EXPECT_EQ(r.lastZoom, 5);
    EXPECT_EQ(r.seqLastDir, "/media/seq"); // Cuedeck's keys survive Framix's save

    s.colors[0] = 3;
    s.colorKind = 1;
    // Pixlet does save colors. colors[0] is stored under the key "Color 1".
    ASSERT_EQ(ini.save(FramixUser::Pixlet, s), WriteStatus::Ok);
    EXPECT_EQ(ini.file().readString("Colors", "Color 1"), "3");
    EXPECT_EQ(ini.load(FramixUser::Pixlet).colorKind, 1);
}

TEST(FramixIni, NonNumbersKeepTheirDefaults) {
    QTemporaryDir dir;
    QFile f(dir.filePath("Framix.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[System]\r\nSign Width=wide\r\nSign Height=64\r\nLast Zoom=\r\n");
    f.close();
    FramixIni ini(f.fileName());
    QString bad;
    // Only the non-numeric width is reported, as "Section/Key". The empty Last Zoom keeps its
    // default without a report.
    const FramixSettings s = ini.load(FramixUser::Framix, &bad);
    EXPECT_EQ(s.signWidth, 100);
    EXPECT_EQ(s.signHeight, 64);
    EXPECT_EQ(s.lastZoom, 2);
    EXPECT_EQ(bad, "System/Sign Width");
}

TEST(LinexIni, StartWritesDefaultsAndResetsSpeedAndCrc) {
    QTemporaryDir dir;
    LinexIni ini(dir.filePath("LINEX.INI"));
    Tsysinfo info;
    LinexSignTable table;
    // Against a missing file, the start-up load creates it with every default section, including
    // sign sections up to at least "SIGN 50", each with Name, IP and TEL.
    ASSERT_EQ(ini.loadAtStart(info, table), WriteStatus::Ok);
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.file().sections().mid(0, 5),
              (QStringList{"SYSTEM", "Send", "Screen", "Connection", "SIGN 1"}));
    EXPECT_EQ(ini.file().readString("Screen", "Width"), "288");
    EXPECT_EQ(ini.file().keys("SIGN 50"), (QStringList{"Name", "IP", "TEL"}));

    ASSERT_EQ(ini.file().writeString("Send", "SPEED", "9"), WriteStatus::Ok);
    ASSERT_EQ(ini.file().writeString("Connection", "CRC Check", "1"), WriteStatus::Ok);
    ASSERT_EQ(ini.file().writeString("SIGN 1", "Name", "Hall"), WriteStatus::Ok);
    ASSERT_EQ(ini.file().writeString("SIGN 3", "Name", "Roof"), WriteStatus::Ok);
    // A second start resets SPEED from 9 to 6 and CRC Check from 1 to 0, both in info and in the
    // file.
    ASSERT_EQ(ini.loadAtStart(info, table), WriteStatus::Ok);
    EXPECT_EQ(info.speed, 6);
    EXPECT_EQ(info.crcCheck, 0);
    EXPECT_EQ(ini.file().readString("Send", "SPEED"), "6");
    EXPECT_EQ(ini.file().readString("Connection", "CRC Check"), "0");
    // Only "Hall" is listed; the "Roof" written under "SIGN 3" is not.
    EXPECT_EQ(LinexIni::selectorNames(table), QStringList{"Hall"});
    // Speed index 6 maps to 9600 in the speed table.
    EXPECT_EQ(linexSpeeds()[size_t(info.speed)], 9600);

    // A corrected value is written back: the next start has nothing to say.
    ASSERT_EQ(ini.file().writeString("Screen", "Height", "-1"), WriteStatus::Ok);
    QStringList said;
    // Height -1 is clamped to 8 and reported once. Because the value is also written back, the
    // next start reports nothing.
    ASSERT_EQ(ini.loadAtStart(info, table, &said), WriteStatus::Ok);
    EXPECT_EQ(said.size(), 1);
    EXPECT_EQ(ini.file().readString("Screen", "Height"), "8");
    said.clear();
    ASSERT_EQ(ini.loadAtStart(info, table, &said), WriteStatus::Ok);
    EXPECT_TRUE(said.isEmpty());
}

TEST(LinexIni, ScreenValuesAreBroughtIntoRangeAndSaid) {
    QTemporaryDir dir;
    LinexIni ini(dir.filePath("LINEX.INI"));
    Tsysinfo info;
    LinexSignTable table;
    // Narrowed first, Frames=300 would become 44, 256 would become 0 and Height=-1 65535.
    struct Case {
        const char* key;
        const char* written;
        int expected;
    };
    // Values are clamped to Frames 1 to 100, Width 16 to 512 and Height 8 to 256. Narrowing
    // happens after the clamp, so 300 gives 100, not 44.
    for (const Case& c : {Case{"Frames", "300", 100},
                          {"Frames", "256", 100},
                          {"Frames", "0", 1},
                          {"Frames", "-5", 1},
                          {"Frames", "100", 100},
                          {"Frames", "7", 7},
                          {"Width", "100000", 512},
                          {"Width", "0", 16},
                          {"Width", "16", 16},
                          {"Width", "512", 512},
                          {"Height", "-1", 8},
                          {"Height", "257", 256},
                          {"Height", "8", 8},
                          {"Height", "256", 256}}) {
        ASSERT_EQ(ini.file().writeString("Screen", c.key, c.written), WriteStatus::Ok);
        QStringList said;
        ini.load(info, table, &said);
        const int got = c.key == QLatin1String("Frames")  ? info.frames
                        : c.key == QLatin1String("Width") ? info.width
                                                          : info.height;
        EXPECT_EQ(got, c.expected) << c.key << "=" << c.written;
        // A message is expected only when the clamped value differs from the text that was
        // written.
        if (QString::number(c.expected) == QLatin1String(c.written))
            EXPECT_TRUE(said.isEmpty()) << c.key << "=" << c.written;
        else
            EXPECT_EQ(said,
                      QStringList{QStringLiteral("LINEX.INI: %1 %2 is outside %3; %4 is used.")
                                      .arg(c.key, c.written,
                                           c.key == QLatin1String("Frames")  ? "1 to 100"
                                           : c.key == QLatin1String("Width") ? "16 to 512"
                                                                             : "8 to 256")
                                      .arg(c.expected)});
        // Restores the in-range value so the next case's key is the only out-of-range one.
        ASSERT_EQ(ini.file().writeString("Screen", c.key, QString::number(c.expected)),
                  WriteStatus::Ok);
    }
}

TEST(MendoIni, DefaultsAndRoundTrip) {
    QTemporaryDir dir;
    MendoIni ini(dir.filePath("MENDO.INI"));
    // The folder passed to load becomes the local path, with a trailing "/" added.
    MendoSettings s = ini.load("/opt/mendo");
    EXPECT_EQ(s.comPort, "COM1");
    EXPECT_EQ(s.signId, 1);
    EXPECT_EQ(s.localPath, "/opt/mendo/");
    s.comPort = "COM2";
    s.signId = 9;
    ASSERT_EQ(ini.save(s), WriteStatus::Ok);
    // After the save, the stored local path wins over the folder passed to load.
    const MendoSettings r = ini.load("/x");
    EXPECT_EQ(r.comPort, "COM2");
    EXPECT_EQ(r.signId, 9);
    EXPECT_EQ(r.localPath, "/opt/mendo/");
}

// A sign size from the file is brought into the reading program's range and said so; Setup
// input outside it is refused with the range named.
TEST(FramixIni, SignSizeIsBroughtIntoTheProgramsRange) {
    QTemporaryDir dir;
    FramixIni ini(dir.filePath("Framix.INI"));
    struct Case {
        const char* width;
        const char* height;
        FramixUser user;
        int w, h;
        int lines;
    };
    // The height limit depends on the program: 256 for Pixlet and 128 for Tallo. The last field
    // counts corrected entries, one per value moved into range; even INT_MIN as a width clamps to
    // 16.
    const Case cases[] = {
        {"100000", "100000", FramixUser::Pixlet, 512, 256, 2},
        {"100000", "100000", FramixUser::Tallo, 512, 128, 2},
        {"0", "-5", FramixUser::Framix, 16, 8, 2},
        {"-2147483648", "256", FramixUser::Gatex, 16, 256, 1},
        {"16", "129", FramixUser::Tallo, 16, 128, 1},
        {"512", "8", FramixUser::Pixlet, 512, 8, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ini.file().writeString("System", "Sign Width", c.width), WriteStatus::Ok);
        ASSERT_EQ(ini.file().writeString("System", "Sign Height", c.height), WriteStatus::Ok);
        const FramixSettings s = ini.load(c.user);
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        EXPECT_EQ(s.signWidth, c.w);
        EXPECT_EQ(s.signHeight, c.h);
        EXPECT_EQ(s.corrected.size(), c.lines);
    }
    ASSERT_EQ(ini.file().writeString("System", "Sign Width", "100000"), WriteStatus::Ok);
    // The notice names the file, then lists each correction as "Key=value is outside low to high:
    // used is used." An empty list gives an empty string.
    EXPECT_EQ(correctionNotice(ini.load(FramixUser::Framix).corrected),
              "Framix.INI holds settings out of range:\n"
              "Sign Width=100000 is outside 16 to 512: 512 is used.");
    EXPECT_EQ(correctionNotice({}), "");

    // A size inside the program's range is accepted with an empty refusal. Otherwise the first bad
    // dimension is named with that program's limits.
    EXPECT_EQ(signSizeRefusal(FramixUser::Pixlet, 512, 256), "");
    EXPECT_EQ(signSizeRefusal(FramixUser::Pixlet, 0, 50), "Width must be between 16 and 512.");
    EXPECT_EQ(signSizeRefusal(FramixUser::Framix, 100, 257), "Height must be between 8 and 256.");
    EXPECT_EQ(signSizeRefusal(FramixUser::Tallo, 100, 129), "Height must be between 8 and 128.");
}
