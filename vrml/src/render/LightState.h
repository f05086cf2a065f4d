// LightState: one light as the shader takes it, in eye coordinates, made from a DirectionalLight,
// PointLight or SpotLight node (or the headlight).
#pragma once

#include "Mesh.h"
#include "ShaderProgram.h"

#include "vrml/Matrix4x4.h"

#include <optional>
#include <vector>

class VrmlNode;

namespace vrml::render {

struct LightState {
    enum Kind { Directional = 0, Point = 1, Spot = 2 };
    int kind = Directional;
    Vec3 direction{0, 0, -1};   // directional and spot lights
    Vec3 position{0, 0, 0};     // point and spot lights
    Vec3 color{1, 1, 1};
    float intensity = 1;
    float ambient = 0;
    Vec3 attenuation{1, 0, 0};
    float radius = 100;
    float beamWidth = 1.570796f;
    float cutOff = 0.785398f;
};

// The light a node gives (seen through modelView), or nothing when it is no light or is off.
std::optional<LightState> lightOf(const VrmlNode& node, const Matrix4x4& modelView);
// Point and spot lights light everything within their radius; directional ones only their group.
bool isScopedLight(const VrmlNode& node);

// Sets the light uniforms (at most kMaxLights of them).
void uploadLights(const ShaderProgram& program, const std::vector<LightState>& lights);

}  // namespace vrml::render
