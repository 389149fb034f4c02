#pragma once
// Pictures that become frames: bitmaps, JPEGs, the frames of an animated GIF and of a video,
// all decoded in memory. The fitting to the sign is the editor's business (fitPicture).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace framix {

// What the source list's selected file is, by its extension in any letter case.
enum class SourceKind { None, Anx, Bmp, Jpg, Gif, Avi, Other };
SourceKind sourceKind(const QString& path);

// The source list's masks ("*.anx;*.bmp;*.gif;*.jpg;*.avi") and filter entries.
QStringList sourceFilterNames();
QStringList sourceMasks(int filterIndex);

// A bitmap or JPEG file as a full-colour picture (a grey JPEG becomes grey colours). Null
// when the file cannot be read as a picture; *error then says why.
QImage loadStillPicture(const QString& path, QString* error = nullptr);
// The same from bytes already read; jpeg chooses the decoder.
QImage decodeStillPicture(const QByteArray& bytes, bool jpeg, QString* error = nullptr);

// The picture a source list entry shows as its thumbnail: BMP and JPG files themselves, a
// ".TEX" entry the file of the same name with the extension ".$$$". Null for other kinds or
// a file that cannot be read ("INVALID").
QImage thumbnailPicture(const QString& path);

// One frame of an animated GIF as shown (composed over the frames before it) and its delay.
struct GifFrame {
    QImage picture;
    int delayMs = 0;
};
// The frames of a GIF in order. On failure returns false with the reader's error code
// (the number in "Load GIF Failed. Error Code = %d").
bool loadGif(const QString& path, QList<GifFrame>& frames, int* errorCode);
bool decodeGif(const QByteArray& bytes, QList<GifFrame>& frames, int* errorCode);
// The hold function of a GIF frame: "A" and its delay in ms, a delay under 20 ms counting
// as 100 ms (the usual reading of such delays by browsers).
QByteArray gifHoldFunction(int delayMs);

// The "Load GIF Failed. Error Code = %d" text.
QString gifFailedText(int errorCode);

} // namespace framix
