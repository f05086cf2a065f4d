// Viewer: what shows a scene. It owns the user's camera (relative to the bound viewpoint) and the
// navigation that moves it; the scene tells its viewers about viewpoints, reloads, recording, time
// and redraws through virtual notifications, which a window or renderer overrides, and the viewer
// reaches its window through the window hooks.
#pragma once

#include "Camera.h"

#include <memory>
#include <vector>

class VrmlNode;
class VrmlNodeViewpoint;
class VrmlScene;

class Viewer {
public:
    enum class NavigationMode { None = 0, Walk = 1, Examine = 2, Fly = 3 };

    // Registers with scene (when not null) as one of its viewers.
    explicit Viewer(VrmlScene* scene = nullptr);
    virtual ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    VrmlScene* scene() const { return scene_; }
    // Moves this viewer to another scene (or none).
    virtual void setScene(VrmlScene* scene);

    // The viewer that takes pointer motion (one for the whole process), or nullptr.
    static Viewer* getCurrent();
    void setCurrent();
    // This viewer is the primary one of its scene.
    bool isPrimary() const;

    // --- Notifications from the scene ---
    // The list of viewpoints changed; boundGone: the viewpoint that was bound is no longer there.
    virtual void onViewpointsChanged(bool boundGone) { (void)boundGone; }
    // A reload of the world finished successfully; the scene's nodes are new.
    virtual void onWorldReloadComplete();
    // The world's recording started / stopped.
    virtual void onRecordingStarted() {}
    virtual void onRecordingStopped() {}
    // While recording: the world reached a new time and a frame of it is to be recorded.
    virtual void onRecordFrame() {}
    // The world's time moved to t.
    virtual void onTimeChanged(double t) { (void)t; }
    // Something drawn changed; the view should be drawn again.
    virtual void requestRedraw() {}

    // --- Window hooks: what a window overrides to host the viewer ---
    // The drawing area's size in pixels.
    virtual void windowSize(int& width, int& height) const { width = width_, height = height_; }
    // The pointer's shape: 0 the default, 1 over something that reacts to it, 2 while dragging it.
    virtual void setCursor(int index) { cursor_ = index; }
    int cursor() const { return cursor_; }
    // Drawn over the finished scene, before the buffers swap.
    virtual void drawOverlay() {}
    virtual void swapBuffers() {}

    // --- The camera ---
    // The user's camera relative to the bound viewpoint (a fresh camera sees what it shows).
    vrml::Camera getCamera() const;
    // Writes the relative camera and marks it changed.
    void setCamera(const vrml::Camera& camera);
    // The camera in world coordinates, and set from them.
    vrml::Camera getCameraAbsolute() const;
    void setCameraAbsolute(const vrml::Camera& camera);
    // Says that the relative camera was changed from outside; the marker stays until taken.
    void setCameraChanged();
    bool cameraChanged() const { return cameraChanged_; }
    bool takeCameraChanged();
    // Bound: the camera moves along with the viewpoint. Unbound: it stays where it is in the world.
    void bindCamera(bool on);
    bool cameraBound() const { return cameraBound_; }
    // An undo stack of camera states (bounded: the oldest states go first).
    void pushCameraState();
    void popCameraState();
    std::size_t cameraStates() const { return undo_.size(); }
    // The bound viewpoint's coordinate system in world coordinates (the default one, at 0 0 10
    // looking down -Z, without a viewpoint).
    Matrix4x4 viewpointPlacement() const;
    // The field of view across the smaller side of the picture, zoom applied, in radians.
    double fieldOfView() const;

    // --- Viewpoints ---
    // Binds the scene's viewpoint with this index (in file order) / this viewpoint and goes there.
    void gotoViewpoint(int index);
    void gotoViewpoint(VrmlNodeViewpoint* viewpoint);
    void gotoPrevViewpoint();
    void gotoNextViewpoint();
    // Unbinds the bound viewpoint, keeping the camera where it is in the world.
    void leaveViewpoint();
    // Back to the bound viewpoint's own view: the camera is fresh (zoom 1).
    virtual void resetUserNavigation();

    // --- Navigation ---
    NavigationMode navigationMode() const { return mode_; }
    void setNavigationMode(NavigationMode mode) { mode_ = mode; }
    // The distance a key press moves: the bound NavigationInfo's speed, 1 without one.
    virtual double getRecommendedMovementStep() const;
    // The step pointer drags move by per picture height (0: the recommended step).
    double navigationStep() const { return navigationStep_ > 0 ? navigationStep_ : getRecommendedMovementStep(); }
    void setNavigationStep(double step) { navigationStep_ = step; }
    // Turns left (positive) or right about the viewpoint's up axis.
    void rotateH(double angle);
    // Looks up (positive) or down, about the camera's right axis.
    void rotateV(double angle);
    // Rolls about the viewing direction.
    void rotateS(double angle);
    // Moves forward (positive) or back along the viewing direction.
    void step(double distance);
    // Moves right (positive) or left / up (positive) or down.
    void slideH(double distance);
    void slideV(double distance);
    // Straightens up: up is the viewpoint's +Y, the direction level.
    void straightenUp();
    // The bound viewpoint changed by the world's own doing (a route, a script): jump there (or keep
    // the camera in place for a viewpoint with jump FALSE). Renderers call this before each frame.
    void followBoundViewpoint();

protected:
    // The drawing area's size as the viewer knows it (windows override windowSize instead).
    void setWindowSize(int width, int height) { width_ = width, height_ = height; }
    void moved();   // the camera changed by navigation: redraw

private:
    friend class VrmlScene;
    // Called by a scene that goes away while this viewer still refers to it.
    void detachFromScene() { scene_ = nullptr; }
    VrmlNode* boundViewpoint() const;
    static Matrix4x4 placementOf(VrmlNode* viewpoint);

    VrmlScene* scene_ = nullptr;
    vrml::Camera camera_;            // relative to the viewpoint when bound, else absolute
    bool cameraBound_ = true;
    bool cameraChanged_ = false;
    std::vector<vrml::Camera> undo_;   // absolute cameras
    std::weak_ptr<VrmlNode> followed_; // the viewpoint the camera was last placed at
    NavigationMode mode_ = NavigationMode::Fly;
    double navigationStep_ = 0;
    int width_ = 0, height_ = 0;
    int cursor_ = 0;
};
