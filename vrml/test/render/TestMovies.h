// TestMovies: small movie files for MovieTexture tests, written with FFmpeg's libraries as raw RGB
// frames in a NUT container (no encoder needed, and colours survive exactly).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test_movies {

// Writes frames of width×height pixels, each one colour, at framesPerSecond; false on failure.
inline bool writeSolidMovie(const std::string& fileName, int width, int height, int framesPerSecond,
                            const std::vector<std::array<std::uint8_t, 3>>& colors)
{
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "nut", fileName.c_str()) < 0 || !out) return false;
    bool ok = false;
    AVStream* stream = avformat_new_stream(out, nullptr);
    AVPacket* packet = av_packet_alloc();
    if (stream && packet) {
        stream->time_base = {1, framesPerSecond};
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
        // The tag says how the raw pixels are laid out (here RGB, 24 bits).
        stream->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_RGB24);
        stream->codecpar->format = AV_PIX_FMT_RGB24;
        stream->codecpar->width = width;
        stream->codecpar->height = height;
        ok = avio_open(&out->pb, fileName.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
        for (std::size_t i = 0; ok && i < colors.size(); ++i) {
            std::vector<std::uint8_t> pixels;
            for (int p = 0; p < width * height; ++p) pixels.insert(pixels.end(), colors[i].begin(), colors[i].end());
            ok = av_new_packet(packet, static_cast<int>(pixels.size())) >= 0;
            if (!ok) break;
            std::copy(pixels.begin(), pixels.end(), packet->data);
            packet->stream_index = stream->index;
            packet->pts = packet->dts = av_rescale_q(static_cast<std::int64_t>(i), {1, framesPerSecond}, stream->time_base);
            packet->duration = av_rescale_q(1, {1, framesPerSecond}, stream->time_base);
            packet->flags |= AV_PKT_FLAG_KEY;
            ok = av_interleaved_write_frame(out, packet) >= 0;
            av_packet_unref(packet);
        }
        if (ok) ok = av_write_trailer(out) >= 0;
    }
    av_packet_free(&packet);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

}  // namespace test_movies
