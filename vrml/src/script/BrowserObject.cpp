// The Browser object's methods. Each engine-facing function only moves values between the stack
// and a noexcept helper, so no C++ object needing destruction lives in a frame a script error may
// jump over.
#include "BrowserObject.h"

#include "../parser/LoadContext.h"
#include "../parser/ParseError.h"
#include "../parser/VrmlParser.h"
#include "FieldValues.h"
#include "NodeObjects.h"
#include "ScriptHeap.h"
#include "ScriptInstance.h"
#include "vrml/System.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlScene.h"

#include <duktape.h>

#include <string>

namespace vrml::script {

namespace {

// The running script's label for warnings, or "(none)" outside a script.
std::string label(ScriptHeap& heap) {
    ScriptInstance* running = heap.running();
    return running ? running->label() : std::string("(none)");
}

// The text at idx, or "" (primitives only: converting objects could run script code).
std::string textAt(duk_context* ctx, duk_idx_t idx) {
    // Non-strings give "" without any conversion.
    if (!duk_is_string(ctx, idx)) return std::string();
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, idx, &length);
    return std::string(text, length);
}

// Fixed values: speed and frame rate are always reported as 0.
duk_ret_t getName(duk_context* ctx) {
    duk_push_string(ctx, "Lumora");
    return 1;
}

duk_ret_t getVersion(duk_context* ctx) {
    duk_push_string(ctx, "0.1");
    return 1;
}

duk_ret_t getCurrentSpeed(duk_context* ctx) {
    duk_push_number(ctx, 0.0);
    return 1;
}

duk_ret_t getCurrentFrameRate(duk_context* ctx) {
    duk_push_number(ctx, 0.0);
    return 1;
}

// Copies the world's URL with a terminating NUL into out; false when it does not fit or anything
// throws. A URL of 4096 characters or more therefore reaches the script as "".
bool worldUrl(ScriptHeap& heap, char* out, std::size_t size) noexcept {
    try {
        const std::string url = heap.scene() ? heap.scene()->urlDoc()->url() : std::string();
        if (url.size() + 1 > size) return false;
        std::copy(url.begin(), url.end(), out);
        out[url.size()] = '\0';
        return true;
    } catch (...) {
        return false;
    }
}

duk_ret_t getWorldURL(duk_context* ctx) {
    // A plain buffer, not a std::string, because script errors can jump over this frame.
    char url[4096];
    duk_push_string(ctx, worldUrl(heapOf(ctx), url, sizeof url) ? url : "");
    return 1;
}

// A non-string argument sets the description to "".
void setDescriptionOf(ScriptHeap& heap, duk_context* ctx) noexcept {
    try {
        if (heap.scene()) heap.scene()->setDesc(textAt(ctx, 0));
    } catch (...) {
    }
}

duk_ret_t setDescription(duk_context* ctx) {
    setDescriptionOf(heapOf(ctx), ctx);
    return 0;
}

// addRoute(fromNode, fromEventOut, toNode, toEventIn) and deleteRoute with the same arguments.
void changeRoute(ScriptHeap& heap, duk_context* ctx, std::uint32_t fromHandle, std::uint32_t toHandle, bool add) noexcept {
    try {
        // Arguments 0 and 2 arrive as heap handles, 1 and 3 as names; a node that is gone or a
        // name the node lacks only gives a warning.
        const VrmlNodePtr from = heap.heldNode(fromHandle), to = heap.heldNode(toHandle);
        const std::string fromEventOut = textAt(ctx, 1), toEventIn = textAt(ctx, 3);
        if (!from || !to || !from->hasEventOut(fromEventOut) || !to->hasEventIn(toEventIn)) {
            theSystem->warn("Script %s: Browser.%s needs a node, one of its eventOuts, a node and one of its eventIns.",
                            label(heap).c_str(), add ? "addRoute" : "deleteRoute");
            return;
        }
        if (add)
            from->addRoute(fromEventOut, to, toEventIn);
        else
            from->deleteRoute(fromEventOut, to.get(), toEventIn);
    } catch (...) {
    }
}

duk_ret_t addRoute(duk_context* ctx) {
    // The handles are read here and the work is done in the noexcept helper.
    const std::uint32_t from = nodeHandle(ctx, 0), to = nodeHandle(ctx, 2);
    changeRoute(heapOf(ctx), ctx, from, to, true);
    return 0;
}

duk_ret_t deleteRoute(duk_context* ctx) {
    const std::uint32_t from = nodeHandle(ctx, 0), to = nodeHandle(ctx, 2);
    changeRoute(heapOf(ctx), ctx, from, to, false);
    return 0;
}

// The nodes the text describes, kept in the heap's scratch value for the caller to push; false with
// a warning when the text does not read.
bool nodesFromString(ScriptHeap& heap, duk_context* ctx) noexcept {
    try {
        std::string text = textAt(ctx, 0);
        // Text without the "#VRML" header at its start gets a header prepended so the parser
        // accepts a bare node list.
        if (text.rfind("#VRML", 0) != 0) text = "#VRML V2.0 utf8\n" + text;
        VrmlScene* scene = heap.scene();
        // Relative URLs inside the text resolve against the world's own URL.
        const Doc2 document(scene ? scene->urlDoc()->url() : std::string());
        vrml::detail::LoadContext context;
        context.scene = scene;
        vrml::detail::ParsedDocument parsed = vrml::detail::parseDocumentText(text, document, context);
        // The nodes are parked in the heap, not in this frame, so they outlive it until
        // createVrmlFromString has pushed them.
        heap.scratch() = std::make_unique<VrmlMFNode>(std::move(parsed.roots));
        return true;
    } catch (const std::exception& e) {
        theSystem->warn("Script %s: Browser.createVrmlFromString: %s", label(heap).c_str(), e.what());
    } catch (...) {
    }
    return false;
}

void dropScratch(ScriptHeap& heap) noexcept { heap.scratch().reset(); }

duk_ret_t createVrmlFromString(duk_context* ctx) {
    ScriptHeap& heap = heapOf(ctx);
    // A text that does not parse gives null to the script.
    if (!nodesFromString(heap, ctx)) {
        duk_push_null(ctx);
        return 1;
    }
    pushField(heap, *heap.scratch());   // runs no script code; only running out of memory raises
    dropScratch(heap);
    return 1;
}

void notSupported(ScriptHeap& heap, const char* method) noexcept {
    try {
        theSystem->warn("Script %s: Browser.%s is not available in this browser; nothing happens.", label(heap).c_str(), method);
    } catch (...) {
    }
}

duk_ret_t createVrmlFromURL(duk_context* ctx) {
    notSupported(heapOf(ctx), "createVrmlFromURL");
    return 0;
}

duk_ret_t loadURL(duk_context* ctx) {
    notSupported(heapOf(ctx), "loadURL");
    return 0;
}

// Only records the request; the scene replaces the world on its next update, after the events of
// the current tick.
void replaceWorldWith(ScriptHeap& heap) noexcept {
    try {
        std::unique_ptr<VrmlField> nodes = readField(heap, 0, VrmlField::MFNODE);
        if (!nodes || !heap.scene()) {
            theSystem->warn("Script %s: Browser.replaceWorld takes an MFNode.", label(heap).c_str());
            return;
        }
        heap.requestWorld(std::unique_ptr<VrmlMFNode>(static_cast<VrmlMFNode*>(nodes.release())));
    } catch (...) {
    }
}

duk_ret_t replaceWorld(duk_context* ctx) {
    replaceWorldWith(heapOf(ctx));
    return 0;
}

// One Browser method: its name, its C function and the argument count Duktape gives it, missing
// arguments arriving as undefined, which is why index 3 can be read without checking the count.
struct Method {
    const char* name;
    duk_c_function function;
    duk_idx_t arguments;
};

constexpr Method kMethods[] = {
    {"getName", getName, 0},
    {"getVersion", getVersion, 0},
    {"getCurrentSpeed", getCurrentSpeed, 0},
    {"getCurrentFrameRate", getCurrentFrameRate, 0},
    {"getWorldURL", getWorldURL, 0},
    {"setDescription", setDescription, 1},
    {"addRoute", addRoute, 4},
    {"deleteRoute", deleteRoute, 4},
    {"createVrmlFromString", createVrmlFromString, 1},
    {"createVrmlFromURL", createVrmlFromURL, 3},
    {"loadURL", loadURL, 2},
    {"replaceWorld", replaceWorld, 1},
};

}  // namespace

// Stack on entry and exit is the same: the global object and a new object are pushed, each method
// is set on the object, the object becomes global Browser, and the global is popped.
void installBrowser(duk_context* ctx) {
    duk_push_global_object(ctx);
    duk_push_object(ctx);
    for (const Method& m : kMethods) {
        duk_push_c_function(ctx, m.function, m.arguments);
        duk_put_prop_string(ctx, -2, m.name);
    }
    duk_put_prop_string(ctx, -2, "Browser");
    duk_pop(ctx);
}

}  // namespace vrml::script
