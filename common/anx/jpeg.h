#pragma once
// JPEG pictures for import into messages and bitmaps, decoded with libjpeg-turbo into
// 32-bit colours, and the editors' conversion of a JPEG file into a bitmap file beside it.
// Pictures larger than the editors can hold are refused before decoding.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace anx {

// A full-colour picture: width x height pixels 0xFFRRGGBB, row by row from the top.
struct Picture32 {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    // The file held one grey channel (red = green = blue in every pixel).
    bool grey = false;
};

// Largest side accepted from a picture file.
inline constexpr int kMaxImportSide = 8192;

// Decodes JPEG bytes (baseline, progressive, grey or colour). On failure returns false,
// leaves picture empty and puts the decoder's message in *error.
// picture.grey tells a grey file from a colour one.
bool decodeJpeg(const QByteArray& bytes, Picture32& picture, QString* error = nullptr);

// The picture as an image: Format_RGB32 for colour, Format_Indexed8 with the 256 grey
// levels as its colour table for grey. Null for an empty picture.
QImage pictureImage(const Picture32& picture);

// The bitmap file a JPEG file converts into: the same folder and name with the extension
// ".BMP", spelled as an existing file of that name in any case when there is one.
QString bmpPathForJpeg(const QString& jpegPath);

// TJpegToBmp: decodes the JPEG file jpegPath and writes it to bmpPath as a bitmap of 24 bits
// per pixel (colour) or 8 bits with a grey colour table (grey), replacing a file there. A
// file that cannot be read or decoded leaves bmpPath untouched; false with the reason in
// *error.
bool convertJpegToBmp(const QString& jpegPath, const QString& bmpPath, QString* error = nullptr);

} // namespace anx
