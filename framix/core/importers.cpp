/*
 * Classifies source files by extension or by their leading bytes and turns them into RGB32
 * pictures for the editor: still pictures, the first frame of an ANX message, and every frame of a
 * GIF with its delay. loadStillPicture and loadGif only read the whole file into memory and hand
 * the bytes to decodeStillPicture and decodeGif. Those two check the size reported by the header
 * against anx::kMaxImportSide before decoding. sourceKind decides which path a file takes in
 * thumbnailPicture and previewPicture, while decodeStillPicture goes by content rather than name.
 */
#include "framix/core/importers.h"

#include "common/anx/anx.h"
#include "common/anx/bitmapcheck.h"
#include "common/anx/jpeg.h"
#include "common/anx/rgb332.h"
#include "common/platform/paths.h"
#include "framix/core/editor.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace framix {

namespace {

constexpr int kShortestDelay = 20; // shorter GIF delays are taken as 100 ms
// Delay that gifHoldFunction uses in place of any frame delay below kShortestDelay.
constexpr int kDefaultDelay = 100;

} // namespace

// Only the last suffix counts, lower-cased, so "clip.GIF" is Gif and "a.tar.anx" is Anx. An empty
// path is None, and an unknown or missing suffix is Other.
SourceKind sourceKind(const QString& path) {
    if (path.isEmpty())
        return SourceKind::None;
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("anx"))
        return SourceKind::Anx;
    if (ext == QLatin1String("bmp"))
        return SourceKind::Bmp;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return SourceKind::Jpg;
    if (ext == QLatin1String("png"))
        return SourceKind::Png;
    if (ext == QLatin1String("gif"))
        return SourceKind::Gif;
    if (ext == QLatin1String("avi"))
        return SourceKind::Avi;
    return SourceKind::Other;
}

bool isStillPicture(SourceKind kind) {
    return kind == SourceKind::Bmp || kind == SourceKind::Jpg || kind == SourceKind::Png;
}

QStringList sourceFilterNames() {
    return {QStringLiteral("Supported Media Files"), QStringLiteral("ANX Files (*.anx)"),
            QStringLiteral("BMP Files (*.bmp)"),     QStringLiteral("GIF Files (*.gif)"),
            QStringLiteral("JPEG Files (*.jpg)"),    QStringLiteral("PNG Files (*.png)"),
            QStringLiteral("AVI Files (*.avi)")};
}

QStringList sourceMasks(int filterIndex) {
    static const QList<QStringList> entries = {
        {QStringLiteral("*.anx")}, {QStringLiteral("*.bmp")},
        {QStringLiteral("*.gif")}, {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
        {QStringLiteral("*.png")}, {QStringLiteral("*.avi")}};
    if (filterIndex >= 1 && filterIndex <= entries.size())
        return entries.at(filterIndex - 1);
    QStringList all;
    for (const QStringList& e : entries)
        all << e;
    return all;
}

// A head shorter than a signature does not match it, so an empty array is Unknown.
PictureFormat pictureFormat(const QByteArray& head) {
    if (head.startsWith("BM"))
        return PictureFormat::Bmp;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (head.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return PictureFormat::Gif;
    return PictureFormat::Unknown;
}

// Only the first eight bytes pick the decoder. An Unknown format falls through to Qt's BMP reader
// without the bitmap header check that real BMPs get.
QImage decodeStillPicture(const QByteArray& bytes, QString* error) {
    const PictureFormat format = pictureFormat(bytes.left(8));
    if (format == PictureFormat::Jpeg) {
        anx::Picture32 picture;
        if (!anx::decodeJpeg(bytes, picture, error))
            return {};
        // As the JPEG-to-bitmap conversion gives it: colour, or grey levels.
        return anx::pictureImage(picture).convertToFormat(QImage::Format_RGB32);
    }
    if (format == PictureFormat::Bmp) {
        // bitmapShortfall is given the first 64 bytes and the full byte count. Any non-empty text
        // it returns refuses the file, with that text folded into the error message.
        if (const QString shortfall = anx::bitmapShortfall(bytes.left(64), bytes.size());
            !shortfall.isEmpty()) {
            if (error)
                *error = QStringLiteral("The picture is damaged: %1.").arg(shortfall);
            return {};
        }
    }
    const char* qtFormat = format == PictureFormat::Png   ? "PNG"
                           : format == PictureFormat::Gif ? "GIF"
                                                          : "BMP";
    QImage image;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, qtFormat);
    reader.setAllocationLimit(256); // MB; a header may claim any size
    // Only the header is read here. An invalid size does not refuse and is left for read() to
    // report, while either side above kMaxImportSide refuses before any pixels are decoded.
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
    // Every successful path ends in RGB32, so callers can treat each pixel as a QRgb.
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage loadStillPicture(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    return decodeStillPicture(f.readAll(), error);
}

// A .tex entry is never decoded itself: for "D/logo.tex" the picture comes from "D/logo.$$$",
// which is decoded by its content whatever its format.
QImage thumbnailPicture(const QString& path) {
    const QFileInfo info(path);
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("tex")) {
        const QString shadow =
            info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".$$$");
        return loadStillPicture(shadow);
    }
    if (!isStillPicture(sourceKind(path)))
        return {};
    return loadStillPicture(path);
}

