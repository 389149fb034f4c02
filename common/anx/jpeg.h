#pragma once
// JPEG pictures for import into messages and bitmaps, decoded with libjpeg-turbo into
// 32-bit colours. Pictures larger than the editors can hold are refused before decoding.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace anx {

// A full-colour picture: width x height pixels 0xFFRRGGBB, row by row from the top.
struct Picture32 {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// Largest side accepted from a picture file.
inline constexpr int kMaxImportSide = 8192;

// Decodes JPEG bytes (baseline, progressive, grey or colour). On failure returns false,
// leaves picture empty and puts the decoder's message in *error.
bool decodeJpeg(const QByteArray& bytes, Picture32& picture, QString* error = nullptr);

} // namespace anx
