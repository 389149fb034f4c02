#pragma once
// RGB332 colour bytes: red in bits 7..5, green in 4..2, blue in 1..0. Three conversions
// exist and each has its place: the writer's reduction, the editor's exact expansion and
// the player's bright expansion.
#include <cstddef>
#include <cstdint>

namespace anx {

// 0x00RRGGBB / QRgb-style 32-bit colour to RGB332 by taking the top bits.
inline std::uint8_t toRgb332(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((r & 0xE0) | ((g >> 5) << 2) | (b >> 6));
}

// The editor's expansion: bits placed without filling; reducing it again gives the byte.
// Returns 0xFFRRGGBB.
inline std::uint32_t editorColour(std::uint8_t c) {
    const std::uint32_t r = c & 0xE0;
    const std::uint32_t g = (c & 0x1C) << 3;
    const std::uint32_t b = (c & 0x03) << 6;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The player's expansion: low bits of every non-zero component filled so full-on channels
// show at full brightness. Returns 0xFFRRGGBB.
inline std::uint32_t playerColour(std::uint8_t c) {
    const std::uint32_t r = c < 0x20 ? 0 : ((c & 0xE0) | 0x1F);
    const std::uint32_t g = ((c & 0x1C) << 3) | ((c & 0x1C) ? 0x1F : 0);
    const std::uint32_t b = ((c & 0x03) << 6) | ((c & 0x03) ? 0x3F : 0);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Reduces 0xAARRGGBB colours to RGB332 bytes (count pixels).
void reduceToRgb332(const std::uint32_t* argb, std::uint8_t* out, std::size_t count);

} // namespace anx
