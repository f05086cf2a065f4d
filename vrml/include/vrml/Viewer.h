// Viewer: what shows a scene; the scene tells its viewers about viewpoints, reloads, recording,
// time and redraws through these virtual notifications, which a window or renderer overrides.
#pragma once

class VrmlScene;

class Viewer {
public:
    // Registers with scene (when not null) as one of its viewers.
    explicit Viewer(VrmlScene* scene = nullptr);
    virtual ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    VrmlScene* scene() const { return scene_; }
    // Moves this viewer to another scene (or none).
    virtual void setScene(VrmlScene* scene);

    // The list of viewpoints changed; boundGone: the viewpoint that was bound is no longer there.
    virtual void onViewpointsChanged(bool boundGone) { (void)boundGone; }
    // A reload of the world finished successfully; the scene's nodes are new.
    virtual void onWorldReloadComplete() {}
    // The world's recording started / stopped.
    virtual void onRecordingStarted() {}
    virtual void onRecordingStopped() {}
    // While recording: the world reached a new time and a frame of it is to be recorded.
    virtual void onRecordFrame() {}
    // The world's time moved to t.
    virtual void onTimeChanged(double t) { (void)t; }
    // Something drawn changed; the view should be drawn again.
    virtual void requestRedraw() {}

private:
    friend class VrmlScene;
    // Called by a scene that goes away while this viewer still refers to it.
    void detachFromScene() { scene_ = nullptr; }

    VrmlScene* scene_ = nullptr;
};
