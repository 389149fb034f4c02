// Feeds arbitrary link traffic to the virtual sign. The first byte picks the modem and the
// fault; "\xFA\xFB\xFC" in the rest separates chunks and lets a second and more pass, so
// stalled packets, guard times and deaf spells are reached too.
#include "common/platform/clock.h"
#include "signsim/signcore.h"
#include "signsim/signsession.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

constexpr signsim::Fault kFaults[] = {
    signsim::Fault::None,     signsim::Fault::Crc,     signsim::Fault::Nlen,
    signsim::Fault::Resend,   signsim::Fault::Silent,  signsim::Fault::Exists,
    signsim::Fault::DiskFull, signsim::Fault::OpenErr, signsim::Fault::Noise,
    signsim::Fault::Drop,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir tmp;
    if (size == 0 || !tmp.isValid())
        return 0;
    const std::uint8_t flags = data[0];
    signsim::SignConfig cfg;
    cfg.diskFolder = tmp.path();
    cfg.freeBytes = 64 * 1024;
    cfg.modem = flags & 1;
    cfg.fault = kFaults[(flags >> 1) % std::size(kFaults)];

    platform::VirtualClock clock;
    signsim::SignCore core(clock, cfg);
    core.disk().removeAll();
    std::size_t written = 0;
    {
        signsim::SignSession session(
            core, [&](const QByteArray& b) { written += std::size_t(b.size()); }, [] {});
        const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        for (const QByteArray& chunk : rest.split('\xFA')) {
            if (chunk.startsWith("\xFB\xFC")) {
                clock.advance(2100);
                session.receive(QByteArrayView(chunk).sliced(2));
            } else {
                session.receive(chunk);
            }
            clock.advance(5);
        }
        clock.runUntilIdle(10000);
    }
    // Nothing may be left outside the disk folder, nor a file under a name the sign refuses.
    for (const QString& name : QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (signsim::SignDisk::acceptName(name).isEmpty())
            __builtin_trap();
    return 0;
}
