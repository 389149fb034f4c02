#pragma once
// Picture packets: the run-length code of ANX and ANA pictures. Repeat packets are
// (0x80 | n, value), literal packets (n, n bytes), n in 1..127; one stream covers the
// whole picture and runs cross row ends.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace anx {

// Appends the packets of size picture bytes to out. The same picture always gives the
// same bytes.
void encodePackets(const std::uint8_t* picture, std::size_t size, QByteArray& out);

// Decodes packets from in (inSize bytes) until outSize picture bytes are produced; a
// packet that passes the end of the picture is cut there. Returns the number of input
// bytes consumed, or -1 when the input ends before the picture is complete (out then holds
// what was decoded, the rest zero).
std::ptrdiff_t decodePackets(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                             std::size_t outSize);

} // namespace anx
