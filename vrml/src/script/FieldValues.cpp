// Field values and script values. Script objects of the field classes are read by their property
// names (x, y, z; r, g, b; angle; width, height, comp, array), MF values by index.
#include "FieldValues.h"

#include "NodeObjects.h"
#include "ScriptHeap.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlSField.h"

#include <duktape.h>

#include <string>
#include <vector>

namespace vrml::script {

namespace {

// Heap stash key under which the array of field class prototypes is kept.
constexpr const char* kPrototypes = "\xFF" "fieldPrototypes";

// Component names of the vector-like SF classes, by SF type code.
const char* const* componentNames(int sfType, int* count) {
    // Index order matches the order of floats in the SF value, so component i is written and read
    // under names[i].
    static const char* const vec2[] = {"x", "y"};
    static const char* const vec3[] = {"x", "y", "z"};
    static const char* const color[] = {"r", "g", "b"};
    static const char* const rotation[] = {"x", "y", "z", "angle"};
    switch (sfType) {
    case VrmlField::SFVEC2F: *count = 2; return vec2;
    case VrmlField::SFVEC3F: *count = 3; return vec3;
    case VrmlField::SFCOLOR: *count = 3; return color;
    case VrmlField::SFROTATION: *count = 4; return rotation;
    default: *count = 0; return nullptr;
    }
}

const char* className(int typeCode) { return VrmlField::getTypeName(typeCode); }

// Pushes the prototype of a field class (undefined when unknown).
void pushPrototype(duk_context* ctx, int typeCode) {
    // Pushes the prototype pointer the heap recorded in rememberPrototypes for this type code.
    if (void* prototype = heapOf(ctx).prototype(typeCode))
        duk_push_heapptr(ctx, prototype);
    else
        duk_push_undefined(ctx);
}

// True only for an object whose prototype is exactly the recorded prototype of that field class; a
// null recorded prototype never matches.
bool hasPrototype(duk_context* ctx, duk_idx_t idx, int typeCode) {
    if (!duk_is_object(ctx, idx)) return false;
    duk_get_prototype(ctx, idx);
    const bool same = duk_get_heapptr(ctx, -1) == heapOf(ctx).prototype(typeCode) && duk_get_heapptr(ctx, -1);
    duk_pop(ctx);
    return same;
}

std::size_t nameLength(const char* name) { return std::char_traits<char>::length(name); }

// Builds a plain object with one numeric property per component, then gives it the class
// prototype; an SFRotation becomes {x, y, z, angle}.
void pushFloats(duk_context* ctx, int sfType, const float* v) {
    int n = 0;
    const char* const* names = componentNames(sfType, &n);
    duk_push_object(ctx);
    for (int i = 0; i < n; ++i) {
        duk_push_number(ctx, v[i]);
        duk_put_prop_literal_raw(ctx, -2, names[i], nameLength(names[i]));
    }
    pushPrototype(ctx, sfType);
    duk_set_prototype(ctx, -2);
}

// An MF value: an array given the MF class's prototype.
void beginMF(duk_context* ctx, int mfType) {
    duk_push_array(ctx);
    pushPrototype(ctx, mfType);
    duk_set_prototype(ctx, -2);
}

// Each element becomes its own SF class object, stored at its index in an array of the MF class.
template <typename MF>
void pushMFFloats(ScriptHeap& heap, const MF& mf, int sfType) {
    duk_context* ctx = heap.context();
    beginMF(ctx, mf.fieldType());
    for (std::size_t i = 0; i < mf.size(); ++i) {
        pushFloats(ctx, sfType, mf[i]);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
}

template <typename MF>
void pushMFScalars(duk_context* ctx, const MF& mf) {
    beginMF(ctx, mf.fieldType());
    for (std::size_t i = 0; i < mf.size(); ++i) {
        duk_push_number(ctx, static_cast<double>(*mf[i]));
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
}

}  // namespace

// For each type code from 1 to 255 that has a type name and a global constructor of that name,
// records the constructor's prototype in the heap. The prototypes are also stored in a stash array
// so they stay reachable, since a raw heap pointer does not keep the object alive.
void rememberPrototypes(duk_context* ctx) {
    duk_push_heap_stash(ctx);
    duk_push_array(ctx);
    for (int code = 1; code < 256; ++code) {
        const char* name = className(code);
        if (!name) continue;
        // When the global is missing an undefined is pushed all the same, so the single pop below
        // always balances.
        if (duk_get_global_string(ctx, name) && duk_is_function(ctx, -1)) {
            duk_get_prop_string(ctx, -1, "prototype");
            heapOf(ctx).setPrototype(code, duk_get_heapptr(ctx, -1));
            // Stack here is stash, array, constructor, prototype: the prototype goes into the
            // array at its type code.
            duk_put_prop_index(ctx, -3, static_cast<duk_uarridx_t>(code));
        }
        duk_pop(ctx);
    }
    duk_put_prop_string(ctx, -2, kPrototypes);
    duk_pop(ctx);
}

// Pushes exactly one value for the field; types without a case push undefined.
void pushField(ScriptHeap& heap, const VrmlField& field) {
    duk_context* ctx = heap.context();
    switch (field.fieldType()) {
    case VrmlField::SFBOOL: duk_push_boolean(ctx, static_cast<const VrmlSFBool&>(field).get()); break;
    case VrmlField::SFINT32: duk_push_int(ctx, static_cast<const VrmlSFInt32&>(field).get()); break;
    case VrmlField::SFFLOAT: duk_push_number(ctx, static_cast<const VrmlSFFloat&>(field).get()); break;
    case VrmlField::SFTIME: duk_push_number(ctx, static_cast<const VrmlSFTime&>(field).get()); break;
    case VrmlField::SFSTRING: {
        const std::string& s = static_cast<const VrmlSFString&>(field).get();
        duk_push_lstring(ctx, s.data(), s.size());
        break;
    }
    case VrmlField::SFVEC2F: pushFloats(ctx, VrmlField::SFVEC2F, static_cast<const VrmlSFVec2f&>(field).get()); break;
    case VrmlField::SFVEC3F: pushFloats(ctx, VrmlField::SFVEC3F, static_cast<const VrmlSFVec3f&>(field).get()); break;
    case VrmlField::SFCOLOR: pushFloats(ctx, VrmlField::SFCOLOR, static_cast<const VrmlSFColor&>(field).get()); break;
    case VrmlField::SFROTATION: pushFloats(ctx, VrmlField::SFROTATION, static_cast<const VrmlSFRotation&>(field).get()); break;
    case VrmlField::SFNODE: pushNode(heap, static_cast<const VrmlSFNode&>(field).get()); break;
    case VrmlField::SFIMAGE: {
        const auto& image = static_cast<const VrmlSFImage&>(field);
        duk_push_object(ctx);
        duk_push_int(ctx, image.width());
        duk_put_prop_string(ctx, -2, "width");
        duk_push_int(ctx, image.height());
        duk_put_prop_string(ctx, -2, "height");
        duk_push_int(ctx, image.components());
        duk_put_prop_string(ctx, -2, "comp");
        beginMF(ctx, VrmlField::MFINT32);
        const std::vector<unsigned char>& bytes = image.pixels();
        // A component count of zero is treated as one so the loop still advances.
        const std::size_t comp = image.components() > 0 ? static_cast<std::size_t>(image.components()) : 1;
        // Each pixel's bytes are packed big-endian into one integer: with 3 components, bytes 0x12
        // 0x34 0x56 give 0x123456; trailing bytes short of a full pixel are dropped.
        for (std::size_t p = 0; p + comp <= bytes.size(); p += comp) {
            std::uint32_t pixel = 0;
            for (std::size_t c = 0; c < comp; ++c) pixel = (pixel << 8) | bytes[p + c];
            duk_push_number(ctx, pixel);
            duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(p / comp));
        }
        duk_put_prop_string(ctx, -2, "array");
        pushPrototype(ctx, VrmlField::SFIMAGE);
        duk_set_prototype(ctx, -2);
        break;
    }
    case VrmlField::MFFLOAT: pushMFScalars(ctx, static_cast<const VrmlMFFloat&>(field)); break;
    case VrmlField::MFINT32: pushMFScalars(ctx, static_cast<const VrmlMFInt32&>(field)); break;
    case VrmlField::MFTIME: pushMFScalars(ctx, static_cast<const VrmlMFTime&>(field)); break;
    case VrmlField::MFVEC2F: pushMFFloats(heap, static_cast<const VrmlMFVec2f&>(field), VrmlField::SFVEC2F); break;
    case VrmlField::MFVEC3F: pushMFFloats(heap, static_cast<const VrmlMFVec3f&>(field), VrmlField::SFVEC3F); break;
    case VrmlField::MFCOLOR: pushMFFloats(heap, static_cast<const VrmlMFColor&>(field), VrmlField::SFCOLOR); break;
    case VrmlField::MFROTATION: pushMFFloats(heap, static_cast<const VrmlMFRotation&>(field), VrmlField::SFROTATION); break;
    case VrmlField::MFSTRING: {
        const auto& mf = static_cast<const VrmlMFString&>(field);
        beginMF(ctx, VrmlField::MFSTRING);
        for (std::size_t i = 0; i < mf.size(); ++i) {
            duk_push_lstring(ctx, mf[i].data(), mf[i].size());
            duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
        }
        break;
    }
    case VrmlField::MFNODE: {
        const auto& mf = static_cast<const VrmlMFNode&>(field);
        beginMF(ctx, VrmlField::MFNODE);
        for (std::size_t i = 0; i < mf.size(); ++i) {
            pushNode(heap, mf[i]);
            duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
        }
        break;
    }
    default: duk_push_undefined(ctx); break;
    }
}

namespace {

// What a protected read collects; it lives outside the engine's frames, so nothing needs destroying
// when a script error ends the read early.
struct Reading {
    // Filled inside the protected call and read afterwards by build.
    ScriptHeap* heap = nullptr;
    int idx = 0;
    int type = 0;
    std::vector<double> numbers;   // MF values
    // Filled for single SF vector values only; MF values flatten their components into numbers.
    double components[4] = {0, 0, 0, 0};   // one SF value: no allocation on the common path
    int componentCount = 0;
    std::vector<std::string> strings;
    std::vector<VrmlNodePtr> nodes;
    int width = 0, height = 0, comp = 0;
    // Set only after the whole value has been read and matched the type.
    bool fits = false;
};

// Allocation failure becomes false instead of an exception crossing the engine's frames.
template <typename T>
bool append(std::vector<T>& v, T value) noexcept {
    try {
        v.push_back(std::move(value));
        return true;
    } catch (...) {
        return false;
    }
}

// A handle whose node is gone counts as a failed read.
bool appendNode(ScriptHeap& heap, std::vector<VrmlNodePtr>& nodes, std::uint32_t handle) noexcept {
    try {
        VrmlNodePtr node = heap.heldNode(handle);
        if (!node) return false;
        nodes.push_back(std::move(node));
        return true;
    } catch (...) {
        return false;
    }
}

bool readNumber(duk_context* ctx, duk_idx_t idx, Reading& r) {
    if (!duk_is_number(ctx, idx) && !duk_is_boolean(ctx, idx)) return false;
    // Booleans count as numbers: true is 1, false 0.
    return append(r.numbers, duk_is_boolean(ctx, idx) ? (duk_get_boolean(ctx, idx) ? 1.0 : 0.0) : duk_get_number(ctx, idx));
}

bool readString(duk_context* ctx, duk_idx_t idx, Reading& r) {
    // Numbers and booleans are accepted and converted on a duplicate, so the script's own value on
    // the stack is left unchanged.
    if (!duk_is_string(ctx, idx) && !duk_is_number(ctx, idx) && !duk_is_boolean(ctx, idx)) return false;
    duk_dup(ctx, idx);
    duk_size_t length = 0;
    const char* text = duk_to_lstring(ctx, -1, &length);
    bool ok = false;
    try {
        r.strings.emplace_back(text, length);
        ok = true;
    } catch (...) {
    }
    duk_pop(ctx);
    return ok;
}

bool readNode(duk_context* ctx, duk_idx_t idx, Reading& r) {
    // null or undefined stands for no node; any other value must carry a non-zero node handle.
    if (duk_is_null_or_undefined(ctx, idx)) return append(r.nodes, VrmlNodePtr());
    const std::uint32_t handle = nodeHandle(ctx, idx);
    return handle && appendNode(*r.heap, r.nodes, handle);
}

// One SF value of an SF type at idx.
bool readOne(duk_context* ctx, duk_idx_t idx, int sfType, Reading& r) {
    // Made absolute because the reads below push values and would shift a negative index.
    idx = duk_normalize_index(ctx, idx);
    switch (sfType) {
    case VrmlField::SFBOOL:
    case VrmlField::SFINT32:
    case VrmlField::SFFLOAT:
    case VrmlField::SFTIME: return readNumber(ctx, idx, r);
    case VrmlField::SFSTRING: return readString(ctx, idx, r);
    case VrmlField::SFNODE: return readNode(ctx, idx, r);
    case VrmlField::SFVEC2F:
    case VrmlField::SFVEC3F:
    case VrmlField::SFCOLOR:
    case VrmlField::SFROTATION: {
        int n = 0;
        const char* const* names = componentNames(sfType, &n);
        if (!hasPrototype(ctx, idx, sfType)) return false;
        // Single values fill components; inside an MF value the components are flattened, so two
        // SFVec3f objects give six numbers.
        const bool single = !VrmlField::isMultiple(r.type);
        for (int i = 0; i < n; ++i) {
            duk_get_prop_literal_raw(ctx, idx, names[i], nameLength(names[i]));
            bool ok = duk_is_number(ctx, -1);
            if (ok && single)
                r.components[r.componentCount++] = duk_get_number(ctx, -1);
            else if (ok)
                ok = append(r.numbers, duk_get_number(ctx, -1));
            duk_pop(ctx);
            if (!ok) return false;
        }
        return true;
    }
    case VrmlField::SFIMAGE: {
        if (!hasPrototype(ctx, idx, VrmlField::SFIMAGE)) return false;
        duk_get_prop_string(ctx, idx, "width");
        duk_get_prop_string(ctx, idx, "height");
        duk_get_prop_string(ctx, idx, "comp");
        // Non-numeric values convert to integers using script conversion rules.
        r.width = duk_to_int(ctx, -3);
        r.height = duk_to_int(ctx, -2);
        r.comp = duk_to_int(ctx, -1);
        duk_pop_3(ctx);
        duk_get_prop_string(ctx, idx, "array");
        const duk_idx_t array = duk_get_top_index(ctx);
        // A missing or non-object array reads as no pixels.
        const duk_size_t n = duk_is_object(ctx, array) ? duk_get_length(ctx, array) : 0;
        for (duk_size_t i = 0; i < n; ++i) {
            duk_get_prop_index(ctx, array, static_cast<duk_uarridx_t>(i));
            const bool ok = append(r.numbers, duk_to_number(ctx, -1));
            duk_pop(ctx);
            if (!ok) return false;
        }
        duk_pop(ctx);
        return true;
    }
    default: return false;
    }
}

duk_ret_t readProtected(duk_context* ctx, void* data) {
    Reading& r = *static_cast<Reading*>(data);
    // An MF type code is its SF code plus 128, so the elements are read as the SF type.
    const int sfType = VrmlField::isMultiple(r.type) ? r.type - 128 : r.type;
    if (!VrmlField::isMultiple(r.type)) {
        r.fits = readOne(ctx, r.idx, sfType, r);
        return 0;
    }
    // An MF value: an array (of its MF class or a plain one), or a single value of the SF type.
    if (!duk_is_array(ctx, r.idx)) {
        r.fits = readOne(ctx, r.idx, sfType, r);
        return 0;
    }
    const duk_size_t n = duk_get_length(ctx, r.idx);
    for (duk_size_t i = 0; i < n; ++i) {
        duk_get_prop_index(ctx, r.idx, static_cast<duk_uarridx_t>(i));
        const bool ok = readOne(ctx, -1, sfType, r);
        duk_pop(ctx);
        // Any element that does not fit leaves fits false and the whole value is rejected.
        if (!ok) return 0;
    }
    r.fits = true;
    return 0;
}

template <typename T>
std::vector<T> narrowed(const std::vector<double>& v) {
    std::vector<T> out;
    out.reserve(v.size());
    for (double d : v) out.push_back(static_cast<T>(d));
    return out;
}

// NaN and values outside the 32-bit range give 0; others are truncated toward zero.
std::int32_t toInt32(double d) {
    if (!(d == d) || d > 2147483647.0 || d < -2147483648.0) return 0;
    return static_cast<std::int32_t>(d);
}

std::unique_ptr<VrmlField> build(Reading& r) {
    // Copies all four component slots; unread slots remain 0.
    auto floats = [&r](auto field) -> std::unique_ptr<VrmlField> {
        float v[4];
        for (int i = 0; i < 4; ++i) v[i] = static_cast<float>(r.components[i]);
        field->set(v);
        return field;
    };
    switch (r.type) {
    case VrmlField::SFBOOL: return std::make_unique<VrmlSFBool>(r.numbers.at(0) != 0.0);
    case VrmlField::SFINT32: return std::make_unique<VrmlSFInt32>(toInt32(r.numbers.at(0)));
    case VrmlField::SFFLOAT: return std::make_unique<VrmlSFFloat>(static_cast<float>(r.numbers.at(0)));
    case VrmlField::SFTIME: return std::make_unique<VrmlSFTime>(r.numbers.at(0));
    case VrmlField::SFSTRING: return std::make_unique<VrmlSFString>(r.strings.at(0));
    case VrmlField::SFNODE: return std::make_unique<VrmlSFNode>(r.nodes.at(0));
    case VrmlField::SFVEC2F: return floats(std::make_unique<VrmlSFVec2f>());
    case VrmlField::SFVEC3F: return floats(std::make_unique<VrmlSFVec3f>());
    case VrmlField::SFCOLOR: return floats(std::make_unique<VrmlSFColor>());
    case VrmlField::SFROTATION: return floats(std::make_unique<VrmlSFRotation>());
    case VrmlField::SFIMAGE: {
        // Width, height and a component count of 0 to 4 are checked here; the image's own set
        // decides the rest.
        if (r.width < 0 || r.height < 0 || r.comp < 0 || r.comp > 4) return nullptr;
        std::vector<unsigned char> bytes;
        for (double d : r.numbers) {
            const std::uint32_t pixel = static_cast<std::uint32_t>(static_cast<std::int64_t>(d == d ? d : 0));
            // Unpacks each pixel most significant byte first, mirroring pushField: 0x123456 with 3
            // components gives 0x12 0x34 0x56.
            for (int c = r.comp - 1; c >= 0; --c) bytes.push_back(static_cast<unsigned char>(pixel >> (8 * c)));
        }
        auto image = std::make_unique<VrmlSFImage>();
        if (!image->set(r.width, r.height, r.comp, std::move(bytes))) return nullptr;
        return image;
    }
    case VrmlField::MFFLOAT: return std::make_unique<VrmlMFFloat>(narrowed<float>(r.numbers));
    case VrmlField::MFINT32: {
        std::vector<std::int32_t> v;
        for (double d : r.numbers) v.push_back(toInt32(d));
        return std::make_unique<VrmlMFInt32>(std::move(v));
    }
    case VrmlField::MFTIME: return std::make_unique<VrmlMFTime>(r.numbers);
    case VrmlField::MFVEC2F: return std::make_unique<VrmlMFVec2f>(narrowed<float>(r.numbers));
    case VrmlField::MFVEC3F: return std::make_unique<VrmlMFVec3f>(narrowed<float>(r.numbers));
    case VrmlField::MFCOLOR: return std::make_unique<VrmlMFColor>(narrowed<float>(r.numbers));
    case VrmlField::MFROTATION: return std::make_unique<VrmlMFRotation>(narrowed<float>(r.numbers));
    case VrmlField::MFSTRING: return std::make_unique<VrmlMFString>(std::move(r.strings));
    case VrmlField::MFNODE: {
        std::vector<VrmlNodePtr> nodes;
        for (VrmlNodePtr& n : r.nodes)
            if (n) nodes.push_back(std::move(n));
        return std::make_unique<VrmlMFNode>(std::move(nodes));
    }
    default: return nullptr;
    }
}

}  // namespace

// Converts the script value at idx to a field of typeCode, or returns null when it does not match
// or reading fails. The read runs in a protected call so a script error ends it there; Duktape
// leaves one value on the stack either way, which is popped.
std::unique_ptr<VrmlField> readField(ScriptHeap& heap, int idx, int typeCode) noexcept {
    try {
        duk_context* ctx = heap.context();
        Reading r;
        r.heap = &heap;
        r.idx = static_cast<int>(duk_normalize_index(ctx, idx));
        r.type = typeCode;
        if (duk_safe_call(ctx, readProtected, &r, 0, 1) != DUK_EXEC_SUCCESS) {
            duk_pop(ctx);
            return nullptr;
        }
        duk_pop(ctx);
        if (!r.fits) return nullptr;
        return build(r);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace vrml::script
