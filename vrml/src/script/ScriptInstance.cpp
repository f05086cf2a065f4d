// A Script node's code. Its top level runs inside a function whose scope is an object holding the
// node's fields (data properties) and eventOuts (accessors whose setter queues the event), so the
// script reads and assigns them by bare name and keeps its own variables between events. The
// function names it declares are looked up once, after the top level ran.
#include "ScriptInstance.h"

#include "FieldValues.h"
#include "NodeObjects.h"
#include "ScriptHeap.h"
#include "vrml/System.h"
#include "vrml/VrmlNodeScript.h"

#include <duktape.h>

#include <cctype>

namespace vrml::script {

namespace {

// Properties set on each scope object: the array of current eventOut values, indexed by declared
// interface index, and the key under which this instance and its table are registered in the heap.
constexpr char kOutputs[] = "\xFF" "eventOutValues";
constexpr char kKey[] = "\xFF" "scriptKey";

// Guards the names spliced into the wrapper's source text: only letters, digits, '_' and '$', not
// starting with a digit. An eventIn that fails this gets a null slot instead of a lookup.
bool isIdentifier(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '$') return false;
    return true;
}

// typeof does not throw on an undeclared name, so a script without such a function still loads and
// its slot is null; for example, "tick" gives typeof tick=='function'?tick:null.
std::string functionLookup(const std::string& name) {
    return "typeof " + name + "=='function'?" + name + ":null";
}

// An accessor's this is the scope object; its key property is looked up in the heap's registry,
// and eventOutSet treats a null result as nothing to queue.
ScriptInstance* instanceOfThis(duk_context* ctx) {
    duk_push_this(ctx);
    duk_get_prop_literal(ctx, -1, kKey);
    const auto key = static_cast<std::uint32_t>(duk_get_uint(ctx, -1));
    duk_pop_2(ctx);
    return heapOf(ctx).instance(key);
}

// The accessor's magic is the declared index, so this returns outputs[index]: the last accepted
// assignment, or the node's value at setup. It returns undefined when the array property is
// absent.
duk_ret_t eventOutGet(duk_context* ctx) {
    duk_push_this(ctx);
    duk_get_prop_literal(ctx, -1, kOutputs);
    if (!duk_is_object(ctx, -1)) return 0;
    duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(duk_get_current_magic(ctx)));
    return 1;
}

// The value (argument 0) is converted and queued by assign first. The raw script value replaces
// outputs[index] only on success, so after a rejected assignment the getter still returns the
// previous value.
duk_ret_t eventOutSet(duk_context* ctx) {
    const int index = duk_get_current_magic(ctx);
    ScriptInstance* instance = instanceOfThis(ctx);
    if (!instance || !instance->assign(index, 0)) return 0;
    duk_push_this(ctx);
    duk_get_prop_literal(ctx, -1, kOutputs);
    if (duk_is_object(ctx, -1)) {
        duk_dup(ctx, 0);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(index));
    }
    return 0;
}

struct Setup {
    ScriptInstance* instance;
    ScriptHeap* heap;
    std::uint32_t key;
    const std::string* source;
    const std::string* fileName;
};

