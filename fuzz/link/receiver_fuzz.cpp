// Feeds arbitrary bytes from a sign to the packet receiver, split into chunks at points the
// input chooses, and every completed packet's text to the play log parser.
#include "common/link/packet.h"
#include "common/link/transferengine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the chunk length, as a serial port or socket would cut the stream.
    const std::size_t chunk = 1 + data[0] % 64;
    const QByteArrayView all(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    signlink::Receiver rx;
    auto onEvent = [](signlink::Receiver::Event e, const signlink::Packet& p) {
        if (e != signlink::Receiver::Event::Packet)
            return;
        // A packet that passed the checks must parse again on its own.
        if (!signlink::parsePacket(p.raw, nullptr))
            __builtin_trap();
        if (p.len() > 1)
            (void)signlink::parsePlayLog(p.payload().sliced(1));
        if (p.len() >= signlink::kNameFieldSize)
            (void)signlink::isPlainFileName(signlink::nameFromField(p.payload().first(12)));
    };
    for (qsizetype at = 0; at < all.size(); at += qsizetype(chunk))
        rx.feed(all.sliced(at, std::min<qsizetype>(qsizetype(chunk), all.size() - at)), onEvent);
    (void)signlink::parsePlayLog(all);
    return 0;
}
