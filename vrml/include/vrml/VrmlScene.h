// VrmlScene: one world — its document, namespace, root node, time, events, bindings, viewers and
// recording — read from a URL on first open and written back on demand.
#pragma once

#include "Doc2.h"
#include "VrmlNode.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class VrmlNamespace;
class VrmlNodeGroup;
class VrmlNodeInline;
class VrmlNodeViewpoint;
class VrmlEventEngine;
class VrmlBindingStacks;
class VrmlRecorder;
class Viewer;
namespace vrml::script {
class ScriptHeap;
}

class VrmlScene {
public:
    // url: the world's file name or URL; localCopy: an already fetched copy to read instead (may be null).
    explicit VrmlScene(const std::string& url, const char* localCopy = nullptr);
    ~VrmlScene();
    VrmlScene(const VrmlScene&) = delete;
    VrmlScene& operator=(const VrmlScene&) = delete;

    // Counted opening: the first open reads the file and throws std::runtime_error with a text a
    // user understands when it cannot; close counts down (never below 0).
    void open();
    void close();
    int openCount() const { return openCount_; }
    // Reads the file again (keeping time, recording settings and viewers); false on failure, with
    // the scene as it was.
    bool reload();
    bool isLoaded() const { return loaded_; }
    // Warnings the last successful read gave (unknown node types, missing files, ...).
    int loadWarnings() const { return loadWarnings_; }

    Doc2* urlDoc() { return &doc_; }
    const Doc2* urlDoc() const { return &doc_; }
    VrmlNamespace* scope() { return namespace_.get(); }     // null until first opened
    VrmlNodeGroup* getRoot() { return root_.get(); }        // children field holds top-level nodes
    VrmlNodePtr rootNode() const;
    const std::string& getDesc() const { return description_; }
    void setDesc(const std::string& text) { description_ = text; }

    VrmlNodePtr findNode(const std::string& name) const;
    // Reads the file of an Inline node that is not loaded yet (one added after the world was read,
    // or whose url changed) and attaches what it read to this scene; false when nothing could be
    // loaded (warnings say why).
    bool loadInline(VrmlNodeInline& node);
    // Removes the node from every field that holds it, its name and its routes.
    void removeNode(const VrmlNodePtr& node);

    // Writing.
    bool save(const std::string& fileName);   // atomically: temporary file renamed into place
    void save(std::ostream& out);
    void saveSimpleChain(std::ostream& out);
    // Writes the recorded animation (docs/recording.md) to the expanded record file name,
    // atomically; false when it cannot be written.
    bool saveRecord();
    // The name saveRecord writes to now: getRecordFileName() with "%f" and "%n" expanded.
    std::string expandedRecordFileName();

    // Time and updates.
    double getTime() const;
    void setTime(double t);                    // external time source
    void setRealTimeSynced(bool on);           // "freerun": wall clock from now on
    bool isRealTimeSynced() const;
    // Advances time-dependent nodes to the current time, runs pending events; true when anything
    // that is drawn changed since the last update.
    bool update();
    VrmlEventEngine& events();

    // Scripts: the world's script heap (made with the first script; nullptr for a scene that was
    // never opened), and the Script nodes that joined and start at the next update.
    vrml::script::ScriptHeap* scriptHeap();
    void scriptJoined(const VrmlNodePtr& script);

    // Viewpoints and bindables.
    int nViewpoints() const;
    VrmlNodeViewpoint* findViewpointByIndex(int index) const;
    VrmlNodeViewpoint* findViewpointByName(const std::string& name) const;
    VrmlNodeViewpoint* findViewpointByDescription(const std::string& description) const;
    int getViewpointIndex(const VrmlNodeViewpoint* vp) const;   // -1 when not a viewpoint of this scene
    VrmlNode* bindableViewpointTop() const;
    VrmlNode* bindableNavigationInfoTop() const;
    VrmlNode* bindableBackgroundTop() const;
    VrmlNode* bindableFogTop() const;
    bool headlightOn() const;
    VrmlBindingStacks& bindings();

    // Viewers showing this scene (not owned).
    void addViewer(Viewer* viewer);
    void removeViewer(Viewer* viewer);
    int getViewerCount() const;
    void setPrimaryViewer(Viewer* viewer);
    Viewer* getPrimaryViewer() const;
    Viewer* getAnyOtherViewer(const Viewer* notThis) const;
    const std::vector<Viewer*>& viewers() const { return viewers_; }

    // Recording of field changes into an animation file.
    void startRecording();
    void stopRecording();
    bool isRecording() const;
    void setRecord3D(bool on);
    bool getRecord3D() const;
    void setScheduledRecording(bool on);
    bool isScheduledRecording() const;
    void setRecordInterval(double start, double stop);
    double getRecordStart() const;
    double getRecordStop() const;
    const std::string& getRecordFileName();
    void setRecordFileName(const std::string& name);
    void logChange(const std::string& nodeName, const std::string& fieldName, const VrmlField& value);
    // The recording itself (its logged changes; declared in src/record/VrmlRecorder.h).
    VrmlRecorder& recorder() { return *recorder_; }

private:
    struct World;
    std::unique_ptr<World> readWorld();
    void install(std::unique_ptr<World> world);
    void applyTime(double t);
    void refreshViewpoints() const;

    Doc2 doc_;
    int openCount_ = 0;
    std::string description_;
    std::unique_ptr<VrmlNamespace> namespace_;
    std::shared_ptr<VrmlNodeGroup> root_;
    std::unique_ptr<VrmlEventEngine> events_;
    std::unique_ptr<VrmlBindingStacks> bindings_;
    std::unique_ptr<VrmlRecorder> recorder_;
    std::vector<Viewer*> viewers_;
    std::vector<std::weak_ptr<VrmlNode>> scriptsToStart_;
    void startScripts();
    void replaceWorldIfAsked();
    Viewer* primaryViewer_ = nullptr;
    std::string localCopy_;
    bool loaded_ = false;
    int loadWarnings_ = 0;
    bool realTimeSynced_ = false;
    double wallBase_ = 0.0;      // wall-clock time when free-running time started
    double timeBase_ = 0.0;      // world time then
    mutable bool viewpointsStale_ = true;
    mutable std::vector<std::weak_ptr<VrmlNode>> viewpoints_;  // Viewpoint nodes in file order
    // Last: goes first, while the nodes its scripts refer to are still whole.
    std::unique_ptr<vrml::script::ScriptHeap> scripts_;
};
