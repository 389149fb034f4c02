// A transfer engine fetching a file from a sign that answers with arbitrary bytes: whatever
// arrives, the engine ends with a result, never writes outside its target folder and leaves
// no partial or temporary file behind.
#include "common/link/transferengine.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

struct QuietHost : signlink::TransferHost {
    std::optional<signlink::Result> result;
    void showStatus(const QString&) override {}
    void setGauge(int) override {}
    void showMessage(const QString&, const QString&) override {}
    bool askQuestion(const QString&, const QString&) override { return true; }
    std::optional<signlink::DateTimeEntry> askDateTime(signlink::DateTimeGroup) override {
        return std::nullopt;
    }
    void finished(signlink::Result r) override { result = r; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir outer;
    static const QString target = [] {
        QDir(outer.path()).mkpath("in");
        return outer.filePath("in");
    }();
    if (size < 1)
        return 0;
    platform::VirtualClock clock;
    QuietHost host;
    signlink::MemoryTransport pc;
    signlink::TransferEngine engine(clock, host);
    engine.attach(&pc);
    const auto op = (data[0] & 1) ? signlink::Operation::GetFile : signlink::Operation::ShowPlayLog;
    engine.start(op, {.text = "A.BMP", .targetFolder = target});
    // The rest arrives in chunks split at "|" bytes, one chunk every 300 ms.
    const QByteArrayView all(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    qsizetype start = 0;
    while (start <= all.size() && !host.result) {
        qsizetype bar = all.indexOf('|', start);
        if (bar < 0)
            bar = all.size();
        clock.advance(300);
        pc.inject(all.sliced(start, bar - start));
        start = bar + 1;
    }
    if (!host.result)
        engine.closePlayLog();
    clock.runUntil([&] { return host.result.has_value(); }, 60000);
    if (!host.result)
        __builtin_trap();
    // Nothing outside the target folder; a failed fetch leaves the folder empty (no partial
    // or temporary file), a good one leaves the one file received.
    if (!QDir(outer.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        __builtin_trap();
    const QStringList left = QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (left.size() > (*host.result == signlink::Result::ReceiveOk ? 1 : 0))
        __builtin_trap();
    for (const QString& f : left)
        QFile::remove(QDir(target).filePath(f));
    return 0;
}
