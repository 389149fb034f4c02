// JPEG pictures imported into messages.
#include "common/anx/jpeg.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    anx::Picture32 picture;
    // A successful decode must give exactly one ARGB value per pixel, width times height.
    if (anx::decodeJpeg(bytes, picture) &&
        picture.argb.size() != std::size_t(picture.width) * picture.height)
        std::abort();
    return 0;
}
