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

// What the source list's selected file is, by its extension in any letter case (".jpg" and
// ".jpeg" are both JPEG files).
enum class SourceKind { None, Anx, Bmp, Jpg, Png, Gif, Avi, Other };
SourceKind sourceKind(const QString& path);
// A single picture (BMP, JPEG or PNG): thumbnail, size, Insert, Replace and Preview.
bool isStillPicture(SourceKind kind);

// The source list's masks ("*.anx;*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.avi") and filter
// entries.
QStringList sourceFilterNames();
QStringList sourceMasks(int filterIndex);

// What a picture file holds, told by its first bytes whatever its name says.
enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif };
PictureFormat pictureFormat(const QByteArray& head);

// A picture file as a full-colour picture, decoded by what it holds: JPEG through the
// suite's decoder (a grey JPEG becomes grey colours), BMP, PNG and GIF (its first frame)
// through Qt's readers. Null when the file cannot be read as a picture; *error then says why.
QImage loadStillPicture(const QString& path, QString* error = nullptr);
// The same from bytes already read.
QImage decodeStillPicture(const QByteArray& bytes, QString* error = nullptr);

// The picture a source list entry shows as its thumbnail: BMP, JPEG and PNG files
// themselves, a ".TEX" entry the file of the same name with the extension ".$$$". Null for
// other kinds or a file that cannot be read ("INVALID").
QImage thumbnailPicture(const QString& path);
// What Preview shows of a source file: a still picture, the first frame of a GIF, or the
// first frame of an ANX message as the file holds it. Null when there is none.
QImage previewPicture(const QString& path);

// The companions of an ANX file (".ANA", ".ANB") that exist beside it, found without regard
// to case, in that order.
QStringList anxCompanions(const QString& anxPath);
// The question before a source file is deleted, followed by a line naming the companions
// that go with it.
QString deleteFileQuestion(const QStringList& companions);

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
