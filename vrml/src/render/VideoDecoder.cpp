/*
 * Opens a movie with libavformat, decodes its best video stream with libavcodec and turns each
 * frame into RGB with libswscale, keeping two decoded frames at a time: current_, the one shown,
 * and next_, the one after it. The constructor builds a State with every library object and moves
 * it into state_ only once all steps have worked, so ok() means a complete setup. When the stream
 * gives no length, scanDuration reads every packet and then rewinds. frameAt calls decodeNext
 * until the next frame would start after the wanted time; asking for an earlier time calls rewind,
 * which seeks to the start and sets both times back to -1.
 */
#include "VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace vrml::render {

// Owns the library objects, and its destructor frees each one that exists, so a State dropped at a
// failing constructor step releases whatever had been made; stream is the video stream's index in
// format and timeBase the seconds per tick of its timestamps.
struct VideoDecoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    double timeBase = 0;
    ~State()
    {
        if (scale) sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder(const std::string& fileName)
{
    auto state = std::make_unique<State>();
    // Records only the reason; each early return leaves state_ null, so ok() is false.
    auto fail = [this](const std::string& why) { error_ = why; };
    if (avformat_open_input(&state->format, fileName.c_str(), nullptr, nullptr) < 0) {
        fail("cannot open " + fileName);
        return;
    }
    if (avformat_find_stream_info(state->format, nullptr) < 0) { fail("no stream information in " + fileName); return; }
    const AVCodec* decoder = nullptr;
    state->stream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (state->stream < 0 || !decoder) { fail("no video stream that can be decoded in " + fileName); return; }
    AVStream* stream = state->format->streams[state->stream];
    const int width = stream->codecpar->width, height = stream->codecpar->height;
    // Empty or oversized pictures are refused before a decoder starts; the product is taken in
    // size_t so that two sides under kMaxImageSide cannot overflow int.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxImagePixels) {
        fail("video of " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceeds the limit");
        return;
    }
    state->codec = avcodec_alloc_context3(decoder);
    if (!state->codec || avcodec_parameters_to_context(state->codec, stream->codecpar) < 0 ||
        avcodec_open2(state->codec, decoder, nullptr) < 0) {
        fail("cannot start the video decoder for " + fileName);
        return;
    }
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    if (!state->frame || !state->packet) { fail("out of memory"); return; }
    state->timeBase = av_q2d(stream->time_base);
    // state_ has to be set before scanDuration, which works through it and clears it again if
    // rewinding fails.
    state_ = std::move(state);
    if (stream->duration > 0) duration_ = static_cast<double>(stream->duration) * state_->timeBase;
    else duration_ = scanDuration();
}

// Containers that do not give the stream's length often give the start of its last frame as the
// file's length; the packets (read, not decoded) tell where the last frame ends.
double VideoDecoder::scanDuration()
{
    State& s = *state_;
    const AVStream* stream = s.format->streams[s.stream];
    // first is the stream's start in ticks (0 when unknown); end is kept relative to it.
    const std::int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Packets without a duration last as long as the shortest gap between two frames.
    std::int64_t end = 0, last = AV_NOPTS_VALUE, step = 0;
    bool lastHasDuration = false;
    // At most ten million packets are read, so a broken or endless file still ends the scan.
    for (long count = 0; count < 10'000'000 && av_read_frame(s.format, s.packet) >= 0; ++count) {
        const std::int64_t pts = s.packet->pts;
        if (s.packet->stream_index == s.stream && pts != AV_NOPTS_VALUE) {
            // step keeps the smallest positive gap between a pts and the highest one before it:
            // pts 0, 40, 80 give step 40.
            if (last != AV_NOPTS_VALUE && pts > last) step = step > 0 ? std::min(step, pts - last) : pts - last;
            // last follows the highest pts so far, so packets in decoding order rather than
            // display order do not move it back.
            if (last == AV_NOPTS_VALUE || pts >= last) last = pts, lastHasDuration = s.packet->duration > 0;
            end = std::max(end, pts + std::max<std::int64_t>(s.packet->duration, 0) - first);
        }
        av_packet_unref(s.packet);
    }
    // A last frame without a duration is given one step: pts 0, 40, 80 with no durations give end
    // 80 + 40 = 120 ticks.
    if (last != AV_NOPTS_VALUE && !lastHasDuration) end = std::max(end, last + step - first);
    const double scanned = static_cast<double>(end) * s.timeBase;
    // The container's length is in AV_TIME_BASE units; the longer of the two estimates wins.
    const double reported = s.format->duration > 0 ? static_cast<double>(s.format->duration) / AV_TIME_BASE : 0;
    // The scan leaves the read position at the end of the file; without getting back to the start
    // the decoder is unusable.
    if (!rewind()) state_.reset(), error_ = "cannot go back to the start of the movie";
    return std::max(scanned, reported);
}

VideoDecoder::~VideoDecoder() = default;

// Alternates between taking frames and feeding packets: EAGAIN means the decoder wants another
// packet of the video stream.
bool VideoDecoder::decodeNext()
{
    State& s = *state_;
    for (;;) {
        const int got = avcodec_receive_frame(s.codec, s.frame);
        if (got == 0) break;
        if (got != AVERROR(EAGAIN)) return false;   // the end, or broken data
        int read;
        while ((read = av_read_frame(s.format, s.packet)) >= 0 && s.packet->stream_index != s.stream)
            av_packet_unref(s.packet);
        // Once reading fails, a null packet starts draining, so frames still held come out; after
        // the last one, receiving returns AVERROR_EOF and the loop ends with false.
        const int sent = avcodec_send_packet(s.codec, read >= 0 ? s.packet : nullptr);   // nullptr: drain
        av_packet_unref(s.packet);
        // AVERROR_EOF here means draining had already begun; the loop just goes on receiving.
        if (sent < 0 && sent != AVERROR_EOF) return false;
    }
    const int width = s.frame->width, height = s.frame->height;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    // Converts to RGB24 at the same size; the cached context is reused while the frame's size and
    // format stay the same.
    s.scale = sws_getCachedContext(s.scale, width, height, static_cast<AVPixelFormat>(s.frame->format), width, height,
                                   AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scale) return false;
    next_.width = width;
    next_.height = height;
    next_.components = 3;
    next_.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Rows bottom first: start at the last row and step backwards.
    const int stride = width * 3;
    // With a negative stride the first source row lands in the last row of pixels: for width 4 and
    // height 2 the stride is 12 and writing starts at offset 12.
    std::uint8_t* target[4] = {next_.pixels.data() + static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(stride)};
    int strides[4] = {-stride};
    sws_scale(s.scale, s.frame->data, s.frame->linesize, 0, height, target, strides);
    const std::int64_t pts = s.frame->best_effort_timestamp;
    // A frame without a timestamp takes the current frame's time, or 0 before any frame, so it is
    // shown next in order.
    nextTime_ = pts == AV_NOPTS_VALUE ? (currentTime_ < 0 ? 0 : currentTime_) : static_cast<double>(pts) * s.timeBase;
    av_frame_unref(s.frame);
    return true;
}

bool VideoDecoder::rewind()
{
    // Seeks the video stream back to a keyframe at or before 0, falling back to a seek over any
    // stream.
    State& s = *state_;
    if (av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(s.format, -1, INT64_MIN, 0, 0, 0) < 0)
        return false;
    // Drops frames the decoder buffered from before the seek.
    avcodec_flush_buffers(s.codec);
    currentTime_ = nextTime_ = -1;
    ended_ = false;
    return true;
}

const TextureImage* VideoDecoder::frameAt(double seconds)
{
    if (!state_) return nullptr;
    // The stream's start time in seconds; `seconds` counts from it.
    const double start = state_->format->streams[state_->stream]->start_time != AV_NOPTS_VALUE
                             ? static_cast<double>(state_->format->streams[state_->stream]->start_time) * state_->timeBase
                             : 0.0;
    const double wanted = start + std::max(seconds, 0.0);
    // Decoding only goes forward, so an earlier time starts over from the beginning.
    if (currentTime_ >= 0 && wanted < currentTime_ && !rewind()) return nullptr;
    bool changed = false;
    // Decode forward while the next frame starts at or before the wanted time.
    for (int guard = 0; guard < 100000; ++guard) {
        // next_ is decoded only when empty; ended_ stops further attempts after the end or an
        // error.
        if (nextTime_ < 0 && !ended_ && !decodeNext()) ended_ = true;
        if (nextTime_ < 0) break;
        // The first frame is taken even when it starts after the wanted time; later ones only at
        // or before it. Frames at 0, 0.04 and 0.08 with wanted 0.05 leave 0.04 current and 0.08
        // waiting in next_.
        if (currentTime_ >= 0 && nextTime_ > wanted) break;
        std::swap(current_, next_);
        currentTime_ = nextTime_;
        nextTime_ = -1;
        changed = true;
    }
    // Counts once per call that changed the frame, however many frames were passed over.
    if (changed) ++frameNumber_;
    return currentTime_ >= 0 ? &current_ : nullptr;
}

}  // namespace vrml::render
