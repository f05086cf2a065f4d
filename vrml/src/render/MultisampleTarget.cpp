/*
 * Keeps one multisampled colour and depth renderbuffer pair behind a framebuffer object. begin
 * sends drawing into it, and end resolves it back. Each end must follow a successful begin,
 * because it uses the binding and size recorded there.
 */
#include "MultisampleTarget.h"

#include <algorithm>

namespace vrml::render {

MultisampleTarget::~MultisampleTarget() { release(); }

void MultisampleTarget::release()
{
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    // With the names and size zeroed, the next begin builds everything again.
    framebuffer_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

bool MultisampleTarget::begin(int width, int height)
{
    // Recorded on every call, so end returns to whatever was bound at this begin.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_);
    if (!framebuffer_ || width != width_ || height != height_) {
        release();
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // At most 4 samples are used; fewer than 2 would not antialias, so begin fails with
        // nothing allocated.
        const GLsizei samples = std::min(4, most);
        if (samples < 2) return false;
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The old binding is restored before the result is checked, so a failed build leaves
        // drawing where it was.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target_));
        if (!complete) {
            release();
            return false;
        }
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glEnable(GL_MULTISAMPLE);
    return true;
}

void MultisampleTarget::end()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target_));
    // A blit of the same size resolves the samples; only the colour is copied.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binding GL_FRAMEBUFFER puts the original target back for reading too, undoing the read
    // binding made above.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
}

}  // namespace vrml::render
