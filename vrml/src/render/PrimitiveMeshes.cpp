#include "PrimitiveMeshes.h"

#include <cmath>

namespace vrml::render {
namespace {

constexpr int kSlices = 32;
constexpr int kStacks = 16;
constexpr float kPi = 3.14159265358979f;

// A quad whose texture runs from a (0,0) over b (1,0) to c (1,1).
void addQuad(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n)
{
    m.addVertex(a, n, {1, 1, 1}, {0, 0}); m.addVertex(b, n, {1, 1, 1}, {1, 0}); m.addVertex(c, n, {1, 1, 1}, {1, 1});
    m.addVertex(a, n, {1, 1, 1}, {0, 0}); m.addVertex(c, n, {1, 1, 1}, {1, 1}); m.addVertex(d, n, {1, 1, 1}, {0, 1});
}

// Round surfaces wrap their texture counter-clockwise seen from above, starting and ending at the
// back (-z): slice i of kSlices lies at this angle, measured from +z towards +x.
float wrapAngle(int slice) { return kPi + 2 * kPi * static_cast<float>(slice) / kSlices; }
float wrapS(int slice) { return static_cast<float>(slice) / kSlices; }

// A disc at height y facing up (or down), as a fan of kSlices triangles. Its texture is the circle
// cut from the image, upright seen from above with -z at the top (from below with +z at the top).
void addDisc(Mesh& m, float radius, float y, bool up)
{
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    auto corner = [&](int slice) {
        const float a = wrapAngle(slice), x = std::sin(a), z = std::cos(a);
        m.addVertex({radius * x, y, radius * z}, n, {1, 1, 1}, {0.5f + x / 2, up ? 0.5f - z / 2 : 0.5f + z / 2});
    };
    for (int i = 0; i < kSlices; ++i) {
        m.addVertex({0, y, 0}, n, {1, 1, 1}, {0.5f, 0.5f});
        if (up) { corner(i); corner(i + 1); }
        else    { corner(i + 1); corner(i); }
    }
}

}  // namespace

// Each face shows the whole image upright seen from outside: the side faces with +y up, the top
// seen from above with -z up, the bottom seen from below with +z up.
Mesh boxMesh(const Vec3& size)
{
    Mesh m;
    const float x = size[0] / 2, y = size[1] / 2, z = size[2] / 2;
    addQuad(m, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, {0, 0, 1});
    addQuad(m, {x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {0, 0, -1});
    addQuad(m, {x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}, {1, 0, 0});
    addQuad(m, {-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-1, 0, 0});
    addQuad(m, {-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}, {0, 1, 0});
    addQuad(m, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0});
    return m;
}

Mesh sphereMesh(float radius)
{
    Mesh m;
    auto at = [&](int stack, int slice) {
        const float theta = kPi * static_cast<float>(stack) / kStacks;   // from the top
        const float phi = wrapAngle(slice);
        const Vec3 n{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
        m.addVertex({radius * n[0], radius * n[1], radius * n[2]}, n, {1, 1, 1},
                    {wrapS(slice), 1 - static_cast<float>(stack) / kStacks});
    };
    for (int s = 0; s < kStacks; ++s)
        for (int l = 0; l < kSlices; ++l) {
            at(s, l); at(s + 1, l); at(s + 1, l + 1);
            at(s, l); at(s + 1, l + 1); at(s, l + 1);
        }
    return m;
}

Mesh coneMesh(float bottomRadius, float height, bool side, bool bottom)
{
    Mesh m;
    const float h = height / 2;
    if (side) {
        const float len = std::sqrt(bottomRadius * bottomRadius + height * height);
        const float ny = len > 0 ? bottomRadius / len : 0, nr = len > 0 ? height / len : 0;
        auto rim = [&](int slice) {
            const float a = wrapAngle(slice);
            m.addVertex({bottomRadius * std::sin(a), -h, bottomRadius * std::cos(a)},
                        {nr * std::sin(a), ny, nr * std::cos(a)}, {1, 1, 1}, {wrapS(slice), 0});
        };
        for (int i = 0; i < kSlices; ++i) {
            const float am = (wrapAngle(i) + wrapAngle(i + 1)) / 2;
            m.addVertex({0, h, 0}, {nr * std::sin(am), ny, nr * std::cos(am)}, {1, 1, 1},
                        {(wrapS(i) + wrapS(i + 1)) / 2, 1});
            rim(i);
            rim(i + 1);
        }
    }
    if (bottom) addDisc(m, bottomRadius, -h, false);
    return m;
}

Mesh cylinderMesh(float radius, float height, bool side, bool top, bool bottom)
{
    Mesh m;
    const float h = height / 2;
    if (side) {
        auto at = [&](int slice, bool upper) {
            const float a = wrapAngle(slice);
            const Vec3 n{std::sin(a), 0, std::cos(a)};
            m.addVertex({radius * n[0], upper ? h : -h, radius * n[2]}, n, {1, 1, 1}, {wrapS(slice), upper ? 1.0f : 0.0f});
        };
        for (int i = 0; i < kSlices; ++i) {
            at(i, false); at(i + 1, false); at(i + 1, true);
            at(i, false); at(i + 1, true); at(i, true);
        }
    }
    if (top) addDisc(m, radius, h, true);
    if (bottom) addDisc(m, radius, -h, false);
    return m;
}

}  // namespace vrml::render
