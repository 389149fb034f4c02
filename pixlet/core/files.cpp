/*
 * Reads and writes the editor's bitmap files. readBitmap checks the header against the file size,
 * then reads with the bitmap reader and always returns RGB32. openPicture first turns a ".JPG"
 * into a bitmap, asking the elsewhere callback for a place when the JPEG's folder cannot take it,
 * and then reads that bitmap through readBitmap. writeBitmap goes through a save file. proposeName
 * is plain string arithmetic on the last saved name.
 */
#include "pixlet/core/files.h"

#include "common/anx/bitmapcheck.h"
#include "common/anx/jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace pixlet {

QImage readBitmap(const QString& path, QString* error) {
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString shortfall = anx::bitmapShortfall(file.read(64), file.size());
            if (!shortfall.isEmpty()) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), shortfall);
                return {};
            }
        }
    }
    QImageReader reader(path, "bmp");
    // The format is fixed to bmp, whatever the name or contents suggest.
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
    // The suffix test ignores case, so "photo.jpg" is converted too.
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("JPG")) {
        bitmap = anx::bmpPathForJpeg(path);
        const QFileInfo beside(bitmap);
        // The beside path is usable when its folder is writable and the name is either free or an
        // existing writable regular file.
        const bool writable = QFileInfo(beside.absolutePath()).isWritable() &&
                              (!beside.exists() || (beside.isFile() && beside.isWritable()));
        if (!writable && elsewhere) {
            // A JPEG on a read-only disk or in someone else's folder still opens: the user
            // says where its bitmap goes.
            bitmap = elsewhere(
                QDir::home().filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".BMP")));
            // An empty choice is a cancel: *error is cleared so the caller can tell it from a
            // failure.
            if (bitmap.isEmpty()) {
                if (error)
                    error->clear();
                return {};
            }
        }
        if (!anx::convertJpegToBmp(path, bitmap, error))
            return {};
    }
    // Set before reading, so *bmpPath names the file even when the read fails.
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
    // Only ASCII digits count; QChar::isDigit alone would also accept digits of other scripts.
    while (digits < stem.size() && stem[stem.size() - 1 - digits].isDigit() &&
           stem[stem.size() - 1 - digits].unicode() < 128)
        ++digits;
    if (digits == 0)
        return {};
    // Counted on the digits themselves, so a number of any length goes up by one.
    QString number = stem.right(digits);
    // Example: "sign9" gives number "9", which becomes "0" while i runs to -1, so "1" is prepended
    // to make "10". "a007" gives "008", which is trimmed below to "8".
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
