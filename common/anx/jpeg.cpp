/*
 * Decodes JPEG bytes with libjpeg into a Picture32 of 0xFFRRGGBB pixels, turns such a picture into
 * a QImage, and chains the two to convert a JPEG file into a bitmap file. Every libjpeg error goes
 * through onError, which formats the message into the ErrorManager and jumps back into
 * decodeJpeg's setjmp branch, so each failure ends there. pictureImage expects width, height and
 * pixel count to agree, as decodeJpeg leaves them.
 */
#include "common/anx/jpeg.h"

#include "common/platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace anx {

namespace {

// pub must stay the first member: libjpeg passes back only its address in cinfo->err, and onError
// casts that address to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's error_exit must not return, so the formatted text is kept in err->message and control
// jumps to decodeJpeg's failure branch.
[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings of damaged but readable files are not worth a word on stderr.
void onMessage(j_common_ptr, int) {}

} // namespace

bool decodeJpeg(const QByteArray& bytes, Picture32& picture, QString* error) {
    picture = Picture32{};
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    std::vector<unsigned char> row;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    // Everything with a destructor lives above this line: the decoder's errors jump here.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        // The jump can come midway through the rows, so a partly filled picture is cleared to keep
        // the empty-on-failure rule.
        picture = Picture32{};
        if (error)
            *error = QString::fromLatin1(err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Checked on the header alone, before jpeg_start_decompress and before any pixel memory is
    // sized from width times height; the refusal reuses the failure branch, so cinfo is destroyed
    // there.
    if (cinfo.image_width > kMaxImportSide || cinfo.image_height > kMaxImportSide) {
        std::snprintf(err.message, sizeof err.message, "Picture too large (%ux%u)",
                      cinfo.image_width, cinfo.image_height);
        std::longjmp(err.jump, 1);
    }
    picture.grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Print files are often CMYK (or YCCK): libjpeg gives their four inks, converted here.
    const bool inks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Adobe's writers store the inks inverted (0 = full ink); others store them plainly.
    const bool inverted = inks && cinfo.saw_Adobe_marker;
    // libjpeg turns YCCK into CMYK itself, so both ink spaces arrive as four bytes per pixel;
    // every other space, grey included, is asked for as RGB.
    cinfo.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const auto w = static_cast<int>(cinfo.output_width);
    const auto h = static_cast<int>(cinfo.output_height);
    const int channels = inks ? 4 : 3;
    row.resize(std::size_t(w) * std::size_t(channels));
    picture.width = w;
    picture.height = h;
    picture.argb.resize(std::size_t(w) * h);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Read before jpeg_read_scanlines, which advances output_scanline past this row.
        const auto y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint32_t* out = picture.argb.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row.data() + std::size_t(x) * std::size_t(channels);
            std::uint32_t r = p[0], g = p[1], b = p[2];
            if (inks) {
                // Light left over by each ink and the black: (1 - ink) * (1 - black).
                auto light = [inverted](unsigned ink, unsigned black) {
                    // Inverted storage already holds the light left; plain storage holds the ink
                    // and is flipped. Example, plain, ink 128 and black 0: i = 127, k = 255, (127
                    // * 255 + 127) / 255 = 127; the +127 rounds to nearest.
                    const unsigned i = inverted ? ink : 255 - ink;
                    const unsigned k = inverted ? black : 255 - black;
                    return std::uint32_t((i * k + 127) / 255);
                };
                r = light(p[0], p[3]);
                g = light(p[1], p[3]);
                b = light(p[2], p[3]);
            }
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

QImage pictureImage(const Picture32& picture) {
    // The rows below are indexed by width times height, so a pixel count that disagrees yields a
    // null image.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.argb.size() != std::size_t(picture.width) * std::size_t(picture.height))
        return {};
    const int w = picture.width;
    if (picture.grey) {
        QImage image(w, picture.height, QImage::Format_Indexed8);
        if (image.isNull())
            return {};
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, i, i);
        image.setColorTable(table);
        for (int y = 0; y < picture.height; ++y) {
            uchar* line = image.scanLine(y);
            const std::uint32_t* in = picture.argb.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x)
                line[x] = static_cast<uchar>(in[x] & 0xFF);
        }
        return image;
    }
    QImage image(w, picture.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.argb.data() + std::size_t(y) * w, w,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}

QString bmpPathForJpeg(const QString& jpegPath) {
    const QFileInfo info(jpegPath);
    // completeBaseName drops only the last suffix: "a.b.jpg" gives "a.b.BMP" in the JPEG's folder.
    return platform::resolvePath(info.completeBaseName() + QStringLiteral(".BMP"),
                                 info.absolutePath());
}

bool convertJpegToBmp(const QString& jpegPath, const QString& bmpPath, QString* error) {
    QFile in(jpegPath);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(jpegPath, in.errorString());
        return false;
    }
    Picture32 picture;
    QString why;
    if (!decodeJpeg(in.readAll(), picture, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(jpegPath, why);
        return false;
    }
    const QImage image = pictureImage(picture);
    // Written beside and renamed over, so a failed write leaves an earlier bitmap whole.
    QSaveFile out(bmpPath);
    // The tests stop at the first failure: a null image never opens out, and a failed save never
    // reaches commit.
    if (image.isNull() || !out.open(QIODevice::WriteOnly) || !image.save(&out, "BMP") ||
        !out.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(bmpPath, out.errorString());
        return false;
    }
    return true;
}

} // namespace anx
