// ViewerOpenGL: a Viewer that draws its scene into the current OpenGL (3.3 core) context — a
// window's or a HeadlessContext's — and turns pointer events into navigation and into the
// pointing-device sensors' events. GL objects are made on the first draw and released when the
// viewer goes, so the context it draws into must be current then and outlive it.
#pragma once

#include "Viewer.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace vrml::render {
class BackgroundPainter;
class EnvironmentalSensors;
class GeometryCache;
class InstancedPrimitives;
class MultisampleTarget;
class PointerSensors;
class ScenePicker;
class ShaderProgram;
class TextureCache;
}  // namespace vrml::render

class ViewerOpenGL : public Viewer {
public:
    // The rendering switches.
    enum class Switch { Antialiasing = 0, Headlight = 1, Lighting = 2, Textures = 3, Transparency = 4, Wireframe = 5 };

    // A pointer event: type 1 motion, 2 press, 3 drag, 4 release; button 1 the left one; x, y in
    // pixels from the drawing area's top left.
    struct InputEvent {
        int type = 1;
        int button = 1;
        int x = 0, y = 0;
    };
    enum EventType { Motion = 1, Press = 2, Drag = 3, Release = 4 };

    explicit ViewerOpenGL(VrmlScene* scene = nullptr);
    ~ViewerOpenGL() override;

    // Draws the scene (or only the clear colour without one) into the bound framebuffer at
    // width×height; false, with error() saying why, when the shaders cannot be made here.
    bool draw(int width, int height);
    // The drawing area changed size.
    void resize(int width, int height);
    // Draws at the window's size, then the overlay, then swaps the buffers.
    bool redraw();
    const std::string& error() const { return error_; }

    // Something drawn changed since the last draw.
    bool redrawNeeded() const { return redrawNeeded_; }
    void requestRedraw() override { redrawNeeded_ = true; }
    // Draws only when something changed since the last frame (an idle world is not drawn again).
    bool redrawIfNeeded();

    bool switchOn(Switch s) const;
    void setSwitch(Switch s, bool on);
    // The headlight switch starts from the scene's NavigationInfo.
    void setScene(VrmlScene* scene) override;

    // Pointer events: navigation, or the pointing-device sensors under the pointer.
    void input(const InputEvent& event);
    // Key commands of the library: 48 straightens the camera up. True when the key was used.
    bool handleKey(int key);
    // Non-zero while a pointer press belongs to the scene: 1 a sensor drag, 2 a navigation drag, 3
    // a press on an Anchor.
    int pointerGrab() const { return grab_; }

    // The world point under pixel (x, y) (the point on the scene's geometry, or the point at the
    // scene's centre distance along the ray when nothing is there).
    vrml::Vec3d projectBeam(int x, int y);

    // The box around everything drawn, in world coordinates; nothing for an empty scene.
    std::optional<std::pair<vrml::Vec3d, vrml::Vec3d>> sceneBounds();

    // The world's ray through pixel (x, y) from the camera.
    std::pair<vrml::Vec3d, vrml::Vec3d> rayThrough(int x, int y) const;

    // The largest side of a texture: larger images are scaled down to it (and to what the OpenGL
    // implementation allows). 0 or less restores the default.
    static constexpr int kDefaultMaxTextureSize = 4096;
    void setMaxTextureSize(int pixels);
    int maxTextureSize() const { return maxTextureSize_; }

    // How many geometry nodes were compiled into vertex buffers so far (rebuilds included).
    std::size_t geometryBuilds() const;
    // Shapes drawn and shapes culled (outside the view) in the last frame.
    std::size_t drawnShapes() const { return drawnShapes_; }
    std::size_t culledShapes() const { return culledShapes_; }

private:
    void drag(const InputEvent& event);
    // Goes where an Anchor leads: a viewpoint of this world, or elsewhere through the System.
    void followAnchor(VrmlNode& anchor);
    // Keeps the walking camera at avatar height above what lies below, when something does.
    void applyGravity();
    // How far the camera may move along a world direction before it meets the scene (avatar
    // width kept), for walk and fly.
    double clearance(const vrml::Vec3d& direction, double wanted);
    int width() const;
    int height() const;

    std::unique_ptr<vrml::render::ShaderProgram> program_;
    std::unique_ptr<vrml::render::ShaderProgram> instancedProgram_;
    std::unique_ptr<vrml::render::GeometryCache> cache_;
    std::unique_ptr<vrml::render::InstancedPrimitives> instances_;
    std::unique_ptr<vrml::render::BackgroundPainter> background_;
    std::unique_ptr<vrml::render::EnvironmentalSensors> environment_;
    std::unique_ptr<vrml::render::MultisampleTarget> multisample_;
    std::unique_ptr<vrml::render::TextureCache> textures_;
    int maxTextureSize_ = kDefaultMaxTextureSize;
    std::unique_ptr<vrml::render::ScenePicker> picker_;
    std::unique_ptr<vrml::render::PointerSensors> sensors_;
    std::string error_;
    bool redrawNeeded_ = true;
    std::array<bool, 6> switches_{false, true, true, true, true, false};
    int grab_ = 0;
    InputEvent last_{};
    int pressX_ = 0, pressY_ = 0;
    std::weak_ptr<VrmlNode> pressedAnchor_;
    vrml::Camera dragStart_;
    vrml::Vec3d examineCentre_{0, 0, 0};
    std::size_t drawnShapes_ = 0, culledShapes_ = 0;
};
