// VideoDecoder: the frames of a movie file through FFmpeg's libraries, as texture images picked by
// their time in the movie. Frames are decoded forward as time advances; going back starts over
// from the beginning.
#pragma once

#include "ImageDecoder.h"

#include <memory>
#include <optional>
#include <string>

namespace vrml::render {

class VideoDecoder {
public:
    // Opens the first video stream of a file; ok() tells whether it worked and error() why not.
    explicit VideoDecoder(const std::string& fileName);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool ok() const { return state_ != nullptr; }
    const std::string& error() const { return error_; }
    // Length of the movie in seconds (0 when the file does not say).
    double duration() const { return duration_; }

    // The frame shown at `seconds` into the movie (the last one that starts at or before it), as
    // RGB bottom row first; nothing when no frame could be decoded.
    const TextureImage* frameAt(double seconds);
    // Counts frames changed by frameAt, so callers upload only new ones.
    unsigned long frameNumber() const { return frameNumber_; }

private:
    struct State;
    bool decodeNext();   // the next frame into next_; false at the end or on an error
    bool rewind();
    double scanDuration();

    std::unique_ptr<State> state_;
    std::string error_;
    double duration_ = 0;
    TextureImage current_;
    double currentTime_ = -1;   // -1: no frame yet
    TextureImage next_;
    double nextTime_ = -1;
    bool ended_ = false;
    unsigned long frameNumber_ = 0;
};

}  // namespace vrml::render
