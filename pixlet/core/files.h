#pragma once
// Bitmap files of the graphics editor: reading with the bitmap reader, writing 24-bit
// bitmaps whole or not at all, the JPEG conversion on Open, and the numbered name proposal
// of "&Save...".
#include <QImage>
#include <QString>

#include <functional>

namespace pixlet {

// A bitmap file read as a 32-bit picture; null with the reader's text in *error. A file
// that ends before the pixels its header promises is refused, not read half black.
QImage readBitmap(const QString& path, QString* error);
// Asked where a JPEG's bitmap goes when it cannot go beside the JPEG: given the proposal
// (the same name with ".BMP" in the home folder), returns the chosen path, empty to cancel.
using BitmapTarget = std::function<QString(const QString& proposal)>;
// The picture "&Open..." floats: a ".JPG" name is first converted into the ".BMP" beside it
// (replacing a file of that name in any case), which is then read; when that folder cannot
// be written, elsewhere chooses the bitmap's place (null with *error empty when it
// cancels). *bmpPath tells which file was read.
QImage openPicture(const QString& path, QString* error, QString* bmpPath = nullptr,
                   const BitmapTarget& elsewhere = {});
// Writes image as a 24-bit bitmap, replacing path only once the file is complete.
bool writeBitmap(const QImage& image, const QString& path, QString* error);

// The name "&Save..." proposes after lastSaved: its name up to the first "." with a final
// run of digits counted up, without leading zeros (sign9 -> sign10, a007 -> a8); empty when
// the name does not end in digits.
QString proposeName(const QString& lastSaved);

} // namespace pixlet
