#pragma once
// Writes small videos with FFmpeg's own encoder for the import tests and benchmarks.
#include <QColor>
#include <QSize>
#include <QString>

#include <functional>

namespace framixtest {

// An MPEG-4 video in an AVI file: count frames of size, frame i filled with colour(i).
// False with a reason in *error when FFmpeg cannot write it.
bool writeTestVideo(const QString& path, int count, QSize size,
                    const std::function<QColor(int)>& colour, QString* error = nullptr);

} // namespace framixtest
