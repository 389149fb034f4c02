#include "common/anx/packets.h"

#include <algorithm>
#include <cstring>

namespace anx {

namespace {
constexpr int kMaxCount = 127;
}

void encodePackets(const std::uint8_t* p, std::size_t n, QByteArray& out) {
    if (n == 0)
        return;
    // Worst case: all literal packets of 127 bytes, one control byte each.
    const qsizetype base = out.size();
    out.resize(base + static_cast<qsizetype>(n + n / kMaxCount + 2));
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data()) + base;
    std::uint8_t* const begin = dst;

    enum class State { Start, Run, Literal };
    // The literal buffer always holds consecutive picture bytes, so it is kept as the
    // index of its first byte rather than copied.
    State state = State::Start;
    int count = 1;
    std::size_t litStart = 0;
    std::uint8_t last = p[0];

    auto emitRepeat = [&] {
        *dst++ = static_cast<std::uint8_t>(0x80 | count);
        *dst++ = last;
    };
    auto emitLiteral = [&](int k) {
        *dst++ = static_cast<std::uint8_t>(k);
        std::memcpy(dst, p + litStart, static_cast<std::size_t>(k));
        dst += k;
    };

    for (std::size_t i = 1; i < n; ++i) {
        const std::uint8_t b = p[i];
        switch (state) {
        case State::Start:
            count = 2;
            if (b == last) {
                state = State::Run;
            } else {
                state = State::Literal;
                last = b;
            }
            break;
        case State::Run:
            if (b == last) {
                if (count < kMaxCount) {
                    ++count;
                } else {
                    emitRepeat();
                    state = State::Start;
                    count = 1;
                    litStart = i;
                }
            } else if (count >= 3) {
                emitRepeat();
                state = State::Start;
                count = 1;
                litStart = i;
                last = b;
            } else {
                // A pair is not worth a repeat packet: it opens a literal with b.
                litStart = i - 2;
                count = 3;
                state = State::Literal;
                last = b;
            }
            break;
        case State::Literal:
            if (b == last && i + 1 < n && p[i + 1] == b) {
                // Three equal bytes ahead of us: the literal ends before the pair.
                emitLiteral(count - 1);
                state = State::Run;
                count = 2;
            } else if (count < kMaxCount) {
                ++count;
                last = b;
            } else {
                emitLiteral(kMaxCount);
                state = State::Start;
                count = 1;
                litStart = i;
                last = b;
            }
            break;
        }
    }
    if (state == State::Run)
        emitRepeat();
    else
        emitLiteral(count);
    out.resize(base + static_cast<qsizetype>(dst - begin));
}

std::ptrdiff_t decodePackets(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                             std::size_t outSize) {
    std::size_t ip = 0;
    std::size_t op = 0;
    while (op < outSize) {
        if (ip >= inSize) {
            std::memset(out + op, 0, outSize - op);
            return -1;
        }
        const std::uint8_t c = in[ip++];
        std::size_t count = c & 0x7F;
        if (count > outSize - op)
            count = outSize - op;
        if (c & 0x80) {
            if (ip >= inSize) {
                std::memset(out + op, 0, outSize - op);
                return -1;
            }
            std::memset(out + op, in[ip++], count);
            op += count;
        } else {
            const std::size_t avail = inSize - ip;
            if (avail < count) {
                std::memcpy(out + op, in + ip, avail);
                op += avail;
                std::memset(out + op, 0, outSize - op);
                return -1;
            }
            std::memcpy(out + op, in + ip, count);
            // A literal cut at the end of the picture still spends its full length.
            ip += std::min<std::size_t>(c, inSize - ip);
            op += count;
        }
    }
    return static_cast<std::ptrdiff_t>(ip);
}

} // namespace anx
