/*
 * Tests the ANX message format through the anx library. It covers the 24-byte header and 25-byte
 * frame record layout, the player's frame-by-frame reader, and saving and loading with the .ANA
 * and .ANB companion files. It also covers failure handling, companion path naming and a bitmap
 * header check. FakeProfile replaces the INI access that saveAnx and loadAnx can take, so text
 * sections are checked as plain key/value pairs. makeFrame gives every frame a patterned picture,
 * so round trips catch misplaced bytes.
 */
#include "common/anx/anx.h"
#include "common/anx/bitmapcheck.h"
#include "common/settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the INI engine: case-insensitive sections and keys.
struct FakeProfile {
    QMap<QString, QString> values;
    // Section and key are joined by a newline and then lower-cased. "Frame 1"/"Text Tot" and
    // "frame 1"/"text tot" therefore share one slot.
    static QString key(const QString& s, const QString& k) { return (s + "\n" + k).toLower(); }
    anx::ProfileAccess access() {
        // The getter returns def for a key never written; the setter always reports success.
        return {[this](const QString& s, const QString& k, const QString& def) {
                    return values.value(key(s, k), def);
                },
                [this](const QString& s, const QString& k, const QString& v) {
                    values.insert(key(s, k), v);
                    return true;
                }};
    }
};

