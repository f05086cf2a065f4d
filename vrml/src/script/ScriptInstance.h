// ScriptInstance: one Script node's code in its world's heap — compiled once, then called for
// initialize, each eventIn, eventsProcessed and shutdown; the eventOuts it assigns are sent when
// the call returns, with the timestamp of the event that caused them.
#pragma once

#include "vrml/VrmlField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class VrmlNodeScript;

namespace vrml::script {

class ScriptHeap;

class ScriptInstance {
public:
    ScriptInstance(ScriptHeap& heap, VrmlNodeScript& node);
    ~ScriptInstance();
    ScriptInstance(const ScriptInstance&) = delete;
    ScriptInstance& operator=(const ScriptInstance&) = delete;

    // Compiles source (fileName names it in messages) and runs its top level; false with a warning
    // when it does not compile or its top level fails.
    bool load(const std::string& source, const std::string& fileName);
    bool loaded() const { return loaded_; }

    void initialize(double timeStamp);
    void shutdown(double timeStamp);
    // Calls the function of the declared eventIn at declaredIndex with (value, timeStamp).
    void eventIn(int declaredIndex, const VrmlField& value, double timeStamp);
    void eventsProcessed();
    bool hasEventsProcessed() const { return hasFunction(kEventsProcessed); }

    // The heap went away before this instance: the script falls silent.
    void heapGone() { heap_ = nullptr; }
    bool running() const { return depth_ > 0; }

    // --- used by the engine's callbacks ---
    // An assignment to the declared eventOut at declaredIndex of the value at stack index idx;
    // false (with a warning) when the value is of another type.
    bool assign(int declaredIndex, int idx) noexcept;
    double eventTime() const { return eventTime_; }
    const std::string& label() const { return label_; }
    void noteDirectOutput() { directOutput_ = true; }
    VrmlNodeScript& node() const { return node_; }

private:
    enum Slot { kFields = 0, kInitialize = 1, kShutdown = 2, kEventsProcessed = 3, kFirstEventIn = 4 };
    void call(int slot, const VrmlField* value, double timeStamp);
    void flush();
    bool hasFunction(int slot) const { return slot >= 0 && static_cast<std::size_t>(slot) < hasCode_.size() && hasCode_[slot]; }
    // Copies the script's field values back into the node, so that readers of the node (and its
    // revision) see what the script changed.
    void keepFields();

    ScriptHeap* heap_;
    VrmlNodeScript& node_;
    std::uint32_t key_;
    std::string label_;
    bool loaded_ = false;
    void* table_ = nullptr;          // [scope, initialize, shutdown, eventsProcessed, eventIn functions...]
    std::vector<bool> hasCode_;      // by table slot
    int depth_ = 0;
    double eventTime_ = 0.0;
    bool directOutput_ = false;
    std::vector<std::pair<int, std::unique_ptr<VrmlField>>> pending_;   // assigned eventOuts
};

}  // namespace vrml::script
