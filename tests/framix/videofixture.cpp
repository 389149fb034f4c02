/*
 * Writes a small AVI test video with FFmpeg in which each frame is one solid colour from a
 * callback. The video is Motion JPEG, raw BGR or MPEG-4 at 25 frames per second. writeTestVideo
 * sets up the container, encoder, stream, frame and packet, and each stage runs only if every
 * earlier one succeeded. encode pushes one frame and writes every packet the encoder has ready.
 * After the last frame, a null frame flushes the encoder before the trailer. On failure the last
 * FFmpeg result becomes the error text, and every object is freed before returning.
 */
#include "videofixture.h"

#include "framix/core/videoimport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
}

namespace framixtest {

namespace {

// Sends one frame (or the end) and writes every packet the encoder has ready.
int encode(AVCodecContext* enc, AVFormatContext* fmt, AVStream* st, AVFrame* frame, AVPacket* pkt) {
    // A failed send returns its negative code unchanged.
    int rc = avcodec_send_frame(enc, frame);
    if (rc < 0)
        return rc;
    while ((rc = avcodec_receive_packet(enc, pkt)) >= 0) {
        // Packets carry the encoder's time base, while the stream's time base may change when the
        // header is written, so timestamps are converted.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        if ((rc = av_interleaved_write_frame(fmt, pkt)) < 0)
            return rc;
    }
    // EAGAIN (more input needed) and EOF (fully flushed) end the drain normally. Any other
    // negative result is an error.
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? 0 : rc;
}

} // namespace

bool writeTestVideo(const QString& path, int count, QSize size,
                    const std::function<QColor(int)>& colour, QString* error, VideoCodec kind) {
    const QByteArray name = path.toLocal8Bit();
    AVFormatContext* fmt = nullptr;
    // "avi" fixes the container whatever the path's extension.
    int rc = avformat_alloc_output_context2(&fmt, nullptr, "avi", name.constData());
    const AVCodec* codec = avcodec_find_encoder(kind == VideoCodec::Mjpeg ? AV_CODEC_ID_MJPEG
                                                : kind == VideoCodec::Raw ? AV_CODEC_ID_RAWVIDEO
                                                                          : AV_CODEC_ID_MPEG4);
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    AVStream* st = fmt ? avformat_new_stream(fmt, nullptr) : nullptr;
    // Nothing further runs unless every allocation succeeded. rc keeps the last FFmpeg result for
    // the error text.
    bool ok = rc >= 0 && enc && frame && pkt && st;
    if (ok) {
        enc->width = size.width();
        enc->height = size.height();
        enc->pix_fmt = kind == VideoCodec::Mjpeg ? AV_PIX_FMT_YUVJ420P
                       : kind == VideoCodec::Raw ? AV_PIX_FMT_BGR24
                                                 : AV_PIX_FMT_YUV420P;
        enc->time_base = AVRational{1, 25};
        enc->framerate = AVRational{25, 1};
        enc->gop_size = 12;
        enc->bit_rate = 4000000;
        // Containers that ask for global headers need the encoder to put them in its extradata.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = (rc = avcodec_open2(enc, codec, nullptr)) >= 0 &&
             (rc = avcodec_parameters_from_context(st->codecpar, enc)) >= 0;
    }
    if (ok) {
        // The stream's time base is set from the encoder's before the header is written.
        st->time_base = enc->time_base;
        ok = (rc = avio_open(&fmt->pb, name.constData(), AVIO_FLAG_WRITE)) >= 0 &&
             (rc = avformat_write_header(fmt, nullptr)) >= 0;
    }
    if (ok) {
        frame->format = enc->pix_fmt;
        frame->width = enc->width;
        frame->height = enc->height;
        // Alignment 0 lets FFmpeg choose, so linesize may exceed the row's bytes; the writes below
        // therefore go row by row.
        ok = (rc = av_frame_get_buffer(frame, 0)) >= 0;
    }
    for (int i = 0; ok && i < count; ++i) {
        // If the encoder still holds the previous buffer, this gives the frame a fresh one.
        ok = (rc = av_frame_make_writable(frame)) >= 0;
        if (!ok)
            break;
        const QColor c = colour(i);
        if (kind == VideoCodec::Raw) {
            for (int row = 0; row < frame->height; ++row)
                for (int x = 0; x < frame->width; ++x) {
                    // BGR24 is three bytes per pixel, stored blue, green, red.
                    uint8_t* p = frame->data[0] + row * frame->linesize[0] + x * 3;
                    p[0] = uint8_t(c.blue());
                    p[1] = uint8_t(c.green());
                    p[2] = uint8_t(c.red());
                }
            frame->pts = i;
            ok = (rc = encode(enc, fmt, st, frame, pkt)) >= 0;
            continue;
        }
        // Solid colour in YUV (BT.601 limited range).
        const double r = c.red(), g = c.green(), b = c.blue();
        // For frame 1, colour (0,60,0) gives y = int(16+30.24+0.5) = 46, u = int(128-17.46+0.5) =
        // 111 and v = int(128-22.08+0.5) = 106.
        const int y = int(16 + 0.257 * r + 0.504 * g + 0.098 * b + 0.5);
        const int u = int(128 - 0.148 * r - 0.291 * g + 0.439 * b + 0.5);
        const int v = int(128 + 0.439 * r - 0.368 * g - 0.071 * b + 0.5);
        for (int row = 0; row < frame->height; ++row)
            memset(frame->data[0] + row * frame->linesize[0], y, frame->width);
        // In 4:2:0 the chroma planes are half the width and half the height, so each of height/2
        // rows gets width/2 bytes.
        for (int row = 0; row < frame->height / 2; ++row) {
            memset(frame->data[1] + row * frame->linesize[1], u, frame->width / 2);
            memset(frame->data[2] + row * frame->linesize[2], v, frame->width / 2);
        }
        // pts counts frames in the 1/25 time base.
        frame->pts = i;
        ok = (rc = encode(enc, fmt, st, frame, pkt)) >= 0;
    }
    if (ok)
        ok = (rc = encode(enc, fmt, st, nullptr, pkt)) >= 0 && (rc = av_write_trailer(fmt)) >= 0;
    if (!ok && error)
        *error = framix::ffmpegErrorText(rc);
    // The output is closed only if avio_open got as far as opening it.
    if (fmt && fmt->pb)
        avio_closep(&fmt->pb);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avformat_free_context(fmt);
    return ok;
}

} // namespace framixtest
