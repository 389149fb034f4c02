#include "common/anx/bitmapcheck.h"

#include <cstdlib>
#include <limits>

namespace anx {

namespace {

quint32 le32(const QByteArray& b, int at) {
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 |
           quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}

quint16 le16(const QByteArray& b, int at) {
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

} // namespace

QString bitmapShortfall(const QByteArray& head, qint64 fileSize) {
    // Headers the reader itself refuses are left to it: only a file that ends before the
    // pixels its header promises is caught here.
    if (head.size() < 26 || !head.startsWith("BM"))
        return {};
    const qint64 offset = le32(head, 10);
    if (offset >= fileSize)
        return QStringLiteral("the pixels would start at byte %1, past the end of the file")
            .arg(offset);
    const quint32 dibSize = le32(head, 14);
    qint64 width = 0, height = 0, bpp = 0, compression = 0, imageSize = 0;
    if (dibSize == 12) {
        width = le16(head, 18);
        height = le16(head, 20);
        bpp = le16(head, 24);
    } else if (dibSize >= 40 && head.size() >= 38) {
        width = qint32(le32(head, 18));
        height = qint32(le32(head, 22));
        bpp = le16(head, 28);
        compression = le32(head, 30);
        imageSize = le32(head, 34);
    } else {
        return {};
    }
    if (width <= 0 || height == 0 || bpp == 0)
        return {};
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    qint64 need = imageSize;
    if (uncompressed) {
        // A header may promise more rows of more bytes than 64 bits count: no file holds that
        // many, so the count stops at the largest one.
        const qint64 row = (width * bpp + 31) / 32 * 4;
        const qint64 rows = std::abs(height);
        need = rows > std::numeric_limits<qint64>::max() / row ? std::numeric_limits<qint64>::max()
                                                               : row * rows;
    }
    if (need > fileSize - offset)
        return QStringLiteral("the file ends after %1 of the %2 bytes of its pixels")
            .arg(fileSize - offset)
            .arg(need);
    return {};
}

} // namespace anx
