// World: one loaded world as tarnview keeps it — its scene and the flags the module holds beside it.
#pragma once

#include <memory>
#include <string>

class VrmlScene;

namespace tarnview {

// A World is created closed from a file name; its file is read when its scene is first opened.
// The world registry owns Worlds; everything else refers to them.
class World {
public:
    explicit World(const std::string& fileName);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    VrmlScene& scene() noexcept { return *scene_; }
    const VrmlScene& scene() const noexcept { return *scene_; }

    // Advances the scene to its current time and runs its pending events; true when something
    // drawn changed, so that the figures showing the world repaint.
    bool update();

    // A figure asks for a redraw when it changes a display switch that affects the whole world;
    // the next background pass clears the request once the world is updated.
    bool redrawRequested() const noexcept { return redrawRequested_; }
    void requestRedraw() noexcept { redrawRequested_ = true; }
    void clearRedrawRequest() noexcept { redrawRequested_ = false; }

    bool view() const noexcept { return view_; }
    void setView(bool on) noexcept { view_ = on; }

    // The HTTP and VR protocol servers serve a world only while this is set.
    bool remoteView() const noexcept { return remoteView_; }
    void setRemoteView(bool on) noexcept { remoteView_ = on; }

    // Stored as the inverse of the world property ClientUpdates.
    bool clientUpdatesOff() const noexcept { return clientUpdatesOff_; }
    void setClientUpdatesOff(bool off) noexcept { clientUpdatesOff_ = off; }

private:
    std::unique_ptr<VrmlScene> scene_;
    bool redrawRequested_ = false;
    bool view_ = false;
    bool remoteView_ = false;
    bool clientUpdatesOff_ = false;
};

}  // namespace tarnview
