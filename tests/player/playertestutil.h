#pragma once
// Small fixtures for the engine tests: ANX files built in a temporary folder, a sink that
// keeps every presented screen, and screens written as rows of letters.
#include "common/anx/anx.h"
#include "common/platform/clock.h"
#include "common/player/engine.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace playertest {

// Picture and screen text: '.' is 0, 'a'..'z' are 1..26, '#' is 0xFF (white); rows are
// separated by '|'.
std::vector<std::uint8_t> bytesOf(const std::string& rows, int& w, int& h);
std::string textOf(const std::uint8_t* plane, int sw, int sh);

struct FrameSpec {
    std::string picture; // rows as above
    int x = 0, y = 0;
    QByteArray functions;
    char speed = 'C';
    std::uint8_t gotoTarget = 0, background = 0, loopCount = 0;
    int forceW = -1; // a record width other than the picture's (frames off the screen)
};

// ANX bytes for frames, records indexed in order.
QByteArray anxBytes(const std::vector<FrameSpec>& frames);

struct Step {
    std::string screen; // SW x SH as text
    std::vector<std::uint8_t> raw;
    std::int64_t start = 0;
    int interval = 0;
    int firstRow = 0, rowCount = 0;
};

class RecordingSink : public player::PresentSink {
public:
    void present(const player::PresentedStep& s) override;
    void progress(const QString& page, int percent) override {
        pages.push_back(page);
        percents.push_back(percent);
    }
    void playError(const QString& message) override { errors.push_back(message); }

    int sw = 0, sh = 0;
    bool keep = true; // false: count steps only (long random runs)
    int count = 0;
    std::vector<Step> steps;
    std::vector<QString> pages;
    std::vector<int> percents;
    std::vector<QString> errors;
};

// One engine on virtual time with a seeded random source.
struct Player {
    Player(int sw, int sh);
    // Writes bytes to a file named name in the temporary folder and plays it to the end.
    bool playBytes(const QByteArray& bytes, const QString& name = QStringLiteral("T.ANX"));
    bool playFrames(const std::vector<FrameSpec>& frames) { return playBytes(anxBytes(frames)); }
    QString write(const QByteArray& bytes, const QString& name);
    std::vector<int> intervals() const;

    QTemporaryDir dir;
    platform::VirtualClock clock;
    player::SeededRandom random{7};
    RecordingSink sink;
    player::Engine engine;
    bool done = false;
};

QString fontFolder();

} // namespace playertest
