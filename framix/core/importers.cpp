#include "framix/core/importers.h"

#include "common/anx/jpeg.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace framix {

namespace {

constexpr int kShortestDelay = 20; // shorter GIF delays are taken as 100 ms
constexpr int kDefaultDelay = 100;

} // namespace

SourceKind sourceKind(const QString& path) {
    if (path.isEmpty())
        return SourceKind::None;
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("anx"))
        return SourceKind::Anx;
    if (ext == QLatin1String("bmp"))
        return SourceKind::Bmp;
    if (ext == QLatin1String("jpg"))
        return SourceKind::Jpg;
    if (ext == QLatin1String("gif"))
        return SourceKind::Gif;
    if (ext == QLatin1String("avi"))
        return SourceKind::Avi;
    return SourceKind::Other;
}

QStringList sourceFilterNames() {
    return {QStringLiteral("Supported Media Files"), QStringLiteral("ANX Files (*.anx)"),
            QStringLiteral("BMP Files (*.bmp)"),     QStringLiteral("GIF Files (*.gif)"),
            QStringLiteral("JPEG Files (*.jpg)"),    QStringLiteral("AVI Files (*.avi)")};
}

QStringList sourceMasks(int filterIndex) {
    static const QStringList all = {QStringLiteral("*.anx"), QStringLiteral("*.bmp"),
                                    QStringLiteral("*.gif"), QStringLiteral("*.jpg"),
                                    QStringLiteral("*.avi")};
    if (filterIndex >= 1 && filterIndex <= all.size())
        return {all.at(filterIndex - 1)};
    return all;
}

QImage decodeStillPicture(const QByteArray& bytes, bool jpeg, QString* error) {
    if (jpeg) {
        anx::Picture32 picture;
        if (!anx::decodeJpeg(bytes, picture, error))
            return {};
        // As the JPEG-to-bitmap conversion gives it: colour, or grey levels.
        return anx::pictureImage(picture).convertToFormat(QImage::Format_RGB32);
    }
    QImage image;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "BMP");
    reader.setAllocationLimit(256); // MB; a header may claim any size
    if (const QSize s = reader.size();
        s.isValid() && (s.width() > anx::kMaxImportSide || s.height() > anx::kMaxImportSide)) {
        if (error)
            *error = QStringLiteral("The picture is too large.");
        return {};
    }
    if (!reader.read(&image)) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage loadStillPicture(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    return decodeStillPicture(f.readAll(), sourceKind(path) == SourceKind::Jpg, error);
}

QImage thumbnailPicture(const QString& path) {
    const QFileInfo info(path);
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("tex")) {
        const QString shadow =
            info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".$$$");
        return loadStillPicture(shadow);
    }
    const SourceKind kind = sourceKind(path);
    if (kind != SourceKind::Bmp && kind != SourceKind::Jpg)
        return {};
    return loadStillPicture(path);
}

bool decodeGif(const QByteArray& bytes, QList<GifFrame>& frames, int* errorCode) {
    frames.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "GIF");
    reader.setAllocationLimit(256);
    const QSize s = reader.size();
    if (s.isValid() && (s.width() > anx::kMaxImportSide || s.height() > anx::kMaxImportSide)) {
        if (errorCode)
            *errorCode = int(QImageReader::InvalidDataError);
        return false;
    }
    while (true) {
        QImage image;
        if (!reader.read(&image))
            break;
        frames.append({image.convertToFormat(QImage::Format_RGB32), reader.nextImageDelay()});
        // An endless or enormous animation is cut where the message would be full anyway.
        if (frames.size() >= 65535)
            break;
    }
    if (frames.isEmpty()) {
        if (errorCode)
            *errorCode = int(reader.error());
        return false;
    }
    return true;
}

bool loadGif(const QString& path, QList<GifFrame>& frames, int* errorCode) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        frames.clear();
        if (errorCode)
            *errorCode = int(QImageReader::FileNotFoundError);
        return false;
    }
    return decodeGif(f.readAll(), frames, errorCode);
}

QByteArray gifHoldFunction(int delayMs) {
    const int ms = delayMs < kShortestDelay ? kDefaultDelay : delayMs;
    return "A" + QByteArray::number(ms).left(9);
}

QString gifFailedText(int errorCode) {
    return QStringLiteral("Load GIF Failed. Error Code = %1").arg(errorCode);
}

} // namespace framix
