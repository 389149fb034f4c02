/*
 * Reduces each 32-bit pixel through toRgb332 on its red, green and blue bytes; the alpha byte is
 * dropped.
 */
#include "common/anx/rgb332.h"

namespace anx {

void reduceToRgb332(const std::uint32_t* argb, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = argb[i];
        out[i] = toRgb332(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                          static_cast<std::uint8_t>(c));
    }
}

} // namespace anx
