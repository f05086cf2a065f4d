// One world's script heap. Memory is counted per heap so that a script cannot take the process's
// memory; the interrupt hook counts checks so that an endless loop ends with an error the script
// cannot swallow for long.
#include "ScriptHeap.h"

#include "BrowserObject.h"
#include "FieldValues.h"
#include "NodeObjects.h"
#include "ScriptInstance.h"
#include "ScriptPrelude.h"
#include "vrml/System.h"
#include "vrml/VrmlNodeField.h"

#include <duktape.h>

#include <cstdlib>
#include <cstring>

// Returns 1 once the heap passed as user data has used up its execution budget, and 0 for a null
// pointer. Each call goes through spendBudget, so every call also counts one more check.
extern "C" int lumora_script_budget_spent(void* heapUserData) {
    return heapUserData && static_cast<vrml::script::ScriptHeap*>(heapUserData)->spendBudget() ? 1 : 0;
}

namespace vrml::script {

namespace {

// Each block carries its size ahead of the caller's part, aligned for any type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Every engine allocation passes through the heap so that each byte is counted against
// memoryLimit_.
void* allocHook(void* udata, duk_size_t size) { return static_cast<ScriptHeap*>(udata)->allocate(size); }
void* reallocHook(void* udata, void* block, duk_size_t size) {
    return static_cast<ScriptHeap*>(udata)->reallocate(block, size);
}
void freeHook(void* udata, void* block) { static_cast<ScriptHeap*>(udata)->release(block); }

// Reached only when an error escapes every protected call, which our calls never allow.
void fatalHook(void* /*udata*/, const char* message) {
    // No C++ frame can take the error back here, so the process is stopped after the warning.
    theSystem->error("The script engine failed: %s", message ? message : "unknown error");
    std::abort();
}

duk_ret_t setUpProtected(duk_context* ctx, void* /*data*/) {
    // The prelude must run first: rememberPrototypes and installNodeObjects expect it to have run
    // already.
    duk_eval_string_noresult(ctx, preludeSource());
    rememberPrototypes(ctx);
    installNodeObjects(ctx);
    installBrowser(ctx);
    return 0;
}

// Turns the thrown value into "file:line: message".
duk_ret_t describeProtected(duk_context* ctx, void* /*data*/) {
    if (duk_is_error(ctx, -1)) {
        duk_get_prop_string(ctx, -1, "fileName");
        duk_get_prop_string(ctx, -2, "lineNumber");
        duk_dup(ctx, -3);
        // Stack here is error, fileName, lineNumber, copy of error. So -3 is the file, -2 the
        // line, and -1 the error's own string form, giving for example "world.js:12: TypeError:
        // ...".
        duk_push_sprintf(ctx, "%s:%ld: %s", duk_safe_to_string(ctx, -3), static_cast<long>(duk_to_int(ctx, -2)),
                         duk_safe_to_string(ctx, -1));
    } else {
        // A thrown non-error value, such as a plain string, has no file or line and is only shown
        // as text.
        duk_dup(ctx, -1);
        duk_push_sprintf(ctx, "uncaught value %s", duk_safe_to_string(ctx, -1));
    }
    return 1;
}

}  // namespace

ScriptHeap::ScriptHeap(VrmlScene* scene) : scene_(scene) {
    ctx_ = duk_create_heap(allocHook, reallocHook, freeHook, this, fatalHook);
    if (!ctx_) {
        theSystem->warn("The script engine could not start; the world's scripts do not run.");
        return;
    }
    // Setting up runs inside the budget too, so the prelude cannot loop forever.
    startBudget();
    if (duk_safe_call(ctx_, setUpProtected, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        // The failed call left its error on top; reportError pops it before the heap is destroyed.
        reportError("The script engine's field classes could not be set up");
        duk_destroy_heap(ctx_);
        ctx_ = nullptr;
        return;
    }
    // Drops the single return value that duk_safe_call leaves after success.
    duk_pop(ctx_);
}

ScriptHeap::~ScriptHeap() {
    // Instances learn first that the heap is going, so they stop using it. The engine heap is
    // destroyed before nodes_ is cleared, so finalizers run during destruction still find the map.
    for (auto& [key, instance] : instances_) instance->heapGone();
    instances_.clear();
    if (ctx_) duk_destroy_heap(ctx_);
    ctx_ = nullptr;
    nodes_.clear();
    scratch_.reset();
    requestedWorld_.reset();
}

bool ScriptHeap::spendBudget() {
    // With budget_ 400, the 401st check sets the flag. It then stays true until startBudget resets
    // it.
    if (++budgetUsed_ > budget_) budgetSpent_ = true;
    return budgetSpent_;
}

void* ScriptHeap::allocate(std::size_t size) {
    // The first test keeps memoryInUse_ + size from overflowing. With a 64 MiB limit and 60 MiB in
    // use, a 5 MiB request fails, and the engine treats that as out of memory.
    if (size > memoryLimit_ || memoryInUse_ + size > memoryLimit_) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) return nullptr;
    // The recorded size tells reallocate and release how much to take off memoryInUse_.
    std::memcpy(block, &size, sizeof size);
    memoryInUse_ += size;
    return block + kHeader;
}

void* ScriptHeap::reallocate(void* block, std::size_t size) {
    // A null block means a fresh allocation, as with realloc.
    if (!block) return allocate(size);
    auto* start = static_cast<unsigned char*>(block) - kHeader;
    std::size_t old = 0;
    std::memcpy(&old, start, sizeof old);
    // Only growth is checked against the limit; shrinking always passes this test.
    if (size > old && (size - old > memoryLimit_ || memoryInUse_ + (size - old) > memoryLimit_)) return nullptr;
    auto* moved = static_cast<unsigned char*>(std::realloc(start, size + kHeader));
    if (!moved) return nullptr;
    std::memcpy(moved, &size, sizeof size);
    // For example, old 100 and size 40 lower the count by 60.
    memoryInUse_ = memoryInUse_ - old + size;
    return moved + kHeader;
}

void ScriptHeap::release(void* block) {
    if (!block) return;
    auto* start = static_cast<unsigned char*>(block) - kHeader;
    std::size_t old = 0;
    std::memcpy(&old, start, sizeof old);
    memoryInUse_ -= old;
    std::free(start);
}

std::uint32_t ScriptHeap::holdNode(VrmlNodePtr node) noexcept {
    try {
        // 0 is kept for "no node", so the counter skips it when it wraps around.
        if (++nextHandle_ == 0) ++nextHandle_;
        nodes_[nextHandle_] = std::move(node);
        return nextHandle_;
    } catch (...) {
        return 0;
    }
}

VrmlNodePtr ScriptHeap::heldNode(std::uint32_t handle) const {
    auto it = nodes_.find(handle);
    return it == nodes_.end() ? nullptr : it->second;
}

void ScriptHeap::releaseNode(std::uint32_t handle) noexcept {
    try {
        // Only queued here: the engine is still running inside the finalizer.
        released_.push_back(handle);
    } catch (...) {
        // The node stays held until the heap goes.
    }
}

void ScriptHeap::releaseDeferred() {
    // Letting a node go may destroy a Script node: never while any script's code is on the stack.
    if (running_) return;
    while (!released_.empty()) {
        std::vector<std::uint32_t> handles;
        handles.swap(released_);
        for (std::uint32_t h : handles) {
            VrmlNodePtr last;
            auto it = nodes_.find(h);
            if (it == nodes_.end()) continue;
            // The node is destroyed when last goes out of scope, after its entry is erased. A
            // destroyed Script node may queue more handles, which the outer loop picks up.
            last = std::move(it->second);
            nodes_.erase(it);
        }
    }
}

void ScriptHeap::requestWorld(std::unique_ptr<VrmlMFNode> nodes) { requestedWorld_ = std::move(nodes); }

std::unique_ptr<VrmlMFNode> ScriptHeap::takeRequestedWorld() { return std::move(requestedWorld_); }

void ScriptHeap::attach(std::uint32_t key, ScriptInstance* instance) { instances_[key] = instance; }

void ScriptHeap::detach(std::uint32_t key) { instances_.erase(key); }

ScriptInstance* ScriptHeap::instance(std::uint32_t key) const {
    auto it = instances_.find(key);
    return it == instances_.end() ? nullptr : it->second;
}

void ScriptHeap::shutdownAll(double timeStamp) {
    std::vector<std::uint32_t> keys;
    // Keys are copied first because shutdown may change instances_; each key is looked up again
    // before its call.
    for (const auto& [key, instance] : instances_) keys.push_back(key);
    for (std::uint32_t key : keys)
        if (ScriptInstance* i = instance(key)) i->shutdown(timeStamp);
}

void ScriptHeap::reportError(const std::string& doing) {
    if (!ctx_) return;
    std::string text = "unknown error";
    // The error is consumed as the argument, and one value is left either way: the text on
    // success, a new error on failure. The next line pops it.
    if (duk_safe_call(ctx_, describeProtected, nullptr, 1, 1) == DUK_EXEC_SUCCESS && duk_is_string(ctx_, -1))
        text = duk_get_string(ctx_, -1);
    duk_pop(ctx_);
    if (budgetSpent_) text += " (the script ran past its execution budget)";
    theSystem->warn("%s: %s", doing.c_str(), text.c_str());
}

}  // namespace vrml::script
