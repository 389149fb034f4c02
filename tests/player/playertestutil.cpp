/*
 * Builds ANX test messages from letter pictures and records what the engine presents, so tests can
 * compare screens as text. bytesOf and textOf convert between row strings and pixel bytes.
 * anxBytes writes a header with the frame count, then for each frame a record followed by its
 * packet-encoded pixels. Player owns a temporary folder, a virtual clock, a seeded random source,
 * a RecordingSink and an engine built on them. Its constructor copies the sign size into the sink
 * so that present can render each step as text.
 */
#include "tests/player/playertestutil.h"

#include "common/anx/packets.h"

#include <QFile>

namespace playertest {

std::vector<std::uint8_t> bytesOf(const std::string& rows, int& w, int& h) {
    std::vector<std::uint8_t> out;
    w = 0;
    // An empty string gives 0 rows, and each '|' adds one row, so "ab|cd" gives h = 2.
    h = rows.empty() ? 0 : 1;
    int col = 0;
    for (char c : rows) {
        if (c == '|') {
            ++h;
            col = 0;
            continue;
        }
        out.push_back(c == '.' ? 0 : c == '#' ? 0xFF : std::uint8_t(c - 'a' + 1));
        // w is the longest row, and short rows are not padded, so "ab|c" gives the three bytes 1,
        // 2, 3 with w = 2 and h = 2.
        w = std::max(w, ++col);
    }
    return out;
}

std::string textOf(const std::uint8_t* plane, int sw, int sh) {
    std::string s;
    for (int y = 0; y < sh; ++y) {
        if (y)
            s += '|';
        for (int x = 0; x < sw; ++x) {
            // The stride is the full plane width rather than sw, so only the top-left sw x sh
            // corner is read.
            const std::uint8_t v = plane[y * player::kPlaneWidth + x];
            // Values above 26, other than 0xFF, print as '?', so the text cannot be read back into
            // those bytes.
            s += v == 0 ? '.' : v == 0xFF ? '#' : (v <= 26 ? char('a' + v - 1) : '?');
        }
    }
    return s;
}

QByteArray anxBytes(const std::vector<FrameSpec>& frames) {
    QByteArray out;
    anx::appendHeader(out, std::uint16_t(frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameSpec& f = frames[i];
        int w = 0, h = 0;
        const std::vector<std::uint8_t> pic = bytesOf(f.picture, w, h);
        anx::FrameRecord r;
        r.index = std::uint16_t(i);
        r.x = std::uint16_t(f.x);
        r.y = std::uint16_t(f.y);
        // The pixel buffer below is sized from the record width, not from the picture, so forceW
        // changes how much data follows.
        r.w = std::uint16_t(f.forceW >= 0 ? f.forceW : w);
        r.h = std::uint16_t(h);
        r.gotoTarget = f.gotoTarget;
        r.background = f.background;
        r.loopCount = f.loopCount;
        r.functions = f.functions;
        r.speed = std::uint8_t(f.speed);
        anx::appendRecord(out, r);
        // The pixels are zero-padded or cut to r.w * r.h and copied row-major without realignment,
        // so "ab|c" becomes 1, 2, 3, 0.
        std::vector<std::uint8_t> full(std::size_t(r.w) * r.h, 0);
        std::copy_n(pic.begin(), std::min(pic.size(), full.size()), full.begin());
        anx::encodePackets(full.data(), full.size(), out);
    }
    return out;
}

void RecordingSink::present(const player::PresentedStep& s) {
    // count grows on every step, even when keep is false.
    ++count;
    if (!keep)
        return;
    Step st;
    st.screen = textOf(s.plane, sw, sh);
    // raw holds the whole plane, not just the sign area, so tests can compare it with a plane
    // drawn on its own.
    st.raw.assign(s.plane, s.plane + player::kPlaneSize);
    st.start = s.startMs;
    st.interval = s.intervalMs;
    st.firstRow = s.firstRow;
    st.rowCount = s.rowCount;
    steps.push_back(std::move(st));
}

Player::Player(int sw, int sh) : engine(clock, random, sink, sw, sh) {
    // This must be set before any step is presented, because present passes sw and sh to textOf.
    sink.sw = engine.signWidth();
    sink.sh = engine.signHeight();
    engine.setFontFolder(fontFolder());
}

QString Player::write(const QByteArray& bytes, const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // On failure the path is empty, and playBytes still hands that empty path to the engine.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

bool Player::playBytes(const QByteArray& bytes, const QString& name) {
    // done is set only by the engine's end callback, so a false result means the message never
    // finished.
    engine.play(write(bytes, name), [this] { done = true; });
    clock.runUntilIdle();
    return done;
}

std::vector<int> Player::intervals() const {
    std::vector<int> v;
    for (const Step& s : sink.steps)
        v.push_back(s.interval);
    return v;
}

QString fontFolder() {
    // Falls back to the current directory when SIGNSUITE_SOURCE_DIR is unset.
    return qEnvironmentVariable("SIGNSUITE_SOURCE_DIR", QStringLiteral(".")) +
           QStringLiteral("/fonts");
}

} // namespace playertest
