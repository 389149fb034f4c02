#include "common/anx/packets.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace anx {

namespace {
constexpr int kMaxCount = 127;
// Packets hold at most 127 bytes, so copying 128 when there is room is always enough.
constexpr std::size_t kOvercopy = 128;

// First j in [from, limit) where p[j - 1], p[j] and p[j + 1] are equal (the only place a
// literal may end early), or limit. Needs from >= 1 and limit + 1 <= size of p.
std::size_t findTriple(const std::uint8_t* p, std::size_t from, std::size_t limit) {
    std::size_t j = from;
#if defined(__SSE2__)
    while (j + 16 <= limit) {
        const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j - 1));
        const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j + 1));
        const int mask =
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(prev, cur), _mm_cmpeq_epi8(cur, next)));
        if (mask != 0)
            return j + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        j += 16;
    }
#endif
    while (j < limit && !(p[j] == p[j - 1] && p[j + 1] == p[j]))
        ++j;
    return j;
}

// First j in [from, limit) with p[j] != v, or limit.
std::size_t findOther(const std::uint8_t* p, std::size_t from, std::size_t limit, std::uint8_t v) {
    std::size_t j = from;
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi8(static_cast<char>(v));
    while (j + 16 <= limit) {
        const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(cur, vv)) ^ 0xFFFF;
        if (mask != 0)
            return j + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        j += 16;
    }
#endif
    while (j < limit && p[j] == v)
        ++j;
    return j;
}

} // namespace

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

    std::size_t i = 1;
    while (i < n) {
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
            ++i;
            break;
        case State::Run: {
            if (b == last) {
                // Take the whole run up to the packet limit in one sweep.
                const std::size_t limit = std::min(n, i + std::size_t(kMaxCount - count));
                const std::size_t j = findOther(p, i, limit, last);
                count += static_cast<int>(j - i);
                i = j;
                if (i < n && p[i] == last) {
                    emitRepeat();
                    state = State::Start;
                    count = 1;
                    litStart = i;
                    ++i;
                }
                break;
            }
            if (count >= 3) {
                emitRepeat();
                state = State::Start;
                count = 1;
                litStart = i;
            } else {
                // A pair is not worth a repeat packet: it opens a literal with b.
                litStart = i - 2;
                count = 3;
                state = State::Literal;
            }
            last = b;
            ++i;
            break;
        }
        case State::Literal: {
            // Every byte joins the literal until three equal bytes begin at the one before
            // it; the picture's last byte is left to the rules below.
            const std::size_t limit = std::min(n - 1, i + std::size_t(kMaxCount - count));
            const std::size_t j = i < limit ? findTriple(p, i, limit) : i;
            count += static_cast<int>(j - i);
            i = j;
            last = p[i - 1];
            if (i >= n)
                break;
            const std::uint8_t c = p[i];
            if (c == last && i + 1 < n && p[i + 1] == c) {
                // Three equal bytes ahead of us: the literal ends before the pair.
                emitLiteral(count - 1);
                state = State::Run;
                count = 2;
            } else if (count < kMaxCount) {
                ++count;
                last = c;
            } else {
                emitLiteral(kMaxCount);
                state = State::Start;
                count = 1;
                litStart = i;
                last = c;
            }
            ++i;
            break;
        }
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
        const std::size_t n = c & 0x7F;
        if (c & 0x80) {
            if (ip >= inSize) {
                std::memset(out + op, 0, outSize - op);
                return -1;
            }
            const std::uint8_t v = in[ip++];
            if (outSize - op >= kOvercopy) {
                // A fixed-size fill is a few vector stores; the surplus is overwritten by the
                // packets that follow.
                std::memset(out + op, v, kOvercopy);
                op += n;
            } else {
                const std::size_t count = std::min(n, outSize - op);
                std::memset(out + op, v, count);
                op += count;
            }
        } else if (outSize - op >= kOvercopy && inSize - ip >= kOvercopy) {
            std::memcpy(out + op, in + ip, kOvercopy);
            op += n;
            ip += n;
        } else {
            const std::size_t count = std::min(n, outSize - op);
            const std::size_t avail = inSize - ip;
            if (avail < count) {
                std::memcpy(out + op, in + ip, avail);
                op += avail;
                std::memset(out + op, 0, outSize - op);
                return -1;
            }
            std::memcpy(out + op, in + ip, count);
            // A literal cut at the end of the picture still spends its full length.
            ip += std::min(n, avail);
            op += count;
        }
    }
    return static_cast<std::ptrdiff_t>(ip);
}

} // namespace anx
