// InstancedPrimitives: Box, Sphere, Cone and Cylinder shapes drawn many at a time. Each kind (with
// its parts switched on or off) has one unit mesh; a shape is an instance of it with the node's
// sizes folded into its placement and its material carried along, so a world of many thousand
// primitives takes a few draw calls instead of one each.
#pragma once

#include "GeometryCache.h"
#include "ShaderProgram.h"

#include "vrml/Matrix4x4.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class VrmlNode;

namespace vrml::render {

struct MaterialValues {
    Vec3 diffuse{0.8f, 0.8f, 0.8f};
    Vec3 emissive{0, 0, 0};
    Vec3 specular{0, 0, 0};
    float ambientIntensity = 0.2f;
    float shininess = 0.2f;
};

class InstancedPrimitives {
public:
    InstancedPrimitives() = default;
    ~InstancedPrimitives();   // releases the buffers: the context they were made in must be current
    InstancedPrimitives(const InstancedPrimitives&) = delete;
    InstancedPrimitives& operator=(const InstancedPrimitives&) = delete;

    // A primitive geometry node's unit mesh and the scale that makes the node's own of it; nothing
    // for other geometry.
    struct Unit {
        std::uint32_t key;   // kind and parts
        Vec3 scale;
        float radius;        // of the unit mesh around its origin
    };
    static std::optional<Unit> unitOf(const VrmlNode& geometry);

    // Starts a frame: no instances.
    void clear();
    // One instance of unit at model (the unit's scale included), lit by the lights of lightSet.
    void add(const Unit& unit, const Matrix4x4& model, const MaterialValues& material, std::size_t lightSet);
    std::size_t instances() const { return count_; }

    // Draws every instance with program (its view and projection set), setting each light set's
    // lights through setLights before its instances.
    void draw(const ShaderProgram& program, const std::function<void(std::size_t lightSet)>& setLights);

private:
    struct Batch {
        std::vector<float> data;   // kFloatsPerInstance per instance
    };
    struct UnitBuffers {
        CompiledGeometry mesh;     // the unit mesh, with the instance attributes in its vertex array
        GLuint instanceBuffer = 0;
    };
    static constexpr int kFloatsPerInstance = 32;
    UnitBuffers& buffersFor(std::uint32_t key);

    std::map<std::pair<std::uint32_t, std::size_t>, Batch> batches_;   // by unit key and light set
    std::map<std::uint32_t, UnitBuffers> units_;
    std::size_t count_ = 0;
};

}  // namespace vrml::render
