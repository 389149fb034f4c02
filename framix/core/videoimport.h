#pragma once
// Frames of a video file for import, read with FFmpeg in playing order.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace framix {

struct VideoInfo {
    int frames = 0; // from the container, else counted
    QSize size;
};

// Opens the video and tells its frame count and picture size. False with FFmpeg's text in
// *error when the file holds no readable video.
bool probeVideo(const QString& path, VideoInfo& info, QString* error);

struct VideoImport {
    bool ok = false;
    bool cancelled = false;
    QString error;        // FFmpeg's text on failure
    QList<QImage> frames; // Format_RGB32, already fitted to the sign
    // The file ended (or broke off) before the frames its header announces: what decoded
    // is in frames, and endedEarlyText() says so.
    bool endedEarly = false;
    int decoded = 0;   // frames decoded, before the capture rate picks
    int announced = 0; // frames the file's header announces; 0 when it does not say
};

// Decodes the frames f with f mod rate = 0 in order and fits each to sign (stretch or crop).
// A file that ends early or breaks off gives the frames decoded before. FFmpeg's own log
// stays quiet: failures come back as the import's texts.
// progress(done, total) may return false to cancel; nothing is returned then.
VideoImport readVideoFrames(const QString& path, int rate, QSize sign, bool stretch,
                            const std::function<bool(int, int)>& progress = {});

// FFmpeg's text for one of its error codes.
QString ffmpegErrorText(int code);

// "Load AVI Failed. " followed by FFmpeg's text.
QString videoFailedText(const QString& error);
// What an import that ended early says.
QString endedEarlyText(const VideoImport& import);

} // namespace framix