// The picture is w*h bytes. Byte i is 0xE0 when (i/7 + seed) is a multiple of 5, else seed. With
// seed 1, bytes 0–6 are 1 and bytes 28–34 are 0xE0, since 4+1 is 5.
anx::Frame makeFrame(int x, int y, int w, int h, const char* functions, std::uint8_t seed) {
    anx::Frame f;
    f.record.x = static_cast<std::uint16_t>(x);
    f.record.y = static_cast<std::uint16_t>(y);
    f.record.w = static_cast<std::uint16_t>(w);
    f.record.h = static_cast<std::uint16_t>(h);
    f.record.functions = functions;
    f.record.speed = 'C';
    f.picture.resize(std::size_t(w) * h);
    for (std::size_t i = 0; i < f.picture.size(); ++i)
        f.picture[i] = static_cast<std::uint8_t>((i / 7 + seed) % 5 == 0 ? 0xE0 : seed);
    return f;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // An unopenable file reads as empty bytes, so a missing file fails the comparison instead of
    // stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(AnxLayout, HeaderAndRecordBytes) {
    QByteArray out;
    anx::appendHeader(out, 3);
    // The 24 bytes are the frame count as a little-endian 16-bit value, then the 22-byte tag
    // including its terminating zero.
    EXPECT_EQ(out, QByteArray("\x03\x00"
                              "C-TAVO-REK-V2.0, 1996\0",
                              24));

    anx::FrameRecord r;
    r.index = 1;
    r.x = 0x0102;
    r.w = 16;
    r.h = 8;
    r.gotoTarget = 2;
    r.background = 3;
    r.loopCount = 4;
    r.functions = "ABCDEFGHIJ"; // exactly ten codes: no terminator inside the record
    r.speed = 'E';
    QByteArray rec;
    anx::appendRecord(rec, r);
    ASSERT_EQ(rec.size(), 25);
    // The first 13 bytes are index, x, y, w and h as little-endian 16-bit values, so x=0x0102
    // appears as 02 01. They are followed by goto target, background and loop count, one byte
    // each.
    EXPECT_EQ(rec.mid(0, 13),
              QByteArray("\x01\x00\x02\x01\x00\x00\x10\x00\x08\x00\x02\x03\x04", 13));
    // Ten function codes fill offsets 13–22 with no terminator; speed sits at 23 and offset 24 is
    // zero.
    EXPECT_EQ(rec.mid(13, 10), "ABCDEFGHIJ");
    EXPECT_EQ(rec.at(23), 'E');
    EXPECT_EQ(rec.at(24), '\0');
    // parseRecord must give back every field that appendRecord wrote.
    EXPECT_EQ(anx::parseRecord(rec.constData()), r);

    r.functions = "s5B";
    rec.clear();
    anx::appendRecord(rec, r);
    // Shorter function strings are zero-padded to ten bytes and read back without the padding.
    EXPECT_EQ(rec.mid(13, 10), QByteArray("s5B\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(anx::parseRecord(rec.constData()).functions, "s5B");
}

TEST(AnxPlayerReader, TagCountAndLimits) {
    anx::Message m;
    m.frames = {makeFrame(0, 0, 20, 10, "A200", 1), makeFrame(500, 0, 13, 4, "B", 2),
                makeFrame(0, 0, 4, 4, "", 3)};
    const QByteArray bytes = anx::encodeAnx(m);

    anx::PlayerReader reader(bytes);
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(reader.frameCount(), 3);
    anx::FrameRecord rec;
    std::vector<std::uint8_t> pic;
    std::int64_t next = 0;
    // readFrame fills rec and pic and sets next to the offset of the following record, which the
    // next call passes back in.
    ASSERT_EQ(reader.readFrame(anx::PlayerReader::firstOffset(), rec, pic, next),
              anx::FrameStatus::Ok);
    EXPECT_EQ(pic, m.frames[0].picture);
    EXPECT_EQ(rec.functions, "A200");
    // X = 500, W = 13 passes the 512 columns: playing stops here.
    EXPECT_EQ(reader.readFrame(next, rec, pic, next), anx::FrameStatus::OutOfScreen);
    EXPECT_EQ(rec.x, 500);

    QByteArray lower = bytes;
    // The tag at bytes 4–7 is compared without regard to case: a lower-case spelling is valid, a
    // changed letter is not.
    lower.replace(4, 4, "tavo");
    EXPECT_TRUE(anx::PlayerReader(lower).valid());
    QByteArray other = bytes;
    other.replace(4, 4, "TAVX");
    EXPECT_FALSE(anx::PlayerReader(other).valid());

    QByteArray empty;
    anx::appendHeader(empty, 0);
    // A header with count 0 is valid, and the first read reports End at once.
    anx::PlayerReader none(empty);
    ASSERT_TRUE(none.valid());
    EXPECT_EQ(none.readFrame(anx::PlayerReader::firstOffset(), rec, pic, next),
              anx::FrameStatus::End);

    // Cut inside the first record and inside the first picture.
    EXPECT_EQ(anx::PlayerReader(bytes.left(30)).readFrame(24, rec, pic, next),
              anx::FrameStatus::Truncated);
    // 52 bytes hold the 49 bytes of header and first record plus only three bytes of its picture.
    EXPECT_EQ(anx::PlayerReader(bytes.left(52)).readFrame(24, rec, pic, next),
              anx::FrameStatus::Truncated);
}

// saveAnx reports progress once per frame as (done, total) and writes texts through the profile
// access. loadAnx must bring back pictures, raw pictures, texts and record fields.
TEST(AnxFile, SaveAndLoadKeepPicturesTextsAndCompanions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("HELLO.ANX");
    anx::Message m;
    anx::Frame plain = makeFrame(2, 3, 33, 17, "LA500l", 0x1C);
    plain.rawPicture.assign(plain.picture.size(), 0x03);
    plain.record.gotoTarget = 0;
    plain.record.loopCount = 3;
    plain.record.background = 1;
    anx::TextObject t;
    t.x = 5;
    t.y = 6;
    t.fontName = "VOR1016.FNT";
    t.textColour = 0x0000FF;
    t.content = "Sale";
    plain.texts = {t};
    anx::Frame travel = makeFrame(0, 8, 700, 16, "0", 0xFC); // travel text wider than the sign
    travel.record.speed = 0;
    m.frames = {plain, travel};

    FakeProfile anb;
    auto access = anb.access();
    std::vector<std::pair<int, int>> steps;
    ASSERT_TRUE(
        anx::saveAnx(path, m, &access, [&](int d, int n) { steps.emplace_back(d, n); }).ok());
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    // Frame 1 has no texts, yet its Text Tot is still written, as 0.
    EXPECT_EQ(anb.values.value(FakeProfile::key("Frame 1", "Text Tot")), "0");
    // Text sections are named "Frame N Text K", with N counted from 0 and K from 1. Colours are
    // stored in decimal, so 0x0000FF becomes 255.
    EXPECT_EQ(anb.values.value(FakeProfile::key("Frame 0 Text 1", "F_CO")), "255");
    EXPECT_TRUE(QFile::exists(dir.filePath("HELLO.ANA")));

    anx::Message back;
    steps.clear();
    ASSERT_TRUE(
        anx::loadAnx(path, back, &access, [&](int d, int n) { steps.emplace_back(d, n); }).ok());
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    ASSERT_EQ(back.frames.size(), 2);
    EXPECT_EQ(back.frames[0].picture, plain.picture);
    // The raw picture comes back from the .ANA, which is why removing it below leaves rawPicture
    // empty.
    EXPECT_EQ(back.frames[0].rawPicture, plain.rawPicture);
    EXPECT_EQ(back.frames[0].texts, plain.texts);
    EXPECT_EQ(back.frames[0].record.loopCount, 3);
    // The index comes back as the frame's position, although makeFrame left it unset.
    EXPECT_EQ(back.frames[1].record.index, 1);
    EXPECT_TRUE(back.frames[1].record.isTravel());
    EXPECT_EQ(back.frames[1].picture, travel.picture);

    // Without the ".ANA" the composed pictures are all there is.
    QFile::remove(dir.filePath("HELLO.ANA"));
    ASSERT_TRUE(anx::loadAnx(path, back).ok());
    EXPECT_TRUE(back.frames[0].rawPicture.empty());
    EXPECT_TRUE(back.frames[0].texts.isEmpty());
}

// With no access passed, saveAnx keeps the texts in an .ANB itself. It finds an existing one
// whatever its spelling and edits it in place: sections it does not write stay, and Text Tot is
// updated.
TEST(AnxFile, TextFileIsUpdatedInPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath("news.anx");
    anx::Message m;
    anx::TextObject t;
    t.content = "Open 9-5";
    t.fontName = "Arial";
    t.fontSize = 12;
    t.backColour = 0x00FF00;
    m.frames = {makeFrame(0, 0, 4, 4, "", 1), makeFrame(0, 0, 4, 4, "", 2)};
    m.frames[1].texts = {t, t};
    // An older companion in another spelling, with a frame this save no longer has.
    writeAll(dir.filePath("NEWS.anb"), "[Frame 5]\r\nText Tot=3\r\n[Frame 1]\r\nText Tot=9\r\n");
    ASSERT_TRUE(anx::saveAnx(path, m).ok());
    // No second companion is created in the path's own spelling.
    EXPECT_FALSE(QFile::exists(dir.filePath("news.ANB")));
    const QByteArray anb = readAll(dir.filePath("NEWS.anb"));
    // Frame 5 is kept although the message has only two frames. Frame 1's Text Tot changes from 9
    // to 2.
    EXPECT_TRUE(anb.startsWith("[Frame 5]\r\nText Tot=3\r\n[Frame 1]\r\nText Tot=2\r\n"))
        << anb.constData();
    // Keys inside a text section follow X, Y, Font Name, Font Size, B_CO, F_CO and Content. B_CO
    // 65280 is 0x00FF00 in decimal, and an unset text colour is written as 0.
    EXPECT_TRUE(anb.contains("[Frame 1 Text 2]\r\nX=0\r\nY=0\r\nFont Name=Arial\r\nFont Size=12\r\n"
                             "B_CO=65280\r\nF_CO=0\r\nContent=Open 9-5\r\n"));

    anx::Message back;
    ASSERT_TRUE(anx::loadAnx(path, back).ok());
    ASSERT_EQ(back.frames.size(), 2);
    EXPECT_TRUE(back.frames[0].texts.isEmpty());
    EXPECT_EQ(back.frames[1].texts, m.frames[1].texts);
    EXPECT_FALSE(back.frames[0].rawPicture.empty()); // the ".ANA" was found and read
}

// The saved .ANB must equal the result of applying IniFile::withValue once per written key to the
// old bytes. Comments, a key outside any section, a spaced lower-case section header, a repeated
// section and a last line with no line end must all end as the INI writer leaves them.
TEST(AnxFile, TextFileEndsAsKeyByKeyWritesWouldLeaveIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("M.ANX");
    const QByteArray old = "; notes\r\nloose=1\r\n[ frame 1 ]\r\nText Tot=4\r\nextra=x\r\n"
                           "[Frame 1 Text 1]\r\nX=9\r\nContent=old\r\n[Frame 1]\r\nText Tot=7\r\n"
                           "[Other]\r\nk=v";
    writeAll(dir.filePath("M.ANB"), old);
    anx::Message m;
    anx::TextObject t;
    t.content = "new";
    for (int i = 0; i < 4; ++i) {
        m.frames.append(makeFrame(0, 0, 2, 2, "", 0));
        for (int k = 0; k < i; ++k)
            m.frames.last().texts.append(t);
    }
    ASSERT_TRUE(anx::saveAnx(path, m).ok());

    QByteArray expected = old;
    // The getter is left empty; the setter folds each write into expected.
    const anx::ProfileAccess keyByKey{
        {}, [&](const QString& s, const QString& k, const QString& v) {
            expected = settings::IniFile::withValue(expected, s, k, v);
            return true;
        }};
    // Frames 0–3 carry 0–3 texts and are written in frame order, one call per frame.
    for (int n = 0; n < m.frames.size(); ++n)
        anx::writeAnbTexts(keyByKey, n, m.frames[n].texts);
    EXPECT_EQ(readAll(dir.filePath("M.ANB")), expected);
}

TEST(AnxFile, FailuresLeaveFilesAndMessageConsistent) {
    QTemporaryDir dir;
    const QString path = dir.filePath("MSG.ANX");
    anx::Message m;
    m.frames = {makeFrame(0, 0, 8, 8, "B", 1)};
    ASSERT_TRUE(anx::saveAnx(path, m).ok());
    const QByteArray good = readAll(path);

    // The companion cannot be written (a folder holds its name): the old message stays.
    QFile::remove(dir.filePath("MSG.ANA"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("MSG.ANA"));
    anx::Message bigger;
    bigger.frames = {makeFrame(0, 0, 9, 9, "A", 2), makeFrame(0, 0, 9, 9, "A", 3)};
    // The failed save also leaves the .ANX with its old bytes, so the pair never mixes two
    // messages.
    EXPECT_FALSE(anx::saveAnx(path, bigger).ok());
    EXPECT_EQ(readAll(path), good);

    // A file cut inside its pictures reads as an error with no frames held.
    writeAll(dir.filePath("CUT.ANX"), anx::encodeAnx(bigger).left(60));
    anx::Message loaded = bigger;
    const anx::IoResult r = anx::loadAnx(dir.filePath("CUT.ANX"), loaded);
    EXPECT_EQ(r.status, anx::IoStatus::ReadFailed);
    // loaded started with two frames; a failed load clears them rather than keeping a partial
    // message.
    EXPECT_TRUE(loaded.frames.isEmpty());

    // A missing file reports OpenFailed, as distinct from the ReadFailed of a damaged one.
    EXPECT_EQ(anx::loadAnx(dir.filePath("NONE.ANX"), loaded).status, anx::IoStatus::OpenFailed);

    // A count that promises more frames than the file holds.
    QByteArray lying;
    anx::appendHeader(lying, 65535);
    writeAll(dir.filePath("LIE.ANX"), lying);
    EXPECT_FALSE(anx::loadAnx(dir.filePath("LIE.ANX"), loaded).ok());

    // A forged huge picture size is refused before anything is allocated.
    QByteArray huge;
    anx::appendHeader(huge, 1);
    anx::FrameRecord rec;
    rec.w = 65535;
    rec.h = 65535;
    anx::appendRecord(huge, rec);
    // Two bytes follow the record. A 65535×65535 picture would need about 4.3 billion bytes, so
    // decodeAnx must refuse it from the record alone.
    huge.append("\xFF\x01", 2);
    anx::Message none;
    EXPECT_FALSE(anx::decodeAnx(huge, nullptr, none).ok());
}

TEST(AnxFile, EmptyMessageIsAHeaderOnly) {
    anx::Message m;
    const QByteArray bytes = anx::encodeAnx(m);
    // 24 bytes is the header alone.
    EXPECT_EQ(bytes.size(), 24);
    anx::Message back;
    back.frames = {makeFrame(0, 0, 1, 1, "", 0)};
    // Decoding replaces the message's frames rather than appending to them.
    ASSERT_TRUE(anx::decodeAnx(bytes, nullptr, back).ok());
    EXPECT_TRUE(back.frames.isEmpty());
}

TEST(AnxFile, CompanionPaths) {
    // Only the last suffix of the file name is replaced, dots in folder names are ignored, and a
    // name without a suffix gets one added.
    EXPECT_EQ(anx::companionPath("/a/b/HELLO.ANX", ".ANA"), "/a/b/HELLO.ANA");
    EXPECT_EQ(anx::companionPath("/a/b.c/msg", ".ANB"), "/a/b.c/msg.ANB");
    EXPECT_EQ(anx::companionPath("x.y.anx", ".ANA"), "x.y.ANA");
}

} // namespace

// A bitmap header that promises more pixel bytes than 64 bits count (the largest width,
// height and depth) is a file cut short like any other, and is said to be one.
TEST(BitmapShortfall, HeadersPromisingMoreThanAnyFileHolds) {
    // Builds a 54-byte header with the pixel offset 54 at byte 10, info size 40 at 14, width at
    // 18, height at 22 and bits per pixel at 28, all little-endian.
    const auto header = [](quint32 width, quint32 height, quint16 bpp) {
        QByteArray h(54, '\0');
        h[0] = 'B';
        h[1] = 'M';
        const auto put32 = [&h](int at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                h[at + i] = char(v >> (8 * i));
        };
        put32(10, 54);
        put32(14, 40);
        put32(18, width);
        put32(22, height);
        h[28] = char(bpp);
        h[29] = char(bpp >> 8);
        return h;
    };
    // A 2×2 picture at 24 bits has 6-byte rows padded to 8, so it needs 16 pixel bytes, and 54+16
    // bytes reports no shortfall.
    EXPECT_TRUE(anx::bitmapShortfall(header(2, 2, 24), 54 + 16).isEmpty());
    // With 60 bytes only 6 pixel bytes exist, too few even for the 2×2 picture, so all three
    // headers must be reported as ending early.
    for (const QByteArray& h : {header(2, 2, 24), header(0x7fffffff, 0x7fffffff, 0xffff),
                                header(0x7fffffff, 0x80000000u, 0xffff)})
        EXPECT_TRUE(anx::bitmapShortfall(h, 60).contains("ends after")) << h.toHex().toStdString();
}
