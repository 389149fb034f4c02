/*
 * Tests for the colour kinds and their palettes: the mapping between one-byte colour codes and
 * screen colours for each kind, the default palettes read from ColorDef.INI, and how a Session and
 * the palette dialog model keep the stored palette, the editor's colours and the settings file in
 * step. Each test makes its own temporary folders through pixlettest::Folders, so files written in
 * one test are not seen by another. Session tests call loadSettings before asking for any view,
 * since that call creates or completes the settings file the later checks read back.
 */
#include "pixlet/core/palette.h"
#include "pixlet/core/session.h"
#include "pixlettest.h"

#include <gtest/gtest.h>

using namespace pixlet;

namespace {

// The first table pins codeToColor for each kind: code 255 gives (224,224,192) in kinds 0 to 2 but
// (240,240,0) in kind 3, so what a code shows depends on the kind.
TEST(Palette, CodesAndColoursOfEveryKind) {
    const struct {
        int kind;
        int code;
        QRgb colour;
    } toScreen[] = {
        {0, 255, qRgb(224, 224, 192)}, {1, 255, qRgb(224, 224, 192)}, {2, 255, qRgb(224, 224, 192)},
        {3, 255, qRgb(240, 240, 0)},   {2, 0x6D, qRgb(96, 96, 64)},   {3, 0xF8, qRgb(240, 128, 0)},
        {0, 0, qRgb(0, 0, 0)},         {3, 0, qRgb(0, 0, 0)},
    };
    for (const auto& c : toScreen)
        EXPECT_EQ(codeToColor(c.kind, std::uint8_t(c.code)), c.colour) << c.kind << " " << c.code;

    // The reverse table expects colorToCode to accept colours that no code shows exactly: grey
    // (100,100,100) comes back as 0x6D in kinds 0 and 2, and in kind 2 that code shows as
    // (96,96,64), so the round trip from a colour is not exact.
    const struct {
        int kind;
        QRgb colour;
        int code;
    } toCode[] = {
        {2, qRgb(100, 100, 100), 0x6D}, {0, qRgb(100, 100, 100), 0x6D},
        {3, qRgb(255, 128, 255), 0xF8}, {3, qRgb(240, 240, 0), 255},
        {2, qRgb(224, 224, 192), 255},
    };
    for (const auto& c : toCode)
        EXPECT_EQ(colorToCode(c.kind, c.colour), c.code) << c.kind;

    // These describe the grid of pickable colours: kind 0 has none, kind 1 has 64 in 8 columns
    // with grid index 63 at code 252, and kind 3 has all 256 in 16 columns.
    EXPECT_EQ(supportedCount(0), 0);
    EXPECT_EQ(supportedCount(1), 64);
    EXPECT_EQ(supportedCode(1, 63), 252);
    EXPECT_EQ(supportedColumns(1), 8);
    EXPECT_EQ(supportedCount(3), 256);
    EXPECT_EQ(supportedColumns(3), 16);
}

TEST(Palette, DefaultPalettesFromColorDefOrTheirDefaults) {
    pixlettest::Folders folders;
    // Missing and empty files alike give 255, with kind 0's slots 9 to 16 at 0.
    for (bool exists : {false, true}) {
        // The empty file is written only on the second pass, so the first pass loads a path that
        // does not exist yet.
        if (exists) {
            ASSERT_TRUE(pixlettest::writeFile(folders.prog("ColorDef.INI"), ""));
        }
        const DefaultPalettes d = DefaultPalettes::load(folders.prog("ColorDef.INI"));
        EXPECT_EQ(d.kinds[0][7], 255);
        EXPECT_EQ(d.kinds[0][8], 0);
        EXPECT_EQ(d.kinds[0][15], 0);
        EXPECT_EQ(d.kinds[3][15], 255);
    }
    // Section and key names match regardless of case, so "[kind 2]" and "color 16" still fill kind
    // 2 slot 15, keys counting from 1 and slots from 0; "Color 9" under kind 0 is not taken, since
    // slot 8 stays 0.
    ASSERT_TRUE(pixlettest::writeFile(folders.prog("ColorDef.INI"),
                                      "[Kind 0]\r\nColor 1=32\r\nColor 9=7\r\n"
                                      "[kind 2]\r\ncolor 16=3\r\n"));
    // The expectations hold only if defaultPath() names the file just written in the program
    // folder.
    const DefaultPalettes d = DefaultPalettes::load(DefaultPalettes::defaultPath());
    EXPECT_EQ(d.kinds[0][0], 32);
    EXPECT_EQ(d.kinds[0][8], 0);
    EXPECT_EQ(d.kinds[2][15], 3);

    // The shipped file: kind 0 the red levels, the others black first and brightest last.
    const QString shipped = qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/ColorDef.INI";
    // The shipped file is found through SIGNSUITE_BIN_DIR, so this part needs the build's binary
    // folder set in the environment.
    const DefaultPalettes s = DefaultPalettes::load(shipped);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.kinds[0][std::size_t(i)], 32 * i);
    for (int kind = 1; kind < 4; ++kind) {
        EXPECT_EQ(s.kinds[std::size_t(kind)][0], 0);
        EXPECT_EQ(
            colorToCode(kind, codeToColor(kind, std::uint8_t(s.kinds[std::size_t(kind)][15]))),
            s.kinds[std::size_t(kind)][15]);
        // Every stored code of kinds 1 to 3 must survive codeToColor and then colorToCode
        // unchanged, so the shipped palettes only hold codes that colorToCode can produce.
        for (int code : s.kinds[std::size_t(kind)])
            EXPECT_EQ(colorToCode(kind, codeToColor(kind, std::uint8_t(code))), code);
    }
}

