// FieldAccess: typed reads of a node's fields by name, with the VRML97 default when the node has no
// such field or a field of another type (a PROTO interface can give anything).
#pragma once

#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeProto.h"
#include "vrml/fields.h"

#include <array>
#include <cstdint>
#include <vector>
#include <string_view>

namespace vrml::render {

// What a node stands for when drawn: a PROTO instance is drawn as the first node of its body.
inline VrmlNode* effectiveNode(VrmlNode* node)
{
    for (int hops = 0; node && hops < 64; ++hops) {
        VrmlNodeProto* proto = node->toProto();
        if (!proto) return node;
        node = proto->primaryNode();
    }
    return nullptr;
}

template <typename F> const F* fieldOf(const VrmlNode& node, std::string_view name)
{
    return dynamic_cast<const F*>(node.getField(name));
}

inline float floatField(const VrmlNode& node, std::string_view name, float fallback)
{
    const auto* f = fieldOf<VrmlSFFloat>(node, name);
    return f ? f->get() : fallback;
}

inline bool boolField(const VrmlNode& node, std::string_view name, bool fallback)
{
    const auto* f = fieldOf<VrmlSFBool>(node, name);
    return f ? f->get() : fallback;
}

inline int intField(const VrmlNode& node, std::string_view name, int fallback)
{
    const auto* f = fieldOf<VrmlSFInt32>(node, name);
    return f ? f->get() : fallback;
}

template <typename F, std::size_t N>
std::array<float, N> floatsField(const VrmlNode& node, std::string_view name, std::array<float, N> fallback)
{
    const auto* f = fieldOf<F>(node, name);
    if (!f) return fallback;
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = f->get()[i];
    return out;
}

inline std::array<float, 3> vec3Field(const VrmlNode& node, std::string_view name, std::array<float, 3> fallback)
{
    return floatsField<VrmlSFVec3f, 3>(node, name, fallback);
}

inline std::array<float, 3> colorField(const VrmlNode& node, std::string_view name, std::array<float, 3> fallback)
{
    return floatsField<VrmlSFColor, 3>(node, name, fallback);
}

// The node held in an SFNode field, as drawn (see effectiveNode); nullptr when there is none.
inline VrmlNode* nodeField(const VrmlNode& node, std::string_view name)
{
    const auto* f = fieldOf<VrmlSFNode>(node, name);
    return f ? effectiveNode(f->get().get()) : nullptr;
}

// The packed floats of an MFVec3f, MFColor or MFVec2f field of holder (a Coordinate, Color, Normal
// or TextureCoordinate node), or nullptr when there is none.
inline const std::vector<float>* packedFloats(const VrmlNode* holder, std::string_view field)
{
    if (!holder) return nullptr;
    if (const auto* f = fieldOf<VrmlMFVec3f>(*holder, field)) return &f->data();
    if (const auto* c = fieldOf<VrmlMFColor>(*holder, field)) return &c->data();
    if (const auto* t = fieldOf<VrmlMFVec2f>(*holder, field)) return &t->data();
    return nullptr;
}

// The values of an MFInt32 field (empty when there is none).
inline const std::vector<std::int32_t>& int32s(const VrmlNode& node, std::string_view field)
{
    static const std::vector<std::int32_t> none;
    const auto* f = fieldOf<VrmlMFInt32>(node, field);
    return f ? f->data() : none;
}

// Entry i of a packed list of width-float entries, or false when i lies outside it.
template <std::size_t N>
bool entryAt(const std::vector<float>* list, std::int64_t i, std::array<float, N>& out)
{
    if (!list || i < 0 || static_cast<std::size_t>(i) >= list->size() / N) return false;
    for (std::size_t k = 0; k < N; ++k) out[k] = (*list)[static_cast<std::size_t>(i) * N + k];
    return true;
}

}  // namespace vrml::render
