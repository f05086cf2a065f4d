// Node objects are proxies: reading a name the node has as a field or eventOut gives its value,
// writing a name it has as an eventIn sends that node an event in the running cascade. The functions
// the engine calls keep no C++ objects that need destroying in their own frames (a script error may
// leave them by a long jump); their C++ work runs in noexcept helpers.
#include "NodeObjects.h"

#include "FieldValues.h"
#include "ScriptHeap.h"
#include "ScriptInstance.h"
#include "vrml/System.h"
#include "vrml/VrmlEventEngine.h"

#include <duktape.h>

#include <string_view>

namespace vrml::script {

namespace {

constexpr char kHandle[] = "\xFF" "nodeHandle";
constexpr char kHandler[] = "\xFF" "nodeHandler";
constexpr char kNodePrototype[] = "\xFF" "nodePrototype";

VrmlNode* nodeOfTarget(duk_context* ctx, duk_idx_t target) {
    if (!duk_is_object(ctx, target)) return nullptr;
    duk_get_prop_literal(ctx, target, kHandle);
    const bool has = duk_is_number(ctx, -1);
    const auto handle = static_cast<std::uint32_t>(duk_get_uint(ctx, -1));
    duk_pop(ctx);
    return has ? heapOf(ctx).heldNode(handle).get() : nullptr;
}

// Sends value (stack index) to node's eventIn in the running cascade; false with a warning when the
// value does not fit.
bool sendToNode(ScriptHeap& heap, VrmlNode& node, std::string_view eventIn, int type, duk_idx_t value) noexcept {
    try {
        std::unique_ptr<VrmlField> field = readField(heap, value, type);
        ScriptInstance* running = heap.running();
        if (!field) {
            theSystem->warn("Script %s: a %s node's eventIn '%.*s' takes an %s; the value is of another type.",
                            running ? running->label().c_str() : "", node.nodeType().getName().c_str(),
                            static_cast<int>(eventIn.size()), eventIn.data(), VrmlField::getTypeName(type));
            return false;
        }
        const double t = running ? running->eventTime() : 0.0;
        VrmlNodePtr target = node.shared_from_this();
        if (VrmlEventEngine* engine = node.events())
            engine->deliver(t, target, std::string(eventIn), *field);
        else
            node.eventIn(t, eventIn, *field);
        if (running) running->noteDirectOutput();
        return true;
    } catch (...) {
        return false;
    }
}

const VrmlField* readable(const VrmlNode& node, std::string_view name) noexcept {
    try {
        if (node.hasField(name)) return node.getField(name);
        if (node.hasEventOut(name)) return node.getEventOut(name);
    } catch (...) {
    }
    return nullptr;
}

// get(target, key, receiver)
duk_ret_t proxyGet(duk_context* ctx) {
    VrmlNode* node = nodeOfTarget(ctx, 0);
    if (node && duk_is_string(ctx, 1)) {
        duk_size_t length = 0;
        const char* key = duk_get_lstring(ctx, 1, &length);
        if (const VrmlField* value = readable(*node, std::string_view(key, length))) {
            pushField(heapOf(ctx), *value);
            return 1;
        }
    }
    duk_dup(ctx, 1);
    duk_get_prop(ctx, 0);
    return 1;
}

// set(target, key, value, receiver)
duk_ret_t proxySet(duk_context* ctx) {
    VrmlNode* node = nodeOfTarget(ctx, 0);
    if (node && duk_is_string(ctx, 1)) {
        duk_size_t length = 0;
        const char* key = duk_get_lstring(ctx, 1, &length);
        const int type = node->hasEventIn(std::string_view(key, length));
        if (type) {
            sendToNode(heapOf(ctx), *node, std::string_view(key, length), type, 2);
            duk_push_true(ctx);
            return 1;
        }
    }
    duk_dup(ctx, 1);
    duk_dup(ctx, 2);
    duk_put_prop(ctx, 0);
    duk_push_true(ctx);
    return 1;
}

duk_ret_t finalizeTarget(duk_context* ctx) {
    duk_get_prop_literal(ctx, 0, kHandle);
    if (duk_is_number(ctx, -1)) heapOf(ctx).releaseNode(static_cast<std::uint32_t>(duk_get_uint(ctx, -1)));
    return 0;
}

duk_ret_t nodeToString(duk_context* ctx) {
    duk_push_this(ctx);
    VrmlNode* node = nodeOfTarget(ctx, -1);
    duk_push_string(ctx, node ? node->nodeType().getName().c_str() : "NULL");
    return 1;
}

}  // namespace

ScriptHeap& heapOf(duk_context* ctx) {
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<ScriptHeap*>(functions.udata);
}

void installNodeObjects(duk_context* ctx) {
    duk_push_heap_stash(ctx);
    duk_push_object(ctx);
    duk_push_c_function(ctx, proxyGet, 3);
    duk_put_prop_string(ctx, -2, "get");
    duk_push_c_function(ctx, proxySet, 4);
    duk_put_prop_string(ctx, -2, "set");
    duk_put_prop_literal(ctx, -2, kHandler);
    duk_push_object(ctx);
    duk_push_c_function(ctx, nodeToString, 0);
    duk_put_prop_string(ctx, -2, "toString");
    duk_push_c_function(ctx, finalizeTarget, 1);
    duk_put_prop_literal(ctx, -2, kHandle);   // the finalizer, kept apart from the handle of targets
    duk_put_prop_literal(ctx, -2, kNodePrototype);
    duk_pop(ctx);
}

void pushNode(ScriptHeap& heap, const VrmlNodePtr& node) {
    duk_context* ctx = heap.context();
    const std::uint32_t handle = node ? heap.holdNode(node) : 0;
    if (!handle) {
        duk_push_null(ctx);
        return;
    }
    duk_push_object(ctx);                       // the proxy's target
    duk_push_uint(ctx, handle);
    duk_put_prop_literal(ctx, -2, kHandle);
    duk_push_heap_stash(ctx);
    duk_get_prop_literal(ctx, -1, kNodePrototype);
    duk_get_prop_literal(ctx, -1, kHandle);
    duk_set_finalizer(ctx, -4);
    duk_set_prototype(ctx, -3);
    duk_get_prop_literal(ctx, -1, kHandler);
    duk_remove(ctx, -2);
    duk_push_proxy(ctx, 0);
}

std::uint32_t nodeHandle(duk_context* ctx, int idx) {
    if (!duk_is_object(ctx, idx)) return 0;
    duk_get_prop_literal(ctx, idx, kHandle);
    const auto handle = duk_is_number(ctx, -1) ? static_cast<std::uint32_t>(duk_get_uint(ctx, -1)) : 0u;
    duk_pop(ctx);
    return handle;
}

}  // namespace vrml::script
