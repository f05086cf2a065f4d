// HeadlessContext: an OpenGL 3.3 core context that needs no display — EGL on Mesa's surfaceless
// platform — drawing into an off-screen framebuffer of a fixed size. Made current on creation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrml {

class HeadlessContext {
public:
    // A context with a width×height colour and depth framebuffer bound; nullptr, with *error set
    // when given, when no context can be made (no EGL, no driver, a size out of range).
    static std::unique_ptr<HeadlessContext> create(int width, int height, std::string* error = nullptr);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Makes this context and its framebuffer current on the calling thread.
    bool makeCurrent();
    // The framebuffer as RGBA bytes, rows from the top of the picture down.
    std::vector<std::uint8_t> readPixels() const;

    // The largest width or height accepted.
    static constexpr int kMaxSize = 8192;

private:
    struct Egl;
    HeadlessContext(int width, int height);
    std::unique_ptr<Egl> egl_;
    int width_, height_;
    unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
};

// Writes RGBA pixels (rows from the top) as a PNG file; false, with *error set, when it cannot.
bool writePng(const std::string& fileName, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error = nullptr);

}  // namespace vrml
