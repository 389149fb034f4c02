/*
 * Tests byte codecs of the anx library: the run-length packet encoder and decoder, RGB 3-3-2
 * colour conversions, and JPEG import with conversion to a bitmap beside the JPEG. A packet is a
 * count byte with the top bit set for a repeat of the next byte, or clear for that many literal
 * bytes, with counts from 1 to 127. The exact-byte cases pin the encoder's choices; the round
 * trips and decoder cases check that the decoder honours the picture size and rejects bad input.
 * JPEG fixtures are read from the source tree named by SIGNSUITE_SOURCE_DIR, or by
 * SIGNSUITE_TEST_SOURCE when that is unset.
 */
#include "common/anx/packets.h"
#include "common/anx/rgb332.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encode(const Bytes& picture) {
    QByteArray out;
    // Wraps encodePackets so the cases can compare plain byte vectors.
    anx::encodePackets(picture.data(), picture.size(), out);
    return Bytes(out.begin(), out.end());
}

Bytes repeat(std::size_t n, std::uint8_t v) {
    return Bytes(n, v);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct EncodeCase {
    const char* name;
    Bytes picture;
    Bytes packets;
};

TEST(PacketEncoder, GivesTheExactBytes) {
    Bytes alternating;
    for (int i = 0; i < 300; ++i)
        alternating.push_back(i % 2 ? 2 : 1);
    const auto at = [&](int i) {
        return alternating.begin() + i;
    };
    // 300 alternating bytes never repeat, so they split into literals of 127, 127 and 46 bytes.
    Bytes alternatingPackets = concat({{127},
                                       Bytes(at(0), at(127)),
                                       {127},
                                       Bytes(at(127), at(254)),
                                       {46},
                                       Bytes(at(254), at(300))});
    // A run of three or more equal bytes becomes a repeat. A pair becomes one only when a packet
    // starts at it and it ends the input; otherwise pairs stay inside a literal. For example,
    // {1,2,3,3,3} gives a literal of 2 (1,2), then 0x83 and 3.
    const EncodeCase cases[] = {
        {"single byte", {9}, {1, 9}},
        {"pair is a literal, not a repeat", {5, 5, 7}, {3, 5, 5, 7}},
        {"pair at the end stays a repeat", {5, 5}, {0x82, 5}},
        {"three equal ahead end the literal", {1, 2, 3, 3, 3}, {2, 1, 2, 0x83, 3}},
        {"no look-ahead at the last byte", {1, 2, 2}, {3, 1, 2, 2}},
        {"pair inside a literal stays literal", {1, 2, 2, 3}, {4, 1, 2, 2, 3}},
        {"run of 128 splits at 127", repeat(128, 4), {0xFF, 4, 1, 4}},
        {"run of 130", repeat(130, 4), {0xFF, 4, 0x83, 4}},
        {"run then other byte", concat({repeat(3, 6), {8}}), {0x83, 6, 1, 8}},
        {"alternating bytes", alternating, alternatingPackets},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(encode(c.picture), c.packets) << c.name;
}

TEST(PacketEncoder, SolidPictureOf200x100) {
    // 20000 equal bytes make 157 full repeats of 127, which is 19939 bytes, and a last repeat of
    // 61. That is 158 two-byte packets, 316 bytes in all.
    const Bytes packets = encode(repeat(200 * 100, 0xE0));
    ASSERT_EQ(packets.size(), 316u);
    for (std::size_t i = 0; i < 157 * 2; i += 2) {
        EXPECT_EQ(packets[i], 0xFF);
        EXPECT_EQ(packets[i + 1], 0xE0);
    }
    EXPECT_EQ(packets[314], 0x80 | 61);
}

TEST(PacketCodec, RoundTripsAcrossSizesAndContent) {
    std::mt19937 rng(7);
    // The sizes sit around one and two full packets, plus one large picture. The three kinds are
    // random bytes, values 0–2 with many short runs, and alternating 50-byte blocks.
    for (std::size_t size : {1u, 2u, 3u, 126u, 127u, 128u, 129u, 254u, 255u, 256u, 4097u}) {
        for (int kind = 0; kind < 3; ++kind) {
            Bytes pic(size);
            for (std::size_t i = 0; i < size; ++i) {
                if (kind == 0)
                    pic[i] = static_cast<std::uint8_t>(rng());
                else if (kind == 1)
                    pic[i] = static_cast<std::uint8_t>(rng() % 3); // many short runs
                else
                    pic[i] = static_cast<std::uint8_t>((i / 50) % 2 ? 0xFF : 0);
            }
            const Bytes packets = encode(pic);
            // Walks the packet framing: every count must be at least 1, a repeat takes two bytes
            // and a literal takes 1 plus its count.
            for (std::size_t i = 0; i < packets.size();) {
                const int n = packets[i] & 0x7F;
                ASSERT_GE(n, 1);
                i += (packets[i] & 0x80) ? 2 : 1 + n;
            }
            // The buffer is prefilled with 0xAA so unwritten bytes show as a mismatch. The return
            // value must be the number of packet bytes used, here the whole stream.
            Bytes back(size, 0xAA);
            EXPECT_EQ(anx::decodePackets(packets.data(), packets.size(), back.data(), size),
                      static_cast<std::ptrdiff_t>(packets.size()));
            EXPECT_EQ(back, pic) << "size " << size << " kind " << kind;
        }
    }
}

TEST(PacketDecoder, CutsAtThePictureEndAndReportsShortInput) {
    Bytes out(5, 0xAA);
    const Bytes longRepeat{0x8A, 7, 0x55};
    // Repeat count 10 is more than the 5-byte picture, so output stops at 5. Two bytes are
    // consumed and the 0x55 is left unread.
    EXPECT_EQ(anx::decodePackets(longRepeat.data(), longRepeat.size(), out.data(), 5), 2);
    EXPECT_EQ(out, repeat(5, 7));

    const Bytes longLiteral{6, 1, 2, 3, 4, 5, 6};
    // A literal of 6 fills the 5 picture bytes and drops its sixth byte, yet all 7 input bytes
    // count as consumed.
    EXPECT_EQ(anx::decodePackets(longLiteral.data(), longLiteral.size(), out.data(), 5), 7);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 5}));

    const Bytes shortInput{3, 1, 2};
    // A literal of 3 with only 2 bytes present gives -1. The two bytes are still written, and the
    // rest of the picture becomes zero.
    EXPECT_EQ(anx::decodePackets(shortInput.data(), shortInput.size(), out.data(), 5), -1);
    EXPECT_EQ(out, (Bytes{1, 2, 0, 0, 0}));

    const Bytes zeroCounts{0, 0x80, 0};
    // A zero count is refused with -1, whether literal or repeat.
    EXPECT_EQ(anx::decodePackets(zeroCounts.data(), zeroCounts.size(), out.data(), 5), -1);
}

