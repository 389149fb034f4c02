#include "common/player/gifwriter.h"

#include "common/anx/rgb332.h"

#include <QFile>

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace player {

namespace {

GifFileType* gifOf(void* p) {
    return static_cast<GifFileType*>(p);
}

// Centiseconds on a common grid, so that rounding never adds up over many frames.
std::int64_t centis(std::int64_t ms) {
    return (ms + 5) / 10;
}

constexpr std::int64_t kMinDelayCs = 2;

} // namespace

GifWriter::GifWriter(const QString& path, int signWidth, int signHeight)
    : m_w(std::clamp(signWidth, 1, kPlaneWidth)), m_h(std::clamp(signHeight, 1, kPlaneHeight)),
      m_shown(std::size_t(m_w) * m_h, 0), m_pending(m_shown), m_written(m_shown) {
    int err = 0;
    // Opened here rather than by giflib, which would create the file readable by its owner
    // only; an ordinary file follows the user's umask.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    GifFileType* gif = fd >= 0 ? EGifOpenFileHandle(fd, &err) : nullptr;
    if (fd < 0)
        err = E_GIF_ERR_OPEN_FAILED;
    else if (!gif)
        ::close(fd);
    if (!gif) {
        m_error =
            QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(GifErrorString(err)));
        return;
    }
    m_gif = gif;
    EGifSetGifVersion(gif, true);
    // The palette is the 256 RGB332 bytes as the player shows them.
    GifColorType colours[256];
    for (int c = 0; c < 256; ++c) {
        const std::uint32_t rgb = anx::playerColour(std::uint8_t(c));
        colours[c] = GifColorType{GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    const bool ok = map && EGifPutScreenDesc(gif, m_w, m_h, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Loop forever, as a preview does.
    static const GifByteType loop[3] = {1, 0, 0};
    if (!ok || EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
        fail(QStringLiteral("Cannot write %1").arg(path));
}

GifWriter::~GifWriter() {
    if (m_gif) {
        int err = 0;
        EGifCloseFile(gifOf(m_gif), &err);
    }
}

void GifWriter::fail(const QString& what) {
    if (m_error.isEmpty())
        m_error = what;
}

void GifWriter::present(const PresentedStep& step) {
    if (!m_gif || !m_error.isEmpty())
        return;
    // Only the presented rows change on screen, as in the window.
    for (int y = step.firstRow; y < step.firstRow + step.rowCount && y < m_h; ++y)
        std::memcpy(&m_shown[std::size_t(y) * m_w], step.plane + y * kPlaneWidth, std::size_t(m_w));
    m_lastInterval = step.intervalMs;
    m_lastStart = step.startMs;
    if (m_havePending && centis(step.startMs) - centis(m_pendingStart) >= kMinDelayCs &&
        m_shown != m_pending) {
        emitPending(step.startMs);
    }
    if (!m_havePending) {
        m_havePending = true;
        m_pendingStart = step.startMs;
    }
    m_pending = m_shown; // the latest screen of a merged run wins
}

void GifWriter::emitPending(std::int64_t endMs) {
    GifFileType* gif = gifOf(m_gif);
    std::int64_t delay = std::max(centis(endMs) - centis(m_pendingStart), kMinDelayCs);
    // Bounding box of what changed since the last frame written.
    int x0 = 0, y0 = 0, x1 = m_w - 1, y1 = m_h - 1; // the first frame is whole
    if (m_frames > 0) {
        x0 = m_w, y0 = m_h, x1 = -1, y1 = -1;
        for (int y = 0; y < m_h; ++y) {
            const std::uint8_t* a = &m_pending[std::size_t(y) * m_w];
            const std::uint8_t* b = &m_written[std::size_t(y) * m_w];
            if (std::memcmp(a, b, std::size_t(m_w)) == 0)
                continue;
            for (int x = 0; x < m_w; ++x) {
                if (a[x] != b[x]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
            }
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        if (x1 < 0) // nothing changed: a one-pixel frame carries the delay
            x0 = y0 = x1 = y1 = 0;
    }
    while (delay > 0 && m_error.isEmpty()) {
        const int part = int(std::min<std::int64_t>(delay, 65535));
        delay -= part;
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = part;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) != GIF_OK ||
            EGifPutImageDesc(gif, x0, y0, x1 - x0 + 1, y1 - y0 + 1, false, nullptr) != GIF_OK) {
            fail(QStringLiteral("Cannot write the GIF file"));
            return;
        }
        for (int y = y0; y <= y1; ++y) {
            if (EGifPutLine(gif, &m_pending[std::size_t(y) * m_w + x0], x1 - x0 + 1) != GIF_OK) {
                fail(QStringLiteral("Cannot write the GIF file"));
                return;
            }
        }
        ++m_frames;
        // A delay too long for one frame continues in a one-pixel frame of no change.
        x0 = y0 = x1 = y1 = 0;
    }
    m_written = m_pending;
    m_havePending = false;
}

bool GifWriter::finish(std::optional<std::int64_t> endMs) {
    if (!m_gif)
        return false;
    if (m_havePending && m_error.isEmpty())
        emitPending(endMs ? std::min(m_lastStart + m_lastInterval, *endMs)
                          : m_lastStart + m_lastInterval);
    int err = 0;
    if (EGifCloseFile(gifOf(m_gif), &err) != GIF_OK)
        fail(QStringLiteral("Cannot write the GIF file: %1")
                 .arg(QString::fromUtf8(GifErrorString(err))));
    m_gif = nullptr;
    return m_error.isEmpty();
}

} // namespace player
