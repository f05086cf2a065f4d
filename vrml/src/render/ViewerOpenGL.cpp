/*
 * Keeps ViewerOpenGL's scene, settings switches and window size, and draws a frame. The drawing
 * helpers are made together on the first draw with a positive size, and each frame they are handed
 * to a SceneDrawer; afterwards the environmental sensors test what the camera sees. From those
 * sensors and from playing movies, draw sets redrawNeeded_, which redrawIfNeeded reads to decide
 * whether another frame is due.
 */
#include "vrml/ViewerOpenGL.h"

#include "BackgroundPainter.h"
#include "EnvironmentalSensors.h"
#include "GeometryCache.h"
#include "InstancedPrimitives.h"
#include "MultisampleTarget.h"
#include "PointerSensors.h"
#include "SceneDrawer.h"
#include "ScenePicker.h"
#include "ShaderProgram.h"
#include "TextureCache.h"

#include "vrml/VrmlScene.h"
#include "vrml/fields.h"

// Picking and pointer sensors exist from construction; the drawing helpers wait for draw.
ViewerOpenGL::ViewerOpenGL(VrmlScene* scene)
    : Viewer(nullptr),
      picker_(std::make_unique<vrml::render::ScenePicker>()),
      sensors_(std::make_unique<vrml::render::PointerSensors>())
{
    setScene(scene);
}

ViewerOpenGL::~ViewerOpenGL() = default;

void ViewerOpenGL::setScene(VrmlScene* scene)
{
    Viewer::setScene(scene);
    // The headlight follows the scene; with no scene it is on.
    switches_[static_cast<int>(Switch::Headlight)] = scene ? scene->headlightOn() : true;
    // The world's NavigationInfo names the way to move through it first; FLY otherwise.
    setNavigationMode(NavigationMode::Fly);
    VrmlNode* info = scene ? scene->bindableNavigationInfoTop() : nullptr;
    const auto* types = info ? dynamic_cast<const VrmlMFString*>(info->getField("type")) : nullptr;
    if (types && types->size() > 0) {
        const std::string& first = (*types)[0];
        if (first == "WALK") setNavigationMode(NavigationMode::Walk);
        else if (first == "EXAMINE") setNavigationMode(NavigationMode::Examine);
        else if (first == "NONE") setNavigationMode(NavigationMode::None);
    }
    requestRedraw();
}

void ViewerOpenGL::setMaxTextureSize(int pixels)
{
    // Zero or a negative size restores the default.
    maxTextureSize_ = pixels > 0 ? pixels : kDefaultMaxTextureSize;
    requestRedraw();
}

// 0 before the first draw, when no cache exists yet.
std::size_t ViewerOpenGL::geometryBuilds() const { return cache_ ? cache_->builds() : 0; }

bool ViewerOpenGL::switchOn(Switch s) const { return switches_[static_cast<std::size_t>(s)]; }

void ViewerOpenGL::setSwitch(Switch s, bool on)
{
    // An unchanged switch asks for no redraw.
    if (switches_[static_cast<std::size_t>(s)] == on) return;
    switches_[static_cast<std::size_t>(s)] = on;
    requestRedraw();
}

void ViewerOpenGL::resize(int width, int height)
{
    setWindowSize(width, height);
    requestRedraw();
}

int ViewerOpenGL::width() const
{
    int w = 0, h = 0;
    windowSize(w, h);
    return w;
}

int ViewerOpenGL::height() const
{
    int w = 0, h = 0;
    windowSize(w, h);
    return h;
}

bool ViewerOpenGL::redraw()
{
    // When draw fails there is no overlay and no buffer swap.
    if (!draw(width(), height())) return false;
    drawOverlay();
    swapBuffers();
    return true;
}

bool ViewerOpenGL::redrawIfNeeded()
{
    // redrawNeeded_ is set by draw and by requestRedraw.
    if (!redrawNeeded_) return false;
    return redraw();
}

bool ViewerOpenGL::draw(int width, int height)
{
    // A zero or negative size draws nothing and leaves redrawNeeded_ as it was.
    if (width <= 0 || height <= 0) return false;
    // All helpers are made together, keyed on program_ alone.
    if (!program_) {
        program_ = std::make_unique<vrml::render::ShaderProgram>();
        environment_ = std::make_unique<vrml::render::EnvironmentalSensors>();
        textures_ = std::make_unique<vrml::render::TextureCache>();
        instancedProgram_ = std::make_unique<vrml::render::ShaderProgram>(true);
        instances_ = std::make_unique<vrml::render::InstancedPrimitives>();
        cache_ = std::make_unique<vrml::render::GeometryCache>();
        background_ = std::make_unique<vrml::render::BackgroundPainter>();
    }
    // A shader or background that failed to build puts its message in error_ and no frame is
    // drawn.
    for (const auto* part : {program_.get(), instancedProgram_.get()})
        if (!part->valid()) {
            error_ = part->error();
            return false;
        }
    if (!background_->valid()) {
        error_ = background_->error();
        return false;
    }
    setWindowSize(width, height);   // headless viewers have no window to ask
    if (VrmlScene* s = scene()) {
        followBoundViewpoint();
        vrml::render::FrameSettings settings;
        settings.camera = getCameraAbsolute();
        settings.fieldOfView = fieldOfView();
        settings.headlight = switchOn(Switch::Headlight);
        settings.lighting = switchOn(Switch::Lighting);
        settings.textures = switchOn(Switch::Textures);
        settings.transparency = switchOn(Switch::Transparency);
        settings.wireframe = switchOn(Switch::Wireframe);
        if (!multisample_) multisample_ = std::make_unique<vrml::render::MultisampleTarget>();
        // Antialiasing needs the multisample target to begin; when begin fails the frame is drawn
        // without it, and end is called only after a successful begin.
        const bool smoothed = switchOn(Switch::Antialiasing) && multisample_->begin(width, height);
        // Textures are resolved against the world's URL, held to the size limit and timed for
        // movies.
        textures_->setWorldUrl(s->urlDoc()->url());
        textures_->setMaxSize(maxTextureSize_);
        textures_->setTime(s->getTime());
        vrml::render::SceneDrawer drawer(
            {*program_, *instancedProgram_, *cache_, *instances_, *background_, *environment_, *textures_});
        drawer.draw(*s, settings, width, height);
        if (smoothed) multisample_->end();
        // Done after drawing, so textures used in this frame are counted before any expire.
        textures_->dropExpired();
        drawnShapes_ = drawer.drawnShapes();
        culledShapes_ = drawer.culledShapes();
        // Proximity and visibility follow the camera; what they set off shows in the next frame.
        const bool sensed = !environment_->empty() &&
                            environment_->tell(settings.camera, s->getTime(), [&drawer](const float* c, float r, const Matrix4x4& m) {
                                return drawer.inView(c, r, m);
                            });
        // A playing movie changes the picture as time goes, without any event.
        redrawNeeded_ = sensed || textures_->moviesPlaying();
        return true;
    } else {
        // No scene: the viewport is only cleared to black.
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // With no scene nothing changes by itself, so no further frame is needed.
    redrawNeeded_ = false;
    return true;
}
