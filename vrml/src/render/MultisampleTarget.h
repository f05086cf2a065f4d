// MultisampleTarget: antialiasing for any framebuffer. A frame is drawn into a multisampled
// off-screen buffer of the same size, then resolved into the framebuffer that was bound, so it
// works the same for windows and headless contexts.
#pragma once

#include <epoxy/gl.h>

namespace vrml::render {

class MultisampleTarget {
public:
    MultisampleTarget() = default;
    ~MultisampleTarget();   // the context it was made in must be current
    MultisampleTarget(const MultisampleTarget&) = delete;
    MultisampleTarget& operator=(const MultisampleTarget&) = delete;

    // Binds the multisampled buffer (made or resized as needed) for drawing; false when this
    // context has none to give, and then the bound framebuffer stays.
    bool begin(int width, int height);
    // Resolves the drawing into the framebuffer that was bound at begin and binds that again.
    void end();

private:
    void release();
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    GLint target_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace vrml::render
