/*
 * Reads video files through FFmpeg for the frame importer. openVideo opens the container, picks
 * the best video stream and opens its decoder. probeVideo uses it to report the picture size and
 * frame count. readVideoFrames decodes the stream in packet order and keeps every rate-th frame,
 * converting each to 32-bit BGRA at its own size or the sign's size and then fitting it to the
 * sign. Errors after at least one decoded frame end the import early but keep its frames; errors
 * before that fail it. A progress callback returning false discards everything. Every library
 * object is owned by a unique_ptr with the matching FFmpeg free call.
 */
#include "framix/core/videoimport.h"

#include "framix/core/editor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <mutex>

namespace framix {

namespace {

// FFmpeg's close and free calls take a pointer to the pointer, so each deleter passes the address
// of its own copy.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// An open video stream with its decoder.
struct OpenVideo {
    // Members are destroyed in reverse order, so the decoder context is freed before the container
    // closes.
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    // Index into format->streams; -1 until a video stream is found.
    int stream = -1;
};

// FFmpeg writes its warnings (deprecated pixel formats and the like) to the standard error
// stream unless told otherwise; the import reports what matters itself.
void quietLibraries() {
    // call_once sets the log level once per process, even when several threads import.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// On any failure *error gets FFmpeg's text, and whatever v already holds is released by its
// owners; error must not be null here.
bool openVideo(const QString& path, OpenVideo& v, QString* error) {
    quietLibraries();
    AVFormatContext* raw = nullptr;
    const QByteArray name = path.toLocal8Bit();
    int rc = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (rc < 0) {
        *error = ffmpegErrorText(rc);
        return false;
    }
    // Ownership is taken only after a successful open.
    v.format.reset(raw);
    if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) {
        *error = ffmpegErrorText(rc);
        return false;
    }
    const AVCodec* decoder = nullptr;
    // Returns the stream index or a negative error code, and sets decoder.
    v.stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (v.stream < 0 || !decoder) {
        *error = ffmpegErrorText(v.stream < 0 ? v.stream : AVERROR_DECODER_NOT_FOUND);
        return false;
    }
    v.codec.reset(avcodec_alloc_context3(decoder));
    if (!v.codec) {
        *error = ffmpegErrorText(AVERROR(ENOMEM));
        return false;
    }
    // Copies the stream's parameters into the decoder context, then opens it; rc keeps the code of
    // whichever step failed.
    if ((rc = avcodec_parameters_to_context(v.codec.get(), raw->streams[v.stream]->codecpar)) < 0 ||
        (rc = avcodec_open2(v.codec.get(), decoder, nullptr)) < 0) {
        *error = ffmpegErrorText(rc);
        return false;
    }
    return true;
}

// Reads the rest of the file and counts the video stream's packets, for containers that do not
// state a frame count. It moves the read position, which is why probeVideo opens the file just for
// this; a failed packet allocation gives 0.
int countPackets(const OpenVideo& v) {
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    int n = 0;
    while (packet && av_read_frame(v.format.get(), packet.get()) >= 0) {
        if (packet->stream_index == v.stream)
            ++n;
        av_packet_unref(packet.get());
    }
    return n;
}

} // namespace

QString ffmpegErrorText(int code) {
    // The zero-filled buffer keeps the text terminated even if av_strerror writes nothing.
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
}

bool probeVideo(const QString& path, VideoInfo& info, QString* error) {
    OpenVideo v;
    QString text;
    if (!openVideo(path, v, &text)) {
        if (error)
            *error = text;
        return false;
    }
    const AVStream* s = v.format->streams[v.stream];
    info.size = QSize(s->codecpar->width, s->codecpar->height);
    // The header's count is capped at 2^30 to fit an int; a count of 0 or below means unknown, and
    // the packets are counted instead.
    info.frames =
        s->nb_frames > 0 ? int(std::min<int64_t>(s->nb_frames, 1 << 30)) : countPackets(v);
    return true;
}

VideoImport readVideoFrames(const QString& path, int rate, QSize sign, bool stretch,
                            const std::function<bool(int, int)>& progress) {
    VideoImport result;
    // A rate below 1 is taken as 1, so the modulo below stays defined.
    rate = std::max(1, rate);
    OpenVideo v;
    if (!openVideo(path, v, &result.error))
        return result;
    const AVStream* s = v.format->streams[v.stream];
    const int64_t known = s->nb_frames;
    // The expected number of kept frames, rounded up: 250 frames at rate 3 keep frames 0, 3, ...,
    // 249, which is 84. It is 0 when the header gives no count.
    const int total = known > 0 ? int((known + rate - 1) / rate) : 0;

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    // Stays empty until the first kept frame, then is reused for later frames.
    std::unique_ptr<SwsContext, ScaleFreer> scaler;
    if (!packet || !frame) {
        result.error = ffmpegErrorText(AVERROR(ENOMEM));
        return result;
    }
    int index = 0;
    bool stop = false;
    // Takes every decoded frame the decoder has ready; false ends the import.
    auto drain = [&]() -> bool {
        while (true) {
            // avcodec_receive_frame unreferences the frame first, so skipped frames need no unref
            // of their own. EAGAIN (more input needed) and EOF (fully flushed) both end the loop
            // normally.
            const int rc = avcodec_receive_frame(v.codec.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0) {
                result.error = ffmpegErrorText(rc);
                return false;
            }
            ++result.decoded;
            // index counts decoded frames, and only multiples of rate are kept: rate 3 keeps 0, 3,
            // 6 and so on.
            if (index++ % rate != 0)
                continue;
            const QSize source(frame->width, frame->height);
            // Stretching happens while converting, so a large video is never copied whole.
            const QSize target = stretch && needsFitting(source, sign) ? sign : source;
            // sws_getCachedContext returns the given context when its parameters still match, or
            // else frees it and makes a new one; release() hands the old one over, and reset takes
            // back whatever comes out. SWS_POINT picks nearest pixels. BGRA bytes match
            // Format_RGB32 on little-endian machines.
            scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                              AVPixelFormat(frame->format), target.width(),
                                              target.height(), AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                              nullptr, nullptr));
            QImage image(target, QImage::Format_RGB32);
            if (!scaler || image.isNull()) {
                result.error = ffmpegErrorText(AVERROR(ENOMEM));
                return false;
            }
            // One packed plane written straight into the image, at the image's own line stride.
            uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
            int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes,
                      strides);
            av_frame_unref(frame.get());
            result.frames.append(fitPicture(image, sign, stretch));
            if (progress &&
                !progress(int(result.frames.size()), std::max(total, int(result.frames.size())))) {
                stop = true;
                return false;
            }
        }
    };
    result.announced = known > 0 ? int(std::min<int64_t>(known, 1 << 30)) : 0;
    // A failure once frames have decoded is a file that broke off: what decoded stays.
    auto brokeOff = [&] {
        if (result.decoded == 0)
            return false;
        result.endedEarly = true;
        result.error.clear();
        return true;
    };
    // Packets of other streams are dropped. A send failure other than EAGAIN or INVALIDDATA, or a
    // decode failure, stops reading; a damaged packet that gives INVALIDDATA is passed over.
    bool broken = false;
    while (!stop && !broken) {
        const int rc = av_read_frame(v.format.get(), packet.get());
        if (rc < 0) {
            // End of file, or a damaged tail.
            if (rc != AVERROR_EOF)
                result.endedEarly = true;
            break;
        }
        if (packet->stream_index == v.stream) {
            const int sent = avcodec_send_packet(v.codec.get(), packet.get());
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                if (!brokeOff()) {
                    result.error = ffmpegErrorText(sent);
                    return result;
                }
                broken = true;
            } else if (!drain()) {
                // drain returns false both on cancel (stop set) and on a decode error.
                if (stop)
                    break;
                if (!brokeOff())
                    return result;
                broken = true;
            }
        } else {
            av_packet_unref(packet.get());
        }
    }
    // A cancelled import keeps no frames, and ok stays false.
    if (stop) {
        result.cancelled = true;
        result.frames.clear();
        return result;
    }
    // A null packet puts the decoder into draining mode, so the frames it still holds come out.
    avcodec_send_packet(v.codec.get(), nullptr);
    if (!drain()) {
        if (stop) {
            result.cancelled = true;
            result.frames.clear();
            return result;
        }
        if (!brokeOff())
            return result;
    }
    // No frames at all is a failure; FFmpeg's invalid-data text is used when no other error was
    // recorded.
    if (result.frames.isEmpty()) {
        if (result.error.isEmpty())
            result.error = ffmpegErrorText(AVERROR_INVALIDDATA);
        return result;
    }
    // Decoding fewer frames than the header announces counts as ended early, even without an
    // error.
    if (result.announced > result.decoded)
        result.endedEarly = true;
    result.ok = true;
    return result;
}

QString videoFailedText(const QString& error) {
    return QStringLiteral("Load AVI Failed. ") + error;
}

// With announced 300 and decoded 120, this says "120 of its 300 frames". When no count is
// announced, or none is missing, it says "the N frames before the damage".
QString endedEarlyText(const VideoImport& import) {
    if (import.announced > import.decoded)
        return QStringLiteral("The video file ended early: %1 of its %2 frames could be read "
                              "and were imported.")
            .arg(import.decoded)
            .arg(import.announced);
    return QStringLiteral("The video file ended early: the %1 frames before the damage were "
                          "imported.")
        .arg(import.decoded);
}

} // namespace framix