// Builds the scope object, compiles the wrapped source, runs its top level and stores the scope and
// the functions in the heap stash under the instance's key.
duk_ret_t setUpProtected(duk_context* ctx, void* data) {
    const Setup& s = *static_cast<const Setup*>(data);
    // Table slots and outputs indices follow this list's order: slot kFirstEventIn + i and
    // outputs[i] both belong to entry i.
    const std::vector<VrmlNodeType::Entry>& entries = s.instance->node().scriptInterface();

    duk_push_object(ctx);   // the scope
    const duk_idx_t scope = duk_get_top_index(ctx);
    duk_push_uint(ctx, s.key);
    duk_put_prop_literal(ctx, scope, kKey);
    duk_push_array(ctx);
    duk_put_prop_literal(ctx, scope, kOutputs);
    duk_get_prop_literal(ctx, scope, kOutputs);
    const duk_idx_t outputs = duk_get_top_index(ctx);
    for (std::size_t i = 0; i < entries.size() && i < 30000; ++i) {
        const VrmlNodeType::Entry& e = entries[i];
        const VrmlField* value = s.instance->node().scriptValue(e.name);
        // Fields become plain data properties, so a script assignment changes only the scope until
        // keepFields copies it after the call.
        if (e.access == VrmlNodeType::Access::Field) {
            if (value) pushField(*s.heap, *value); else duk_push_undefined(ctx);
            duk_put_prop_lstring(ctx, scope, e.name.data(), e.name.size());
        } else if (e.access == VrmlNodeType::Access::EventOut) {
            if (value) pushField(*s.heap, *value); else duk_push_undefined(ctx);
            duk_put_prop_index(ctx, outputs, static_cast<duk_uarridx_t>(i));
            duk_push_lstring(ctx, e.name.data(), e.name.size());
            duk_push_c_function(ctx, eventOutGet, 0);
            // The magic value carries the declared index to the accessors, one C function each
            // serving every eventOut.
            duk_set_magic(ctx, -1, static_cast<duk_int_t>(i));
            duk_push_c_function(ctx, eventOutSet, 1);
            duk_set_magic(ctx, -1, static_cast<duk_int_t>(i));
            duk_def_prop(ctx, scope, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
        }
    }
    duk_pop(ctx);   // outputs

    // duk_compile_lstring_filename takes the file name from the stack top and leaves the compiled
    // code in its place.
    duk_push_lstring(ctx, s.fileName->data(), s.fileName->size());
    duk_compile_lstring_filename(ctx, DUK_COMPILE_EVAL, s.source->data(), s.source->size());
    // The wrapped source is one parenthesised function expression, so evaluating it yields the
    // outer function.
    duk_call(ctx, 0);        // the outer function
    duk_dup(ctx, scope);
    // Inside the with block, bare names resolve to fields and eventOuts on the scope before
    // globals.
    duk_call(ctx, 1);        // the script's function, its scope bound
    duk_call(ctx, 0);        // runs the top level; gives [initialize, shutdown, eventsProcessed, eventIns...]
    // A top-level return in the script skips the appended return, so a non-array arrives here and
    // loading fails.
    if (!duk_is_array(ctx, -1)) return DUK_RET_TYPE_ERROR;
    duk_dup(ctx, scope);
    // Slot 0 held a null placeholder; the scope put there becomes the this of every later call.
    duk_put_prop_index(ctx, -2, 0);

    // The stash entry under key keeps the table, and through it the scope and functions, reachable
    // until the destructor deletes it.
    duk_push_heap_stash(ctx);
    duk_dup(ctx, -2);
    duk_put_prop_index(ctx, -2, s.key);
    duk_pop(ctx);
    return 1;   // the table
}

struct Call {
    ScriptHeap* heap;
    void* table;
    int slot;
    const VrmlField* value;
    double timeStamp;
};

duk_ret_t callProtected(duk_context* ctx, void* data) {
    const Call& c = *static_cast<const Call*>(data);
    duk_push_heapptr(ctx, c.table);
    duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(c.slot));
    if (!duk_is_function(ctx, -1)) return 0;
    // The stack now ends with [function, scope], which is the layout duk_call_method expects
    // before the arguments.
    duk_get_prop_index(ctx, -2, 0);   // this: the scope object
    // EventIns receive (value, timeStamp); initialize, shutdown and eventsProcessed get no
    // arguments. The function's result is discarded.
    if (c.value) {
        pushField(*c.heap, *c.value);
        duk_push_number(ctx, c.timeStamp);
        duk_call_method(ctx, 2);
    } else {
        duk_call_method(ctx, 0);
    }
    return 0;
}

struct ScopeValue {
    std::uint32_t key;
    const std::string* name;
};

// Reads stash[key][0][name], the scope's value of the field. A safe call turns a throw, such as a
// missing table entry, into an error result.
duk_ret_t pushScopeValue(duk_context* ctx, void* data) {
    const ScopeValue& v = *static_cast<const ScopeValue*>(data);
    duk_push_heap_stash(ctx);
    duk_get_prop_index(ctx, -1, v.key);
    duk_get_prop_index(ctx, -1, 0);
    duk_get_prop_lstring(ctx, -1, v.name->data(), v.name->size());
    return 1;
}