TEST(Rgb332, ConversionsOfWriterEditorAndPlayer) {
    // Pure red, green and blue map to 0xE0, 0x1C and 0x03, while 0x1F,0x1F,0x3F is still dark
    // enough to give 0.
    EXPECT_EQ(anx::toRgb332(255, 0, 0), 0xE0);
    EXPECT_EQ(anx::toRgb332(0, 255, 0), 0x1C);
    EXPECT_EQ(anx::toRgb332(0, 0, 255), 0x03);
    EXPECT_EQ(anx::toRgb332(255, 255, 255), 0xFF);
    EXPECT_EQ(anx::toRgb332(0x1F, 0x1F, 0x3F), 0x00);
    // playerColour gives opaque ARGB at full channel strength, while editorColour tints white to
    // 0xFFE0E0C0. reduceToRgb332 must still map each of the 256 editor colours back to its own
    // code.
    EXPECT_EQ(anx::playerColour(0xFF), 0xFFFFFFFFu);
    EXPECT_EQ(anx::playerColour(0xE0), 0xFFFF0000u);
    EXPECT_EQ(anx::playerColour(0x00), 0xFF000000u);
    EXPECT_EQ(anx::editorColour(0xFF), 0xFFE0E0C0u);
    for (int c = 0; c < 256; ++c) {
        const std::uint32_t e = anx::editorColour(static_cast<std::uint8_t>(c));
        std::uint8_t back = 0;
        anx::reduceToRgb332(&e, &back, 1);
        EXPECT_EQ(back, c);
    }
}

} // namespace

#include "common/anx/jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

