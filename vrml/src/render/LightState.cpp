/*
 * Turns VRML light nodes into LightState values in eye coordinates, and sends a list of them to
 * the shader's light uniform arrays. lightOf checks the node type and its on field, then reads
 * each field, clamps it to its range and replaces non-finite values. Directions and positions go
 * through the given model-view matrix. uploadLights packs at most kMaxLights results into flat
 * per-field arrays.
 */
#include "LightState.h"

#include "FieldAccess.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vrml::render {
namespace {

// Normalises v, or returns fallback when its length is zero, NaN or infinite; !(len > 0) also
// catches NaN, which compares false.
Vec3 unit(const Vec3& v, const Vec3& fallback)
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0) || !std::isfinite(len)) return fallback;
    return {v[0] / len, v[1] / len, v[2] / len};
}

// Non-finite values become 0 instead of going through clamp: NaN gives 0 and 1.5 gives 1.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// Only a DirectionalLight counts here; point and spot lights never do, whatever their fields.
bool isScopedLight(const VrmlNode& node) { return node.nodeType().getName() == "DirectionalLight"; }

std::optional<LightState> lightOf(const VrmlNode& node, const Matrix4x4& modelView)
{
    const std::string& type = node.nodeType().getName();
    LightState light;
    // The type is checked before on, so a node that is no light and a light that is off both give
    // nothing.
    if (type == "DirectionalLight") light.kind = LightState::Directional;
    else if (type == "PointLight") light.kind = LightState::Point;
    else if (type == "SpotLight") light.kind = LightState::Spot;
    else return std::nullopt;
    if (!boolField(node, "on", true)) return std::nullopt;

    light.color = colorField(node, "color", {1, 1, 1});
    for (float& c : light.color) c = clamp01(c);
    light.intensity = clamp01(floatField(node, "intensity", 1));
    light.ambient = clamp01(floatField(node, "ambientIntensity", 0));
    if (light.kind != LightState::Point) {
        const Vec3 d = vec3Field(node, "direction", {0, 0, -1});
        Vec3 eye;
        // Directions go through transformVector and are normalised again, since the matrix may
        // scale; a direction that shrinks to zero or turns non-finite falls back to -z.
        modelView.transformVector(d.data(), eye.data());
        light.direction = unit(eye, {0, 0, -1});
    }
    if (light.kind != LightState::Directional) {
        const Vec3 at = vec3Field(node, "location", {0, 0, 0});
        modelView.transformPoint(at.data(), light.position.data());
        light.attenuation = vec3Field(node, "attenuation", {1, 0, 0});
        // Negative or non-finite attenuation terms become 0.
        for (float& a : light.attenuation) a = std::isfinite(a) ? std::max(a, 0.0f) : 0.0f;
        // The radius is given in the light's coordinates: scaled along with them.
        const Vec3 x{1, 0, 0};
        Vec3 scaled;
        modelView.transformVector(x.data(), scaled.data());
        // This is the length the matrix gives a unit x vector, so a uniform scale of 2 turns the
        // default radius 100 into 200. A non-finite length leaves the radius unscaled, and a
        // negative radius becomes 0.
        const float scale = std::sqrt(scaled[0] * scaled[0] + scaled[1] * scaled[1] + scaled[2] * scaled[2]);
        light.radius = std::max(floatField(node, "radius", 100), 0.0f) * (std::isfinite(scale) ? scale : 1.0f);
    }
    if (light.kind == LightState::Spot) {
        // Both angles are kept within 0 to pi/2 radians; the defaults are pi/4 for the cut-off and
        // pi/2 for the beam width.
        light.cutOff = std::clamp(floatField(node, "cutOffAngle", 0.785398f), 0.0f, 1.570796f);
        light.beamWidth = std::clamp(floatField(node, "beamWidth", 1.570796f), 0.0f, 1.570796f);
        // A beam wider than the cut-off is lit evenly up to the cut-off.
        light.beamWidth = std::min(light.beamWidth, light.cutOff);
    }
    return light;
}

void uploadLights(const ShaderProgram& program, const std::vector<LightState>& lights)
{
    const auto& at = program.at();
    // Lights past kMaxLights are dropped in list order; the arrays start zeroed, so unused slots
    // are uploaded as zeros.
    const int count = static_cast<int>(std::min<std::size_t>(lights.size(), kMaxLights));
    int kinds[kMaxLights] = {};
    float directions[3 * kMaxLights] = {}, positions[3 * kMaxLights] = {}, colors[3 * kMaxLights] = {};
    float attenuations[3 * kMaxLights] = {};
    float intensities[kMaxLights] = {}, ambients[kMaxLights] = {}, radii[kMaxLights] = {};
    float beams[kMaxLights] = {}, cutOffs[kMaxLights] = {};
    for (int i = 0; i < count; ++i) {
        const LightState& l = lights[static_cast<std::size_t>(i)];
        kinds[i] = l.kind;
        for (int k = 0; k < 3; ++k) {
            directions[3 * i + k] = l.direction[static_cast<std::size_t>(k)];
            positions[3 * i + k] = l.position[static_cast<std::size_t>(k)];
            colors[3 * i + k] = l.color[static_cast<std::size_t>(k)];
            attenuations[3 * i + k] = l.attenuation[static_cast<std::size_t>(k)];
        }
        intensities[i] = l.intensity;
        ambients[i] = l.ambient;
        radii[i] = l.radius;
        beams[i] = l.beamWidth;
        cutOffs[i] = l.cutOff;
    }
    glUniform1i(at.lightCount, count);
    // All kMaxLights slots are always uploaded; lightCount tells the shader how many of them are
    // live.
    glUniform1iv(at.lightKind, kMaxLights, kinds);
    glUniform3fv(at.lightDirection, kMaxLights, directions);
    glUniform3fv(at.lightPosition, kMaxLights, positions);
    glUniform3fv(at.lightColor, kMaxLights, colors);
    glUniform3fv(at.lightAttenuation, kMaxLights, attenuations);
    glUniform1fv(at.lightIntensity, kMaxLights, intensities);
    glUniform1fv(at.lightAmbient, kMaxLights, ambients);
    glUniform1fv(at.lightRadius, kMaxLights, radii);
    glUniform1fv(at.lightBeamWidth, kMaxLights, beams);
    glUniform1fv(at.lightCutOff, kMaxLights, cutOffs);
}

}  // namespace vrml::render
