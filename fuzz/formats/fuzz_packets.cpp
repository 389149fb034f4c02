// Picture packets: decoding never writes past the picture; encoding any picture decodes back.
#include "common/anx/packets.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes form a big-endian size below 8192; for example 0x20 0x05 is 8197, and
    // 8197 % 8192 = 5.
    const std::size_t pictureSize = (std::size_t(data[0]) << 8 | data[1]) % 8192;
    data += 2;
    size -= 2;

    std::vector<std::uint8_t> out(pictureSize);
    // The returned count must never exceed the input that was given.
    const std::ptrdiff_t used = anx::decodePackets(data, size, out.data(), out.size());
    if (used > static_cast<std::ptrdiff_t>(size))
        std::abort();

    QByteArray packets;
    // The remaining bytes, taken as a picture, are encoded; decoding must use the whole packet
    // stream and rebuild the same bytes.
    anx::encodePackets(data, size, packets);
    std::vector<std::uint8_t> back(size);
    const auto* p = reinterpret_cast<const std::uint8_t*>(packets.constData());
    if (anx::decodePackets(p, static_cast<std::size_t>(packets.size()), back.data(), size) !=
            packets.size() ||
        (size && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