QImage previewPicture(const QString& path) {
    switch (sourceKind(path)) {
    case SourceKind::Gif:
        return loadStillPicture(path); // the reader's first frame
    // Only the first frame record is read. An invalid file, zero frames, a status other than Ok,
    // or empty data each give a null image.
    case SourceKind::Anx: {
        const anx::PlayerReader reader = anx::PlayerReader::fromFile(path);
        anx::FrameRecord record;
        std::vector<std::uint8_t> bytes;
        std::int64_t next = 0;
        if (!reader.valid() || reader.frameCount() == 0 ||
            reader.readFrame(anx::PlayerReader::firstOffset(), record, bytes, next) !=
                anx::FrameStatus::Ok ||
            bytes.empty())
            return {};
        // The frame data is one byte per pixel in rows of record.w bytes, each mapped through
        // anx::editorColour. For w = 3, pixel (1,2) reads bytes[2*3+1], that is bytes[7].
        QImage image(record.w, record.h, QImage::Format_RGB32);
        for (int y = 0; y < record.h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < record.w; ++x)
                line[x] = anx::editorColour(bytes[std::size_t(y) * record.w + std::size_t(x)]);
        }
        return image;
    }
    default:
        // Bmp, Jpg and Png load as still pictures here; None, Avi and Other give a null image.
        return isStillPicture(sourceKind(path)) ? loadStillPicture(path) : QImage();
    }
}

// An empty list returns the bare question. Otherwise only file names are kept, so {"/d/x.ANA",
// "/d/x.ANB"} adds a second line "x.ANA and x.ANB will be deleted with it."
QString deleteFileQuestion(const QStringList& companions) {
    const QString question = QString::fromLatin1(text::kAskDeleteFile);
    if (companions.isEmpty())
        return question;
    QStringList names;
    for (const QString& c : companions)
        names << QFileInfo(c).fileName();
    return question +
           QStringLiteral("\n%1 will be deleted with it.").arg(names.join(QStringLiteral(" and ")));
}

// .ANA is checked before .ANB, which gives the list its order. A companion is listed only if its
// resolved path is an existing regular file.
QStringList anxCompanions(const QString& anxPath) {
    QStringList found;
    for (const char* extension : {".ANA", ".ANB"}) {
        // Found as the file system of the documents would: the exact spelling first.
        const QString path =
            platform::resolvePath(anx::companionPath(anxPath, QLatin1String(extension)));
        if (QFileInfo(path).isFile())
            found << path;
    }
    return found;
}

// frames is cleared first, so it is empty after every failure.
bool decodeGif(const QByteArray& bytes, QList<GifFrame>& frames, int* errorCode) {
    frames.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "GIF");
    // Same 256 MB allocation limit as decodeStillPicture.
    reader.setAllocationLimit(256);
    const QSize s = reader.size();
    if (s.isValid() && (s.width() > anx::kMaxImportSide || s.height() > anx::kMaxImportSide)) {
        if (errorCode)
            *errorCode = int(QImageReader::InvalidDataError);
        return false;
    }
    // Reads until the reader stops. Each frame is stored as RGB32 together with
    // reader.nextImageDelay().
    while (true) {
        QImage image;
        if (!reader.read(&image))
            break;
        frames.append({image.convertToFormat(QImage::Format_RGB32), reader.nextImageDelay()});
        // An endless or enormous animation is cut where the message would be full anyway.
        if (frames.size() >= 65535)
            break;
    }
    // A read error after at least one frame is not reported, and the frames decoded so far count
    // as success. The reader's error code goes out only when no frame was read.
    if (frames.isEmpty()) {
        if (errorCode)
            *errorCode = int(reader.error());
        return false;
    }
    return true;
}

// A file that cannot be opened reports FileNotFoundError's code whatever the cause, and leaves
// frames empty like decodeGif does.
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

// Delays under 20 become 100: 10 gives "A100", 20 stays "A20", and a negative delay also gives
// "A100". The number is cut to nine characters, so 2147483647 gives "A214748364".
QByteArray gifHoldFunction(int delayMs) {
    const int ms = delayMs < kShortestDelay ? kDefaultDelay : delayMs;
    return "A" + QByteArray::number(ms).left(9);
}

QString gifFailedText(int errorCode) {
    return QStringLiteral("Load GIF Failed. Error Code = %1").arg(errorCode);
}

} // namespace framix
