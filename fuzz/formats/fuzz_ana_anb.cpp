// The editor's companions: ".ANA" pictures beside a small valid ANX, and ".ANB" texts.
#include "common/anx/anx.h"
#include "common/settings/inifile.h"

#include <cstdlib>

namespace {

// Built once: three frames of 8x4, 9x4 and 10x4 pixels, each filled with its own index, with the
// middle frame carrying different functions.
const QByteArray& smallMessage() {
    static const QByteArray bytes = [] {
        anx::Message m;
        for (int i = 0; i < 3; ++i) {
            anx::Frame f;
            f.record.w = static_cast<std::uint16_t>(8 + i);
            f.record.h = 4;
            f.record.functions = i == 1 ? "0" : "A";
            f.picture.assign(std::size_t(f.record.w) * f.record.h, static_cast<std::uint8_t>(i));
            m.frames.append(f);
        }
        return anx::encodeAnx(m);
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    anx::Message message;
    // The fuzz bytes are only the companion here, so the known message must still decode to
    // exactly three frames whatever they hold.
    if (!anx::decodeAnx(smallMessage(), &bytes, message).ok() || message.frames.size() != 3)
        std::abort();
    for (const anx::Frame& f : message.frames) {
        // A raw picture, where one is kept, must be the same size as the decoded picture.
        if (!f.rawPicture.empty() && f.rawPicture.size() != f.picture.size())
            std::abort();
    }

    // Profile lookups read sections and keys from the fuzz bytes as INI text, with defaults passed
    // through.
    const anx::ProfileAccess anb{[&](const QString& s, const QString& k, const QString& def) {
                                     return settings::IniFile::lookup(bytes, s, k, def);
                                 },
                                 {}};
    // Each of four text numbers must come back with at most ten texts.
    for (int n = 0; n < 4; ++n) {
        if (anx::readAnbTexts(anb, n).size() > 10)
            std::abort();
    }
    return 0;
}