TEST(Palette, KindChangeResetsThePaletteFromTheDefaults) {
    pixlettest::Folders folders;
    ASSERT_TRUE(pixlettest::writeFile(folders.prog("ColorDef.INI"),
                                      "[Kind 0]\r\nColor 1=0\r\nColor 8=224\r\n"));
    // With no settings file yet, loadSettings writes one holding kind 2, a palette of 255 and a
    // sign width of 100.
    Session session(folders.win("Framix.INI"), DefaultPalettes::load(folders.prog("ColorDef.INI")),
                    folders.prog(""));
    ASSERT_TRUE(session.loadSettings(true));
    const QByteArray written = pixlettest::readFile(folders.win("Framix.INI"));
    EXPECT_TRUE(written.contains("Kind=2"));
    EXPECT_TRUE(written.contains("Color 16=255"));
    EXPECT_TRUE(written.contains("Sign Width=100"));

    // For kind 2 the swatch view has 16 swatches and the palette command on, and the foreground
    // becomes the screen colour of code 255 in kind 2.
    auto view = session.applyColorKind();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->swatches, 16);
    EXPECT_TRUE(view->palletEnabled);
    EXPECT_EQ(session.editor().foreground(), qRgb(224, 224, 192));

    // Changing to kind 0 reloads the palette from the kind 0 defaults written above, so slot 0
    // (Color 1=0) shows black and slot 7 (Color 8=224) shows (224,0,0); foreground and background
    // take those two ends, and the file is rewritten with slot 16 at 0.
    ASSERT_TRUE(session.changeKind(0));
    view = session.kindView();
    EXPECT_EQ(view->swatches, 8);
    EXPECT_FALSE(view->palletEnabled);
    EXPECT_EQ(view->colours[0], qRgb(0, 0, 0));
    EXPECT_EQ(view->colours[7], qRgb(224, 0, 0));
    EXPECT_EQ(session.editor().foreground(), qRgb(224, 0, 0));
    EXPECT_EQ(session.editor().background(), qRgb(0, 0, 0));
    const QByteArray after = pixlettest::readFile(folders.win("Framix.INI"));
    EXPECT_TRUE(after.contains("Kind=0"));
    EXPECT_TRUE(after.contains("Color 8=224"));
    EXPECT_TRUE(after.contains("Color 16=0"));
    // Kind 4 is refused through the session, and kind 5 through the free applyColorKind.
    EXPECT_FALSE(session.changeKind(4));
    EXPECT_FALSE(applyColorKind(5, {}));

    // Swatch 9 lies past the 8 that kind 0 shows, so that press is refused while swatch 2 is
    // taken.
    EXPECT_TRUE(session.pressSwatch(2, MouseButton::Right));
    EXPECT_FALSE(session.pressSwatch(9, MouseButton::Left));
}