QByteArray fixture(const char* name) {
    QFile f(qEnvironmentVariable("SIGNSUITE_SOURCE_DIR", SIGNSUITE_TEST_SOURCE) +
            "/tests/anx/data/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(JpegImport, DecodesColourAndGreyAndRefusesDamage) {
    anx::Picture32 pic;
    // Red left half, blue right half; the second as a print file's CMYK inks.
    for (const char* name : {"halves.jpg", "cmyk.jpg"}) {
        SCOPED_TRACE(name);
        // Pixels (2,2) and (13,2) lie well inside the red and blue halves, away from the boundary
        // between them.
        ASSERT_TRUE(anx::decodeJpeg(fixture(name), pic));
        ASSERT_EQ(pic.width, 16);
        ASSERT_EQ(pic.height, 8);
        EXPECT_FALSE(pic.grey);
        std::uint8_t left = 0;
        std::uint8_t right = 0;
        anx::reduceToRgb332(&pic.argb[2 * 16 + 2], &left, 1);
        anx::reduceToRgb332(&pic.argb[2 * 16 + 13], &right, 1);
        EXPECT_EQ(left, 0xE0);
        EXPECT_EQ(right, 0x03);
    }

    ASSERT_TRUE(anx::decodeJpeg(fixture("grey.jpg"), pic));
    EXPECT_EQ(pic.argb.size(), 16u);
    // The grey fixture is 16 pixels, and each ARGB value has blue equal to red.
    EXPECT_EQ(pic.argb[0] & 0xFF, (pic.argb[0] >> 16) & 0xFF);

    QString error;
    // The first 40 bytes of a good file must fail, leave the picture empty and set an error
    // message.
    EXPECT_FALSE(anx::decodeJpeg(fixture("halves.jpg").left(40), pic, &error));
    EXPECT_TRUE(pic.argb.empty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(anx::decodeJpeg("not a picture", pic, &error));
}

// Bits per pixel of a bitmap file, from its header.
int bmpBitCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(30);
    if (head.size() < 30 || !head.startsWith("BM"))
        return -1;
    return static_cast<std::uint8_t>(head[28]) | (static_cast<std::uint8_t>(head[29]) << 8);
}

TEST(JpegImport, ConvertsToBitmapBesideOfColourOrGreyDepth) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* fixture;
        const char* name;
        bool grey;
        int bits;
    };
    for (const Case& c :
         {Case{"halves.jpg", "photo.jpg", false, 24}, Case{"grey.jpg", "grey.JPG", true, 8}}) {
        SCOPED_TRACE(c.name);
        const QString jpg = dir.filePath(QString::fromLatin1(c.name));
        QFile out(jpg);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(fixture(c.fixture));
        out.close();
        anx::Picture32 pic;
        ASSERT_TRUE(anx::decodeJpeg(fixture(c.fixture), pic));
        EXPECT_EQ(pic.grey, c.grey);

        const QString bmp = anx::bmpPathForJpeg(jpg);
        // With no bitmap present, the name is the JPEG's base name with ".BMP" in upper case,
        // whatever the case of the JPEG's extension.
        EXPECT_EQ(QFileInfo(bmp).fileName(), QFileInfo(jpg).completeBaseName() + ".BMP");
        QString error;
        ASSERT_TRUE(anx::convertJpegToBmp(jpg, bmp, &error)) << error.toStdString();
        EXPECT_EQ(bmpBitCount(bmp), c.bits);
        QImage back(bmp);
        ASSERT_EQ(back.size(), QSize(pic.width, pic.height));
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                ASSERT_EQ(back.pixel(x, y), pic.argb[std::size_t(y) * pic.width + x]);
    }
}

TEST(JpegImport, ConversionReplacesABitmapOfAnyCaseAndKeepsItOnFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpg = dir.filePath("photo.jpg");
    QFile(jpg).remove();
    {
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fixture("halves.jpg").left(40));
    }
    {
        QFile f(dir.filePath("photo.bmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old bitmap");
    }
    const QString bmp = anx::bmpPathForJpeg(jpg);
    // An existing lower-case photo.bmp is chosen as the target instead of a new upper-case name.
    EXPECT_EQ(bmp, dir.filePath("photo.bmp"));
    QString error;
    EXPECT_FALSE(anx::convertJpegToBmp(jpg, bmp, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile kept(bmp);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // A failed conversion leaves the old bitmap's bytes as they were.
    EXPECT_EQ(kept.readAll(), QByteArray("old bitmap"));
    kept.close();

    {
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(fixture("halves.jpg"));
    }
    ASSERT_TRUE(anx::convertJpegToBmp(jpg, bmp, &error));
    EXPECT_EQ(bmpBitCount(bmp), 24);
    // Success overwrites that bitmap rather than adding another, so only the JPEG and one bitmap
    // remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(anx::convertJpegToBmp(dir.filePath("missing.jpg"), dir.filePath("m.BMP"), &error));
    // A missing JPEG fails without creating a bitmap.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("m.BMP")));
}

} // namespace