duk_ret_t dropProtected(duk_context* ctx, void* data) {
    duk_push_heap_stash(ctx);
    duk_del_prop_index(ctx, -1, *static_cast<const std::uint32_t*>(data));
    return 0;
}

}  // namespace

ScriptInstance::ScriptInstance(ScriptHeap& heap, VrmlNodeScript& node)
    : heap_(&heap), node_(node), key_(heap.newStashKey()) {
    // Messages name the script by its node name in quotes, such as 'clock', or as (unnamed).
    label_ = node.name().empty() ? std::string("(unnamed)") : "'" + node.name() + "'";
    // The key's registry entry lets the eventOut accessors find this instance from the scope's key
    // property.
    heap.attach(key_, this);
}

ScriptInstance::~ScriptInstance() {
    if (!heap_) return;
    heap_->detach(key_);
    if (heap_->ok()) {
        std::uint32_t key = key_;
        duk_context* ctx = heap_->context();
        // duk_safe_call leaves exactly one value, the result or the error, either way, so the pop
        // below balances the stack. A failure is otherwise ignored.
        if (duk_safe_call(ctx, dropProtected, &key, 0, 1) != DUK_EXEC_SUCCESS) {}
        duk_pop(ctx);
    }
}

bool ScriptInstance::load(const std::string& source, const std::string& fileName) {
    // After a successful load this returns true without compiling again; without a usable heap it
    // returns loaded_ unchanged.
    if (!heap_ || !heap_->ok() || loaded_) return loaded_;
    // The leading newline ends any // comment on the source's last line. The array gets one entry
    // per interface entry, so eventIn entry i lands at slot kFirstEventIn + i, while fields and
    // eventOuts get null.
    std::string tail = "\n;return [null," + functionLookup("initialize") + "," + functionLookup("shutdown") + "," +
                       functionLookup("eventsProcessed");
    for (const VrmlNodeType::Entry& e : node_.scriptInterface()) {
        tail += ",";
        tail += e.access == VrmlNodeType::Access::EventIn && isIdentifier(e.name) ? functionLookup(e.name) : "null";
    }
    tail += "];};}})";
    // Function declarations in the source are hoisted within the inner function, so the lookups in
    // the tail, run after the top level, find them.
    const std::string wrapped = "(function(__scope){with(__scope){return function(){" + source + tail;
    Setup setup{this, heap_, key_, &wrapped, &fileName};
    ScriptHeap& heap = *heap_;
    // depth_ is raised during the top level, so running() is true and a call made from it does not
    // restart the budget.
    const int depthBefore = depth_++;
    // The previously running instance is restored afterwards, so a load started inside another
    // script's call leaves that script current.
    ScriptInstance* previous = heap.running();
    heap.setRunning(this);
    heap.startBudget();
    duk_context* ctx = heap.context();
    if (duk_safe_call(ctx, setUpProtected, &setup, 0, 1) == DUK_EXEC_SUCCESS) {
        loaded_ = true;
        // The stash keeps the table alive; calls reach it by pointer and skip the slots without code.
        table_ = duk_get_heapptr(ctx, -1);
        const duk_size_t slots = duk_get_length(ctx, -1);
        for (duk_size_t i = 0; i < slots; ++i) {
            duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(i));
            // Slot 0 holds the scope object, never code.
            hasCode_.push_back(i != kFields && duk_is_function(ctx, -1));
            duk_pop(ctx);
        }
        duk_pop(ctx);
    } else {
        heap.reportError("Script " + label_ + " could not be loaded");
    }
    heap.setRunning(previous);
    depth_ = depthBefore;
    heap.releaseDeferred();
    return loaded_;
}

