// The display picture: every shown screen pixel through the player's colour expansion, at
// sign widths that are and are not whole multiples of the converter's vector width.
#include "common/anx/packets.h"
#include "common/anx/rgb332.h"
#include "tests/player/playertestutil.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// Checks each presented display against the screen it was made from.
class CheckingSink : public player::PresentSink {
public:
    void present(const player::PresentedStep& s) override {
        ++steps;
        for (int y = s.firstRow; y < s.firstRow + s.rowCount; ++y)
            for (int x = 0; x < s.display->width(); ++x) {
                const std::uint8_t c = s.plane[y * player::kPlaneWidth + x];
                if (s.display->pixel(x, y) != anx::playerColour(c))
                    ++wrong;
            }
    }
    int steps = 0;
    int wrong = 0;
};

// A w x h frame holding every byte value (zeros among them, so a background shows).
QByteArray frame(int w, int h, std::uint8_t background, const QByteArray& functions) {
    QByteArray out;
    anx::FrameRecord r;
    r.w = std::uint16_t(w);
    r.h = std::uint16_t(h);
    r.functions = functions;
    r.speed = 'C';
    r.background = background;
    anx::appendRecord(out, r);
    std::vector<std::uint8_t> pic(std::size_t(w) * h);
    for (std::size_t k = 0; k < pic.size(); ++k)
        pic[k] = (k / 3) % 2 ? std::uint8_t(k * 7) : 0;
    anx::encodePackets(pic.data(), pic.size(), out);
    return out;
}

} // namespace

TEST(Display, EveryPixelIsThePlayersColourOfTheScreen) {
    for (const QSize sign : {QSize(512, 256), QSize(37, 9), QSize(15, 3)}) {
        SCOPED_TRACE(sign.width());
        QByteArray bytes;
        anx::appendHeader(bytes, 2);
        bytes += frame(sign.width(), sign.height(), 1, "A1");
        bytes += frame(sign.width() / 2 + 1, sign.height(), 1, "A1W");
        QTemporaryDir dir;
        QFile f(dir.filePath("D.ANX"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        platform::VirtualClock clock;
        player::SeededRandom random;
        CheckingSink sink;
        player::Engine engine(clock, random, sink, sign.width(), sign.height());
        bool done = false;
        engine.play(f.fileName(), [&] { done = true; });
        clock.runUntilIdle();
        ASSERT_TRUE(done);
        EXPECT_GT(sink.steps, 2);
        EXPECT_EQ(sink.wrong, 0);
    }
}
