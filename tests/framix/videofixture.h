#pragma once
// Writes small videos with FFmpeg's own encoder for the import tests and benchmarks.
#include <QColor>
#include <QSize>
#include <QString>

#include <functional>

namespace framixtest {

// How the frames are stored: MPEG-4, Motion JPEG, or uncompressed (24-bit rows).
enum class VideoCodec { Mpeg4, Mjpeg, Raw };

// A video in an AVI file: count frames of size, frame i filled with colour(i).
// False with a reason in *error when FFmpeg cannot write it.
bool writeTestVideo(const QString& path, int count, QSize size,
                    const std::function<QColor(int)>& colour, QString* error = nullptr,
                    VideoCodec codec = VideoCodec::Mpeg4);

} // namespace framixtest