void ScriptInstance::call(int slot, const VrmlField* value, double timeStamp) {
    // Slots without a function return before any state changes, so an eventIn the script does not
    // handle costs no engine call.
    if (!heap_ || !heap_->ok() || !loaded_ || !hasFunction(slot)) return;
    ScriptHeap& heap = *heap_;
    // Set before the call, so the eventOuts flushed afterwards and a later eventsProcessed carry
    // this event's time.
    eventTime_ = timeStamp;
    ScriptInstance* previous = heap.running();
    heap.setRunning(this);
    ++depth_;
    // Nested calls into this instance share the budget started by the outermost call.
    if (depth_ == 1) heap.startBudget();
    Call c{&heap, table_, slot, value, timeStamp};
    duk_context* ctx = heap.context();
    // callProtected returns no values, so the safe call leaves undefined, which is popped here.
    if (duk_safe_call(ctx, callProtected, &c, 0, 1) == DUK_EXEC_SUCCESS) {
        duk_pop(ctx);
    } else {
        // Names for the slots below kFirstEventIn; slot 0 never gets here because hasFunction
        // rejects it. For example, slot 6 is reported as the eventIn at interface entry 2.
        static const char* const what[] = {"", "initialize", "shutdown", "eventsProcessed"};
        std::string doing = slot < kFirstEventIn ? what[slot] : "eventIn '" + node_.scriptInterface()[slot - kFirstEventIn].name + "'";
        heap.reportError("Script " + label_ + " in " + doing);
    }
    --depth_;
    heap.setRunning(previous);
    // Copying fields back and sending happen after every call, nested ones included, with depth_
    // already lowered.
    keepFields();
    flush();
    if (depth_ == 0) heap.releaseDeferred();
}

void ScriptInstance::keepFields() {
    if (!heap_) return;
    duk_context* ctx = heap_->context();
    const std::vector<VrmlNodeType::Entry>& entries = node_.scriptInterface();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].access != VrmlNodeType::Access::Field) continue;
        ScopeValue v{key_, &entries[i].name};
        // Each field is read in its own safe call, so a failure on one field leaves only that
        // field's node value unchanged.
        if (duk_safe_call(ctx, pushScopeValue, &v, 0, 1) == DUK_EXEC_SUCCESS) {
            // A value the field cannot hold stays in the script only.
            if (std::unique_ptr<VrmlField> value = readField(*heap_, -1, entries[i].type))
                node_.storeScriptField(static_cast<int>(i), std::move(value));
        }
        duk_pop(ctx);
    }
}

void ScriptInstance::flush() {
    // Sending may run other scripts (outside a cascade) that assign again: take the list first.
    std::vector<std::pair<int, std::unique_ptr<VrmlField>>> out;
    // Assignments made while sending land in the now empty pending_.
    out.swap(pending_);
    for (auto& [index, value] : out) node_.sendScriptEventOut(index, std::move(value), eventTime_);
    out.clear();
    // If sending queued new assignments, they stay in pending_ for a later flush and the local
    // buffer is dropped.
    if (pending_.empty()) pending_.swap(out);   // keeps the list's memory for the next call
}

bool ScriptInstance::assign(int declaredIndex, int idx) noexcept {
    // This runs inside the engine's setter callback; any C++ exception becomes false instead of
    // leaving the function.
    try {
        if (!heap_) return false;
        const std::vector<VrmlNodeType::Entry>& entries = node_.scriptInterface();
        // An index outside the interface is refused without a warning.
        if (declaredIndex < 0 || static_cast<std::size_t>(declaredIndex) >= entries.size()) return false;
        const VrmlNodeType::Entry& e = entries[declaredIndex];
        std::unique_ptr<VrmlField> value = readField(*heap_, idx, e.type);
        if (!value) {
            theSystem->warn("Script %s: eventOut '%s' takes an %s; the value assigned is of another type.",
                            label_.c_str(), e.name.c_str(), VrmlField::getTypeName(e.type));
            return false;
        }
        // The value is queued, not sent: flush sends the list in assignment order after the call,
        // so assigning one eventOut twice sends both values.
        pending_.emplace_back(declaredIndex, std::move(value));
        return true;
    } catch (...) {
        return false;
    }
}

void ScriptInstance::initialize(double timeStamp) { call(kInitialize, nullptr, timeStamp); }

void ScriptInstance::shutdown(double timeStamp) { call(kShutdown, nullptr, timeStamp); }

// eventsProcessed has no event of its own, so it reuses the time of the last call.
void ScriptInstance::eventsProcessed() { call(kEventsProcessed, nullptr, eventTime_); }

// The declared index maps to table slot kFirstEventIn + declaredIndex, matching the tail that load
// built.
void ScriptInstance::eventIn(int declaredIndex, const VrmlField& value, double timeStamp) {
    call(kFirstEventIn + declaredIndex, &value, timeStamp);
}

}  // namespace vrml::script
