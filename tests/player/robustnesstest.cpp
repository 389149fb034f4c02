// Odd messages and sizes never crash the engine or draw outside its planes: random frames
// (any size, position, function string and speed) and random sign text pages, played on
// small and full-size signs; an engine destroyed in the middle of a message is clean too.
#include "tests/player/playertestutil.h"

#include <gtest/gtest.h>

#include <random>

using namespace playertest;

namespace {

TEST(Robustness, RandomMessagesPlayOrStopCleanly) {
    // The fixed seed makes every run replay the same signs and messages.
    std::mt19937 gen(20261212);
    auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(gen);
    };
    // Random function strings are built only from these characters, spaces and digits included.
    const std::string codes = "AIsmBLlRrUuDdWwPpHhEeKkFfNnGgCcTZ0 79";
    for (int run = 0; run < 150; ++run) {
        // Mostly small signs (cheap steps); now and then the full 512 x 256 screen.
        const bool full = pick(0, 7) == 0;
        const int sw = full ? 512 : pick(1, 40);
        const int sh = full ? 256 : pick(1, 24);
        std::vector<FrameSpec> frames;
        const int count = pick(1, 4);
        for (int i = 0; i < count; ++i) {
            // Half the widths stay within 40; the rest reach 300, which is wider than any small
            // sign, so frames often overhang the sign.
            const int w = pick(0, 1) ? pick(0, 40) : pick(0, 300);
            const int h = pick(0, 30);
            std::string pic;
            for (int r = 0; r < h; ++r) {
                if (r)
                    pic += '|';
                for (int c = 0; c < w; ++c)
                    pic += char('a' + pick(0, 25));
            }
            // Positions reach 520 and 260, beyond even the full 512 x 256 screen, so some frames
            // lie wholly outside it.
            FrameSpec f{pic,
                        pick(0, 1) ? pick(0, 40) : pick(0, 520),
                        pick(0, 1) ? pick(0, 20) : pick(0, 260),
                        {}};
            if (w == 0)
                f.forceW = 0;
            const int n = pick(0, 10);
            for (int k = 0; k < n; ++k)
                f.functions += codes[std::size_t(pick(0, int(codes.size()) - 1))];
            // The range starts at 'A' - 1, which puts one speed letter below 'A' into the mix.
            f.speed = char(pick('A' - 1, 'F'));
            // About a quarter of the frames get a goto target from 1 to 3, and about a third get a
            // background or a loop count from 1 to 3.
            f.gotoTarget = std::uint8_t(pick(0, 3) == 0 ? pick(1, 3) : 0);
            f.background = std::uint8_t(pick(0, 2) == 0 ? pick(1, 3) : 0);
            f.loopCount = std::uint8_t(pick(0, 2) == 0 ? pick(1, 3) : 0);
            frames.push_back(f);
        }
        // The callback captures p by reference. It only runs while the clock is driven, and that
        // always happens before reset.
        auto p = std::make_unique<Player>(sw, sh);
        p->sink.keep = false;
        p->engine.play(p->write(anxBytes(frames), QStringLiteral("R.ANX")),
                       [&] { p->done = true; });
        // Stops when the message is done or after 5 * 1000 of virtual time, so messages that loop
        // or hold are still playing when reset destroys them.
        p->clock.runUntil([&] { return p->done; }, 5 * 1000);
        p.reset(); // also in the middle of a long hold
    }
}

TEST(Robustness, RandomSignTextPlaysOrStopsCleanly) {
    std::mt19937 gen(7);
    auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(gen);
    };
    auto num = [&](int digits, int hi) {
        // Pads a random value to a fixed width, so 7 with 3 digits gives "007". The limits of 600
        // and 300 exceed every sign used here.
        return QByteArray::number(pick(0, hi)).rightJustified(digits, '0');
    };
    // Each piece is followed by a random printable character in the range 32 to 126, so the carets
    // and braces get arbitrary neighbours.
    const char* pieces[] = {"^F", "^C", "^B", "^S", "^T", "^A", "^M", "/", "}", "{", "AB", "^ML"};
    for (int run = 0; run < 80; ++run) {
        QByteArray text = "@@{P,N=01,M=ZOR}";
        // Each page gets from 1 to 8 commands, each picked from four kinds: {W}, a text command,
        // an action with random numbers, and {K} with a last digit from 0 to 2.
        for (int k = pick(1, 8); k > 0; --k) {
            switch (pick(0, 3)) {
            case 0:
                text += "{W}";
                break;
            case 1: {
                text += "{T,X=" + num(3, 600) + ",Y=" + num(3, 300) + ",";
                for (int j = pick(0, 6); j > 0; --j)
                    text += QByteArray(pieces[pick(0, 11)]) + char(pick(32, 126));
                text += "}";
                break;
            }
            case 2:
                text += "{A," + num(2, 10) + "," + num(3, 300) + "," + num(3, 300) + "," +
                        num(1, 9) + "}";
                break;
            default:
                text += "{K,0000000" + num(1, 2) + "}";
                break;
            }
        }
        // Signs stay small, up to 64 x 32, while X and Y reach 600 and 300.
        Player p(pick(1, 64), pick(1, 32));
        p.sink.keep = false;
        p.engine.play(p.write(text, QStringLiteral("R.TXT")), [&] { p.done = true; });
        // Bounded at 20 * 1000 of virtual time. The Player is destroyed at the end of the
        // iteration whether or not done was set.
        p.clock.runUntil([&] { return p.done; }, 20 * 1000);
    }
}

} // namespace
