// The message editor's picture importers on arbitrary bytes: still pictures (told by their
// first bytes), animated GIF, and the recovery file's saved message. The first byte chooses
// the reader; every input must decode or fail, never crash.
#include "framix/core/editor.h"
#include "framix/core/importers.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_framix_pictures";
    static char* argv[] = {name, nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    (void)platform;
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QSize sign(128, 32);
    switch (data[0] % 3) {
    case 0: {
        const QImage picture = framix::decodeStillPicture(bytes);
        if (!picture.isNull()) {
            framix::Editor editor(sign);
            editor.insertPicture(framix::fitPicture(picture, sign, data[0] & 0x80));
        }
        break;
    }
    case 1: {
        framix::Editor editor(sign);
        if (editor.restoreState(bytes))
            editor.saveState();
        break;
    }
    default: {
        QList<framix::GifFrame> frames;
        int code = 0;
        if (framix::decodeGif(bytes, frames, &code)) {
            framix::Editor editor(sign);
            for (const framix::GifFrame& f : frames.mid(0, 16))
                editor.insertPicture(framix::fitPicture(f.picture, sign, true),
                                     framix::gifHoldFunction(f.delayMs));
        }
        break;
    }
    }
    return 0;
}