// Without any of the sixteen "Color n" keys the palette is the kind's shipped one, so a
// first start does not draw text in the background colour; stored keys are kept as they
// stand, 255 included.
TEST(Palette, NoStoredPaletteTakesTheKindsDefault) {
    pixlettest::Folders folders;
    // Each default code is 10 times the kind plus the slot index, so a value read back tells where
    // it came from: kind 2 slot 15 gives 35, kind 1 slot 0 gives 10.
    DefaultPalettes defaults;
    for (int k = 0; k < kKinds; ++k)
        for (int i = 0; i < kSlots; ++i)
            defaults.kinds[std::size_t(k)][std::size_t(i)] = 10 * k + i;
    const QString ini = folders.win("Framix.INI");
    // Each call builds a new Session on the same file, as a new start does, and returns the
    // palette it settled on.
    auto colours = [&] {
        Session session(ini, defaults, folders.prog(""));
        EXPECT_TRUE(session.loadSettings(true));
        return session.settings().colors;
    };

    // First start: no file. The shipped palette is used and written.
    EXPECT_EQ(colours()[15], 35); // kind 2
    EXPECT_TRUE(pixlettest::readFile(ini).contains("Color 16=35"));

    // A file the launcher made, with the kind but no palette.
    ASSERT_TRUE(pixlettest::writeFile(ini, "[System]\r\nSign Width=128\r\n[Colors]\r\nKind=1\r\n"));
    // The file names kind 1 but holds no Color key, so kind 1's defaults are used: slot 0 is 10
    // and slot 15 is 25.
    EXPECT_EQ(colours()[0], 10);
    EXPECT_EQ(colours()[15], 25);

    // One stored key: the palette is the user's, the missing keys read 255.
    ASSERT_TRUE(pixlettest::writeFile(ini, "[Colors]\r\nKind=1\r\nColor 3=255\r\n"));
    const auto stored = colours();
    EXPECT_EQ(stored[2], 255);
    EXPECT_EQ(stored[0], 255);
}

TEST(Palette, DialogSavesOnlyAfterAChange) {
    // The model starts with a black pick and Save off. In kind 2 pickSupported(0xE0) shows as
    // (224,0,0), and pressing slot 3 stores the pick at index 2, because slot numbers count from
    // 1.
    PaletteCodes codes{};
    codes.fill(255);
    PaletteDialogModel d(2, codes);
    EXPECT_FALSE(d.saveEnabled());
    EXPECT_EQ(d.pick(), qRgb(0, 0, 0));
    d.pickSupported(0xE0);
    EXPECT_EQ(d.pick(), qRgb(224, 0, 0));
    d.pressSlot(3);
    EXPECT_TRUE(d.saveEnabled());
    // A colour set directly is stored as the code colorToCode gives it, so grey lands in index 3
    // as 0x6D.
    d.setPick(qRgb(100, 100, 100));
    d.pressSlot(4);
    // save returns the codes and turns Save off until the next change.
    const PaletteCodes saved = d.save();
    EXPECT_FALSE(d.saveEnabled());
    EXPECT_EQ(saved[2], 0xE0);
    EXPECT_EQ(saved[3], 0x6D);
    EXPECT_EQ(saved[0], 255);

    DefaultPalettes defaults;
    defaults.kinds[2].fill(7);
    // useDefault copies the kind's default codes into the model and counts as a change.
    d.useDefault(defaults);
    EXPECT_TRUE(d.saveEnabled());
    EXPECT_EQ(d.save()[15], 7);

    // For kind 1, pickSupported takes a grid index, so index 63 picks code 252, the same code
    // supportedCode(1, 63) gives.
    PaletteDialogModel rg(1, codes);
    rg.pickSupported(63);
    EXPECT_EQ(rg.pick(), codeToColor(1, 252));
}

TEST(Palette, SetupStopsAtABoxThatIsNotANumber) {
    pixlettest::Folders folders;
    Session session(folders.win("Framix.INI"), DefaultPalettes{}, folders.prog(""));
    // applySetup returns the refusal text, or an empty string when it took the values; a refused
    // input leaves the file unwritten and the kind at its earlier 2.
    SetupInput in = session.setupInput();
    in.width = "12x";
    in.kind = 0;
    EXPECT_EQ(session.applySetup(in), "'12x' is not a valid integer value");
    EXPECT_FALSE(QFile::exists(folders.win("Framix.INI")));
    EXPECT_EQ(session.settings().colorKind, 2);

    // A sign size outside the launcher's 16-512 x 8-256 is refused with the range.
    for (const auto& [w, h, refusal] :
         {std::tuple{"0", "32", "Width must be between 16 and 512."},
          std::tuple{"100000", "32", "Width must be between 16 and 512."},
          std::tuple{"128", "-5", "Height must be between 8 and 256."}}) {
        in.width = w;
        in.height = h;
        EXPECT_EQ(session.applySetup(in), refusal);
        EXPECT_FALSE(QFile::exists(folders.win("Framix.INI")));
    }

    // A leading space in the width is accepted; a valid input writes the sign size, the right
    // value as TFT R and the kind, and resizes the editor's sign.
    in.width = " 128";
    in.height = "32";
    in.right = "0";
    EXPECT_EQ(session.applySetup(in), "");
    const QByteArray written = pixlettest::readFile(folders.win("Framix.INI"));
    EXPECT_TRUE(written.contains("Sign Width=128"));
    EXPECT_TRUE(written.contains("TFT R=0"));
    EXPECT_TRUE(written.contains("Kind=0"));
    EXPECT_EQ(session.editor().signSize(), QSize(128, 32));
}

} // namespace
