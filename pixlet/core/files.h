#pragma once
// Bitmap files of the graphics editor: reading with the bitmap reader, writing 24-bit
// bitmaps whole or not at all, the JPEG conversion on Open, and the numbered name proposal
// of "&Save...".
#include <QImage>
#include <QString>

namespace pixlet {

// A bitmap file read as a 32-bit picture; null with the reader's text in *error.
QImage readBitmap(const QString& path, QString* error);
// The picture "&Open..." floats: a ".JPG" name is first converted into the ".BMP" beside it
// (replacing a file of that name in any case), which is then read. *bmpPath tells which
// file was read.
QImage openPicture(const QString& path, QString* error, QString* bmpPath = nullptr);
// Writes image as a 24-bit bitmap, replacing path only once the file is complete.
bool writeBitmap(const QImage& image, const QString& path, QString* error);

// The name "&Save..." proposes after lastSaved: its name up to the first "." with a final
// run of digits counted up, without leading zeros (sign9 -> sign10, a007 -> a8); empty when
// the name does not end in digits.
QString proposeName(const QString& lastSaved);

} // namespace pixlet
