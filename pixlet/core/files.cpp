#include "pixlet/core/files.h"

#include "common/anx/jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <cstdlib>

namespace pixlet {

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
    const qint64 need = uncompressed ? (width * bpp + 31) / 32 * 4 * std::abs(height) : imageSize;
    if (offset + need > fileSize)
        return QStringLiteral("the file ends after %1 of the %2 bytes of its pixels")
            .arg(fileSize - offset)
            .arg(need);
    return {};
}

QImage readBitmap(const QString& path, QString* error) {
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString shortfall = bitmapShortfall(file.read(64), file.size());
            if (!shortfall.isEmpty()) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), shortfall);
                return {};
            }
        }
    }
    QImageReader reader(path, "bmp");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reader.errorString());
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage openPicture(const QString& path, QString* error, QString* bmpPath,
                   const BitmapTarget& elsewhere) {
    QString bitmap = path;
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("JPG")) {
        bitmap = anx::bmpPathForJpeg(path);
        const QFileInfo beside(bitmap);
        const bool writable = QFileInfo(beside.absolutePath()).isWritable() &&
                              (!beside.exists() || (beside.isFile() && beside.isWritable()));
        if (!writable && elsewhere) {
            // A JPEG on a read-only disk or in someone else's folder still opens: the user
            // says where its bitmap goes.
            bitmap = elsewhere(
                QDir::home().filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".BMP")));
            if (bitmap.isEmpty()) {
                if (error)
                    error->clear();
                return {};
            }
        }
        if (!anx::convertJpegToBmp(path, bitmap, error))
            return {};
    }
    if (bmpPath)
        *bmpPath = bitmap;
    return readBitmap(bitmap, error);
}

bool writeBitmap(const QImage& image, const QString& path, QString* error) {
    QSaveFile file(path);
    // RGB32 pictures are written by the bitmap writer at 24 bits per pixel.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (!file.open(QIODevice::WriteOnly) || !rgb.save(&file, "BMP") || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString proposeName(const QString& lastSaved) {
    const QString name = QFileInfo(lastSaved).fileName();
    const QString stem = name.left(
        name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    int digits = 0;
    while (digits < stem.size() && stem[stem.size() - 1 - digits].isDigit() &&
           stem[stem.size() - 1 - digits].unicode() < 128)
        ++digits;
    if (digits == 0)
        return {};
    // Counted on the digits themselves, so a number of any length goes up by one.
    QString number = stem.right(digits);
    int i = int(number.size()) - 1;
    for (; i >= 0; --i) {
        if (number[i] == QLatin1Char('9')) {
            number[i] = QLatin1Char('0');
            continue;
        }
        number[i] = QChar(number[i].unicode() + 1);
        break;
    }
    if (i < 0)
        number.prepend(QLatin1Char('1'));
    while (number.size() > 1 && number.startsWith(QLatin1Char('0')))
        number.remove(0, 1);
    return stem.left(stem.size() - digits) + number;
}

} // namespace pixlet
