#pragma once
// A bitmap file that ends before the pixels its header promises: the bitmap reader fills
// such a picture only as far as the file goes and leaves the rest as it found the memory.
#include <QByteArray>
#include <QString>

namespace anx {

// Why a bitmap file of fileSize bytes starting with head (at least its first 38 bytes) holds
// fewer pixel bytes than its header promises; empty when it holds them all or is no bitmap.
QString bitmapShortfall(const QByteArray& head, qint64 fileSize);

} // namespace anx
