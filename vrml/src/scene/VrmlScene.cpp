// VrmlScene: reading a world (and reading it again), its nodes, viewpoints, time and viewers.
#include "vrml/VrmlScene.h"

#include "../parser/DocumentReader.h"
#include "../parser/ParseError.h"
#include "../parser/VrmlParser.h"
#include "../record/VrmlRecorder.h"
#include "../script/ScriptHeap.h"
#include "../writer/AtomicFile.h"
#include "../writer/VrmlWriter.h"
#include "SceneWalk.h"
#include "vrml/System.h"
#include "vrml/Viewer.h"
#include "vrml/VrmlBindingStacks.h"
#include "vrml/VrmlEventEngine.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeInline.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlNodeViewpoint.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

// A world read from its file, not yet part of the scene.
struct VrmlScene::World {
    // Owns the world's DEF names; install makes it the scene's namespace, so findNode and the
    // writer see this world's names.
    std::unique_ptr<VrmlNamespace> scope;
    std::shared_ptr<VrmlNodeGroup> root;
    int warnings = 0;
};

namespace {

// Builds an empty Group through the builtin type registry and returns it as a VrmlNodeGroup that
// shares ownership with the created node; it throws if the type is not registered or the node is
// not a group.
std::shared_ptr<VrmlNodeGroup> newRoot(VrmlScene* scene)
{
    const VrmlNodeTypePtr* group = VrmlNodeTypeRegistry::builtins().find("Group");
    if (!group) throw std::runtime_error("The Group node type is missing from the scene library.");
    VrmlNodePtr node = (*group)->newNode(scene);
    std::shared_ptr<VrmlNodeGroup> root(node, node ? node->toGroup() : nullptr);
    if (!root) throw std::runtime_error("The scene's root could not be made.");
    return root;
}

// Removes a file when it goes out of scope (a fetched copy of a remote world).
class TemporaryFile {
public:
    // An empty name means nothing is removed on destruction.
    explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
    ~TemporaryFile() { if (!name_.empty()) theSystem->removeFile(name_); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

}  // namespace

// Creates the event engine, binding stacks and recorder, plus an empty root, so every accessor
// works before open reads a world.
VrmlScene::VrmlScene(const std::string& url, const char* localCopy)
    : doc_(url), localCopy_(localCopy ? localCopy : "")
{
    events_ = std::make_unique<VrmlEventEngine>();
    bindings_ = std::make_unique<VrmlBindingStacks>();
    recorder_ = std::make_unique<VrmlRecorder>();
    root_ = newRoot(this);
    // Both the event engine and the binding stacks report viewpoint changes here: the viewpoint
    // list is marked stale and each viewer is told. The loop runs over a copy so a viewer that
    // adds or removes itself during the callback does not break the iteration.
    auto viewpointsChanged = [this](bool boundGone) {
        viewpointsStale_ = true;
        for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onViewpointsChanged(boundGone);
    };
    events_->setViewpointsChangedHook(viewpointsChanged);
    bindings_->setViewpointsChangedCallback(viewpointsChanged);
}

// Teardown order matters: viewers are detached first so none reaches a half-destroyed scene,
// scripts shut down next, and the nodes go before the engine and stacks.
VrmlScene::~VrmlScene()
{
    for (Viewer* v : viewers_) v->detachFromScene();
    viewers_.clear();
    // Scripts shut down while their world is whole; then the heap lets go of the nodes it holds.
    if (scripts_) scripts_->shutdownAll(getTime());
    scripts_.reset();
    // Nodes go first, while the engine and stacks they may reach are still there.
    bindings_->clear();
    root_.reset();
    namespace_.reset();
}

// Reads and parses the document into a World without touching the scene, so a failure (thrown as
// std::runtime_error) leaves the current world in place; reload relies on this.
std::unique_ptr<VrmlScene::World> VrmlScene::readWorld()
{
    std::string text, error;
    // Owns the fetched copy of an http world; the copy is removed when readWorld returns or
    // throws, after its text has been read.
    std::unique_ptr<TemporaryFile> fetched;
    // A local copy given to the constructor takes precedence over the URL.
    std::string local = localCopy_;
    // The system calls would take the name only up to the NUL and read another file.
    if (doc_.url().find('\0') != std::string::npos)
        throw std::runtime_error("Cannot read '" + std::string(doc_.url().c_str()) + "...': the name holds a NUL character.");
    if (local.empty()) {
        if (doc_.urlProtocol() == "http") {
            fetched = std::make_unique<TemporaryFile>(theSystem->httpFetch(doc_.url()));
            if (fetched->name().empty()) {
                const std::string& why = theSystem->lastFetchFailure();
                throw std::runtime_error("Cannot fetch '" + doc_.url() + "'" + (why.empty() ? "" : ": " + why) + ".");
            }
            local = fetched->name();
        } else {
            local = doc_.localName();
            if (local.empty())
                throw std::runtime_error("Cannot read '" + doc_.url() + "': only local files and http addresses can be read.");
        }
    }
    // Reading honours the system's load memory limit; the error is both reported through the
    // system and thrown.
    if (!vrml::detail::readDocument(local, text, error, theSystem->loadMemoryLimit())) {
        theSystem->error("%s", error.c_str());
        throw std::runtime_error(error);
    }
    vrml::detail::LoadContext context;
    context.scene = this;
    vrml::detail::ParsedDocument parsed;
    try {
        parsed = vrml::detail::parseDocumentText(text, doc_, context);
    } catch (const vrml::detail::ParseError& e) {
        theSystem->error("%s", e.what());
        throw std::runtime_error(e.what());
    }
    // The parsed top-level nodes become the children of a fresh root Group, and the parse warnings
    // are carried over for loadWarnings_.
    auto world = std::make_unique<World>();
    world->scope = std::move(parsed.scope);
    world->root = newRoot(this);
    world->root->setField("children", VrmlMFNode(std::move(parsed.roots)));
    world->warnings = context.warnings;
    return world;
}

// Swaps in the new world: the bindings are cleared, the old nodes are taken out of the scene, then
// the new tree joins the scene and the initial bindables are bound at the current time.
void VrmlScene::install(std::unique_ptr<World> world)
{
    bindings_->clear();
    std::shared_ptr<VrmlNodeGroup> oldRoot = std::move(root_);
    std::unique_ptr<VrmlNamespace> oldScope = std::move(namespace_);
    root_ = std::move(world->root);
    namespace_ = std::move(world->scope);
    loadWarnings_ = world->warnings;
    // Every node of the old tree, including Inline contents and PROTO bodies, is told it has left
    // the scene before the old tree is released.
    if (oldRoot) {
        vrml::detail::forEachSceneNode(*oldRoot, [](VrmlNode& n) { n.removeFromScene(); });
    }
    oldRoot.reset();
    oldScope.reset();
    // The first bindable of each kind in the world's own file is bound; joining visits in file order.
    VrmlNode* first[VrmlBindingStacks::kindCount] = {nullptr, nullptr, nullptr, nullptr};
    // The callback records, per bindable kind, the first bindable that is not inside an Inline;
    // for two Viewpoints A then B in the file, A is bound.
    root_->addToScene(this, doc_.url(), [&](VrmlNode& n, bool inlined) {
        if (VrmlNodeBindable* b = inlined ? nullptr : n.toBindable()) {
            VrmlNode*& slot = first[static_cast<int>(b->bindableKind())];
            if (!slot) slot = &n;
        }
    });
    viewpointsStale_ = true;
    bindings_->bindInitial(first[0], first[1], first[2], first[3], getTime());
    root_->setModified();
}

// Opens are counted; only the first successful one reads the world. If readWorld throws, neither
// loaded_ nor openCount_ changes.
void VrmlScene::open()
{
    if (!loaded_) {
        install(readWorld());
        loaded_ = true;
    }
    ++openCount_;
}

// Close only decrements the count (never below zero); the world stays loaded.
void VrmlScene::close()
{
    if (openCount_ > 0) --openCount_;
}

// Returns false and keeps the current world when reading fails; otherwise the new world is
// installed, viewers re-anchor their camera, then hear that the bound viewpoint is gone.
bool VrmlScene::reload()
{
    std::unique_ptr<World> world;
    try {
        world = readWorld();
    } catch (const std::exception& e) {
        theSystem->warn("Reloading '%s' failed; the world stays as it was.", doc_.url().c_str());
        return false;
    }
    install(std::move(world));
    loaded_ = true;
    for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onWorldReloadComplete();
    for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onViewpointsChanged(true);
    return true;
}

VrmlNodePtr VrmlScene::rootNode() const
{
    return root_;
}

VrmlNodePtr VrmlScene::findNode(const std::string& name) const
{
    return namespace_ ? namespace_->findNode(name) : nullptr;
}

// Loads an Inline's contents on demand; returns false if it could not be loaded, true if it was
// already loaded or now is.
bool VrmlScene::loadInline(VrmlNodeInline& node)
{
    if (!node.isLoaded()) {
        // The Inline's URL is relative to the file that holds the Inline (an inlined file, perhaps).
        const Doc2 holder(node.relativeUrl().empty() ? doc_.url() : node.relativeUrl());
        // The context names the scene and lists the holding document before the Inline's contents
        // are loaded.
        vrml::detail::LoadContext context;
        context.scene = this;
        context.documents.push_back(holder.urlWithoutModifier());
        vrml::detail::loadInlines({node.shared_from_this()}, holder, context);
    }
    if (!node.isLoaded()) return false;
    node.setModified();
    // Loaded contents may hold viewpoints, so the list is rebuilt on next use.
    viewpointsStale_ = true;
    return true;
}

// Detaches a node from every parent in the scene; the root and a null node are ignored.
void VrmlScene::removeNode(const VrmlNodePtr& node)
{
    if (!node || node == root_) return;
    // Holders are collected first and changed afterwards, so no child list is rewritten while the
    // walk is still visiting it.
    std::vector<VrmlNode*> holders;
    vrml::detail::forEachSceneNode(*root_, [&](VrmlNode& n) {
        bool holds = false;
        n.forEachChild([&](const VrmlNodePtr& child) { holds |= child == node; });
        if (holds) holders.push_back(&n);
    });
    for (VrmlNode* holder : holders) {
        holder->replaceChildren([&](const VrmlNodePtr& child) { return child == node ? nullptr : child; });
        holder->setModified();
    }
    // The DEF name is dropped only when it still maps to this very node, so a later node reusing
    // the name keeps it.
    if (namespace_ && !node->name().empty() && namespace_->findNode(node->name()) == node)
        namespace_->removeNodeName(*node);
    vrml::detail::forEachSceneNode(*node, [](VrmlNode& n) { n.removeFromScene(); });
    viewpointsStale_ = true;
    // Viewers are told only when a viewpoint was removed, and with false, unlike a world
    // replacement.
    if (node->toViewpoint()) {
        for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onViewpointsChanged(false);
    }
}

// --- writing ---

void VrmlScene::save(std::ostream& out)
{
    vrml::detail::VrmlWriter writer(out);
    writer.writeDocument(namespace_.get(), root_->children().get());
}

// The whole document is written to memory first, so a writer error leaves the existing file
// untouched; it is then written atomically.
bool VrmlScene::save(const std::string& fileName)
{
    std::ostringstream text;
    try {
        save(text);
    } catch (const std::exception& e) {
        theSystem->error("'%s' was not written: %s", fileName.c_str(), e.what());
        return false;
    }
    std::string error;
    if (!vrml::detail::writeFileAtomically(fileName, text.str(), error)) {
        theSystem->error("%s", error.c_str());
        return false;
    }
    return true;
}

// --- time ---

VrmlEventEngine& VrmlScene::events()
{
    return *events_;
}

VrmlBindingStacks& VrmlScene::bindings()
{
    return *bindings_;
}

double VrmlScene::getTime() const
{
    return events_->time();
}

// In real-time mode the time base is reset, so update continues from t: after setTime(100) at wall
// time 5000, a wall time of 5002.5 gives 102.5.
void VrmlScene::setTime(double t)
{
    if (realTimeSynced_) {
        // Free-running time goes on from the value set.
        timeBase_ = t;
        wallBase_ = theSystem->time();
    }
    applyTime(t);
}

// Setting the same time again does nothing. Scheduled recording starts inside [intervalStart,
// intervalStop) and stops only at or past intervalStop: with 10 and 20, time 15 starts it, going
// back to 5 keeps it running, and 20 stops it.
void VrmlScene::applyTime(double t)
{
    if (t == events_->time()) return;
    events_->setTime(t);
    if (recorder_->scheduled) {
        const bool inside = t >= recorder_->intervalStart && t < recorder_->intervalStop;
        if (inside && !recorder_->isRecording()) startRecording();
        else if (!inside && recorder_->isRecording() && t >= recorder_->intervalStop) stopRecording();
    }
    for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onTimeChanged(t);
    if (recorder_->isRecording())
        for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onRecordFrame();
}

// Turning sync on anchors the current scene time to the current wall time; turning it off freezes
// time until setTime.
void VrmlScene::setRealTimeSynced(bool on)
{
    if (on && !realTimeSynced_) {
        wallBase_ = theSystem->time();
        timeBase_ = getTime();
    }
    realTimeSynced_ = on;
}

bool VrmlScene::isRealTimeSynced() const
{
    return realTimeSynced_;
}

// Order per frame: advance real time, start scripts queued since the last frame, run the events,
// then install any world a script asked for during them. Returns whether anything visible changed,
// asking every viewer to redraw if so.
bool VrmlScene::update()
{
    if (realTimeSynced_) applyTime(timeBase_ + (theSystem->time() - wallBase_));
    startScripts();
    bool changed = events_->tick(getTime());
    replaceWorldIfAsked();
    changed = events_->hasDrawnChanges() || changed;
    if (changed)
        for (Viewer* v : std::vector<Viewer*>(viewers_)) v->requestRedraw();
    return changed;
}

// --- scripts ---

vrml::script::ScriptHeap* VrmlScene::scriptHeap()
{
    // The heap is created on first use.
    if (!scripts_) scripts_ = std::make_unique<vrml::script::ScriptHeap>(this);
    return scripts_.get();
}

void VrmlScene::scriptJoined(const VrmlNodePtr& script)
{
    if (script) scriptsToStart_.push_back(script);
}

// Each queued script starts inside its own event cascade, unless a cascade was already open; a
// script whose node is gone or now belongs to another scene is skipped.
void VrmlScene::startScripts()
{
    // Index-based: a script's initialize may add nodes with scripts of their own.
    for (std::size_t i = 0; i < scriptsToStart_.size(); ++i) {
        VrmlNodePtr node = scriptsToStart_[i].lock();
        VrmlNodeScript* script = node ? node->toScript() : nullptr;
        if (!script || script->scene() != this) continue;
        const bool started = events_->beginCascade();
        script->startScript();
        if (started) events_->endCascade();
    }
    scriptsToStart_.clear();
}

// Takes the world a script requested through Browser.replaceWorld and installs it. The new world
// gets an empty namespace, so the old DEF names can no longer be found.
void VrmlScene::replaceWorldIfAsked()
{
    if (!scripts_) return;
    std::unique_ptr<VrmlMFNode> nodes = scripts_->takeRequestedWorld();
    if (!nodes) return;
    auto world = std::make_unique<World>();
    world->scope = std::make_unique<VrmlNamespace>();
    world->root = newRoot(this);
    world->root->setField("children", *nodes);
    install(std::move(world));
    for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onViewpointsChanged(true);
}

// --- viewpoints and bindables ---

void VrmlScene::refreshViewpoints() const
{
    // The cache is rebuilt only after something marked it stale; it holds weak references in walk
    // order, which gives the viewpoint indices.
    if (!viewpointsStale_) return;
    viewpoints_.clear();
    if (root_) {
        vrml::detail::forEachSceneNode(*root_, [&](VrmlNode& n) {
            if (n.toViewpoint()) viewpoints_.push_back(n.weak_from_this());
        });
    }
    viewpointsStale_ = false;
}

int VrmlScene::nViewpoints() const
{
    refreshViewpoints();
    return static_cast<int>(viewpoints_.size());
}

VrmlNodeViewpoint* VrmlScene::findViewpointByIndex(int index) const
{
    refreshViewpoints();
    if (index < 0 || index >= static_cast<int>(viewpoints_.size())) return nullptr;
    // A viewpoint destroyed since the last refresh yields null rather than another viewpoint.
    VrmlNodePtr node = viewpoints_[static_cast<std::size_t>(index)].lock();
    return node ? node->toViewpoint() : nullptr;
}

VrmlNodeViewpoint* VrmlScene::findViewpointByName(const std::string& name) const
{
    refreshViewpoints();
    for (const auto& weak : viewpoints_)
        if (VrmlNodePtr node = weak.lock(); node && node->name() == name) return node->toViewpoint();
    return nullptr;
}

VrmlNodeViewpoint* VrmlScene::findViewpointByDescription(const std::string& description) const
{
    refreshViewpoints();
    for (const auto& weak : viewpoints_)
        if (VrmlNodePtr node = weak.lock(); node && node->toViewpoint()->description() == description)
            return node->toViewpoint();
    return nullptr;
}

int VrmlScene::getViewpointIndex(const VrmlNodeViewpoint* vp) const
{
    refreshViewpoints();
    for (std::size_t i = 0; i < viewpoints_.size(); ++i)
        if (VrmlNodePtr node = viewpoints_[i].lock(); node && node->toViewpoint() == vp) return static_cast<int>(i);
    return -1;
}

VrmlNode* VrmlScene::bindableViewpointTop() const
{
    return bindings_->top(VrmlBindingStacks::Kind::Viewpoint);
}

VrmlNode* VrmlScene::bindableNavigationInfoTop() const
{
    return bindings_->top(VrmlBindingStacks::Kind::NavigationInfo);
}

VrmlNode* VrmlScene::bindableBackgroundTop() const
{
    return bindings_->top(VrmlBindingStacks::Kind::Background);
}

VrmlNode* VrmlScene::bindableFogTop() const
{
    return bindings_->top(VrmlBindingStacks::Kind::Fog);
}

bool VrmlScene::headlightOn() const
{
    return bindings_->headlightOn();
}

// --- viewers ---

void VrmlScene::addViewer(Viewer* viewer)
{
    // Null and duplicates are ignored; a viewer registered with another scene is first removed
    // from it.
    if (!viewer || std::find(viewers_.begin(), viewers_.end(), viewer) != viewers_.end()) return;
    if (viewer->scene_ && viewer->scene_ != this) viewer->scene_->removeViewer(viewer);
    viewers_.push_back(viewer);
    viewer->scene_ = this;
}

void VrmlScene::removeViewer(Viewer* viewer)
{
    auto it = std::find(viewers_.begin(), viewers_.end(), viewer);
    if (it == viewers_.end()) return;
    viewers_.erase(it);
    // Removing the primary viewer leaves the scene with no primary.
    if (primaryViewer_ == viewer) primaryViewer_ = nullptr;
    if (viewer->scene_ == this) viewer->scene_ = nullptr;
}

int VrmlScene::getViewerCount() const
{
    return static_cast<int>(viewers_.size());
}

void VrmlScene::setPrimaryViewer(Viewer* viewer)
{
    // Null clears the primary without unregistering anyone; otherwise the viewer is registered if
    // it was not.
    if (viewer) addViewer(viewer);
    primaryViewer_ = viewer;
}

Viewer* VrmlScene::getPrimaryViewer() const
{
    return primaryViewer_;
}

// Returns the first other viewer in registration order, or null.
Viewer* VrmlScene::getAnyOtherViewer(const Viewer* notThis) const
{
    for (Viewer* v : viewers_)
        if (v != notThis) return v;
    return nullptr;
}
