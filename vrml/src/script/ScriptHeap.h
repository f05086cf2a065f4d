// ScriptHeap: one world's script engine heap — its memory cap, execution budget, the field classes,
// the Browser object and the nodes that scripts hold — shared by every Script node of the world.
#pragma once

#include "vrml/VrmlNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class VrmlMFNode;

struct duk_hthread;
typedef struct duk_hthread duk_context;
class VrmlScene;

namespace vrml::script {

class ScriptInstance;

class ScriptHeap {
public:
    // The heap is made with the world's first running script; scene is the world it serves.
    explicit ScriptHeap(VrmlScene* scene);
    ~ScriptHeap();
    ScriptHeap(const ScriptHeap&) = delete;
    ScriptHeap& operator=(const ScriptHeap&) = delete;

    // false when the engine could not start (no memory): scripts then stay silent.
    bool ok() const { return ctx_ != nullptr; }
    duk_context* context() const { return ctx_; }
    VrmlScene* scene() const { return scene_; }

    // Memory the heap may hold (bytes); allocations beyond it fail inside the script as errors.
    void setMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }
    std::size_t memoryLimit() const { return memoryLimit_; }
    std::size_t memoryInUse() const { return memoryInUse_; }
    // How many interrupt checks (each after some 256K bytecode instructions) one call into a script
    // may take before it is stopped. Counting checks keeps the limit independent of machine speed.
    void setInstructionBudget(int checks) { budget_ = checks; }

    // Runs fn inside the budget: resets the budget before and says afterwards whether it ran out.
    void startBudget() { budgetUsed_ = 0; budgetSpent_ = false; }
    bool budgetSpent() const { return budgetSpent_; }
    bool spendBudget();   // true when the running script has used up its budget

    // Nodes held by script objects, by handle: the heap keeps them alive while a script object refers to them.
    std::uint32_t holdNode(VrmlNodePtr node) noexcept;   // 0 when out of memory
    VrmlNodePtr heldNode(std::uint32_t handle) const;
    // Called by the engine's finalizers: the node is let go after the running call (letting it go may
    // destroy a Script node and its instance, which must not happen inside the engine).
    void releaseNode(std::uint32_t handle) noexcept;
    void releaseDeferred();

    // Script instances register so that they learn when the heap goes before them.
    void attach(std::uint32_t key, ScriptInstance* instance);
    void detach(std::uint32_t key);
    ScriptInstance* instance(std::uint32_t key) const;
    // Calls shutdown of every script (the world closes).
    void shutdownAll(double timeStamp);
    // The script whose code runs now (nullptr between calls): the Browser object acts for it.
    ScriptInstance* running() const { return running_; }
    void setRunning(ScriptInstance* instance) { running_ = instance; }
    // Each script's entries in the heap stash are keyed by a number unique within the heap.
    std::uint32_t newStashKey() { return ++stashKeys_; }

    // Warns through the System with the error at the top of the value stack (file, line and message)
    // and what the script was doing; pops it.
    void reportError(const std::string& doing);

    // Browser.replaceWorld: the nodes the world is to be replaced with, taken by the scene once the
    // running cascade is over.
    void requestWorld(std::unique_ptr<VrmlMFNode> nodes);
    std::unique_ptr<VrmlMFNode> takeRequestedWorld();
    // A value a callback hands to the engine; kept here, not in the callback's frame.
    std::unique_ptr<VrmlField>& scratch() { return scratch_; }

    // The field classes' prototypes by type code (engine heap pointers, kept reachable by the stash;
    // nullptr for codes without a class).
    void* prototype(int typeCode) const { return typeCode > 0 && typeCode < 256 ? prototypes_[typeCode] : nullptr; }
    void setPrototype(int typeCode, void* object) { prototypes_[typeCode] = object; }

    // Allocation hooks for the engine (the heap is their user data).
    void* allocate(std::size_t size);
    void* reallocate(void* block, std::size_t size);
    void release(void* block);

private:
    VrmlScene* scene_;
    duk_context* ctx_ = nullptr;
    std::size_t memoryLimit_ = std::size_t(64) << 20;
    std::size_t memoryInUse_ = 0;
    int budget_ = 400;
    int budgetUsed_ = 0;
    bool budgetSpent_ = false;
    std::unordered_map<std::uint32_t, VrmlNodePtr> nodes_;
    std::uint32_t nextHandle_ = 0;
    std::vector<std::uint32_t> released_;
    std::unique_ptr<VrmlMFNode> requestedWorld_;
    std::unique_ptr<VrmlField> scratch_;
    void* prototypes_[256] = {};
    std::unordered_map<std::uint32_t, ScriptInstance*> instances_;
    ScriptInstance* running_ = nullptr;
    std::uint32_t stashKeys_ = 0;
};

}  // namespace vrml::script
