/*
 * Makes an OpenGL 3.3 core context with no window, through EGL's surfaceless platform, and draws
 * into an off-screen framebuffer of the requested size whose pixels can be read back top row
 * first. create checks the size and the platform extension, then runs in order: open and
 * initialise the display, bind desktop OpenGL, create a context, make it current, then build a
 * framebuffer with an RGBA8 colour buffer and a 24-bit depth buffer. makeCurrent binds that
 * framebuffer again each time it is called. The destructor deletes the GL objects while the
 * context is current, and only then destroys the context.
 */
#include "vrml/HeadlessContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace vrml {

// EGL_NO_DISPLAY here means the display was never opened or did not initialise; the destructor
// then does nothing.
struct HeadlessContext::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

// error may be null, in which case the reason is dropped.
void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

}  // namespace

HeadlessContext::HeadlessContext(int width, int height)
    : egl_(std::make_unique<Egl>()), width_(width), height_(height) {}

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height, std::string* error)
{
    if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize) {
        fail(error, "picture size out of range: " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        fail(error, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return nullptr;
    }
    // After this, every early return destroys self, and its destructor undoes only what was made
    // so far.
    std::unique_ptr<HeadlessContext> self(new HeadlessContext(width, height));
    Egl& egl = *self->egl_;
    egl.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, &major, &minor)) {
        // Reset so that the destructor skips a display that failed to initialise.
        egl.display = EGL_NO_DISPLAY;
        fail(error, "cannot open the surfaceless EGL display");
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        fail(error, "EGL offers no desktop OpenGL");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No config is chosen because there is no surface; all drawing goes to the framebuffer built
    // below.
    egl.context = eglCreateContext(egl.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (egl.context == EGL_NO_CONTEXT) {
        fail(error, "cannot create an OpenGL 3.3 core context through EGL");
        return nullptr;
    }
    // framebuffer_ is still zero here, so makeCurrent binds no framebuffer yet.
    if (!self->makeCurrent()) {
        fail(error, "cannot make the EGL context current");
        return nullptr;
    }
    glGenFramebuffers(1, &self->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, self->framebuffer_);
    glGenRenderbuffers(1, &self->colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, self->colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, self->colorBuffer_);
    glGenRenderbuffers(1, &self->depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, self->depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, self->depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        fail(error, "the off-screen framebuffer is incomplete");
        return nullptr;
    }
    return self;
}

HeadlessContext::~HeadlessContext()
{
    if (egl_->display == EGL_NO_DISPLAY) return;
    if (egl_->context != EGL_NO_CONTEXT) {
        // The buffers can only be deleted while their context is current; if that fails, they are
        // left to go with the context.
        if (makeCurrent()) {
            if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
            if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
            if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        }
        // The context is released before it is destroyed, so that this thread does not keep it
        // current.
        eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(egl_->display, egl_->context);
    }
    // The display is not terminated: there is one per process, shared by every HeadlessContext (and
    // anything else in the process using EGL), and terminating it would end their contexts too.
}

bool HeadlessContext::makeCurrent()
{
    // Rebinding framebuffer_ sends later draws off-screen even if other code bound another
    // framebuffer in the meantime.
    if (!eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_->context)) return false;
    if (framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

std::vector<std::uint8_t> HeadlessContext::readPixels() const
{
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
    glFinish();
    // Rows are packed with no padding, which matches the width × 4 row size used for the flip
    // below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // GL returns the bottom row first; with height 3, output rows 0, 1 and 2 come from read rows
    // 2, 1 and 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(bottomUp.data() + row * static_cast<std::size_t>(height_ - 1 - y), row,
                    topDown.data() + row * static_cast<std::size_t>(y));
    return topDown;
}

}  // namespace vrml
