#include "PrimitiveMeshes.h"

#include <cmath>

namespace vrml::render {
namespace {

constexpr int kSlices = 32;
constexpr int kStacks = 16;
constexpr float kPi = 3.14159265358979f;

void addQuad(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n)
{
    m.addVertex(a, n); m.addVertex(b, n); m.addVertex(c, n);
    m.addVertex(a, n); m.addVertex(c, n); m.addVertex(d, n);
}

// A disc at height y facing up (or down), as a fan of kSlices triangles.
void addDisc(Mesh& m, float radius, float y, bool up)
{
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    for (int i = 0; i < kSlices; ++i) {
        float a0 = 2 * kPi * i / kSlices, a1 = 2 * kPi * (i + 1) / kSlices;
        Vec3 p0{radius * std::sin(a0), y, radius * std::cos(a0)};
        Vec3 p1{radius * std::sin(a1), y, radius * std::cos(a1)};
        if (up) { m.addVertex({0, y, 0}, n); m.addVertex(p0, n); m.addVertex(p1, n); }
        else    { m.addVertex({0, y, 0}, n); m.addVertex(p1, n); m.addVertex(p0, n); }
    }
}

}  // namespace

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
    auto at = [radius](int stack, int slice, Vec3& p, Vec3& n) {
        float theta = kPi * stack / kStacks;            // from the top
        float phi = 2 * kPi * slice / kSlices;
        n = {std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
        p = {radius * n[0], radius * n[1], radius * n[2]};
    };
    for (int s = 0; s < kStacks; ++s)
        for (int l = 0; l < kSlices; ++l) {
            Vec3 p[4], n[4];
            at(s, l, p[0], n[0]); at(s + 1, l, p[1], n[1]);
            at(s + 1, l + 1, p[2], n[2]); at(s, l + 1, p[3], n[3]);
            m.addVertex(p[0], n[0]); m.addVertex(p[1], n[1]); m.addVertex(p[2], n[2]);
            m.addVertex(p[0], n[0]); m.addVertex(p[2], n[2]); m.addVertex(p[3], n[3]);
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
        for (int i = 0; i < kSlices; ++i) {
            float a0 = 2 * kPi * i / kSlices, a1 = 2 * kPi * (i + 1) / kSlices, am = (a0 + a1) / 2;
            Vec3 n0{nr * std::sin(a0), ny, nr * std::cos(a0)}, n1{nr * std::sin(a1), ny, nr * std::cos(a1)};
            Vec3 nm{nr * std::sin(am), ny, nr * std::cos(am)};
            m.addVertex({0, h, 0}, nm);
            m.addVertex({bottomRadius * std::sin(a0), -h, bottomRadius * std::cos(a0)}, n0);
            m.addVertex({bottomRadius * std::sin(a1), -h, bottomRadius * std::cos(a1)}, n1);
        }
    }
    if (bottom) addDisc(m, bottomRadius, -h, false);
    return m;
}

Mesh cylinderMesh(float radius, float height, bool side, bool top, bool bottom)
{
    Mesh m;
    const float h = height / 2;
    if (side)
        for (int i = 0; i < kSlices; ++i) {
            float a0 = 2 * kPi * i / kSlices, a1 = 2 * kPi * (i + 1) / kSlices;
            Vec3 n0{std::sin(a0), 0, std::cos(a0)}, n1{std::sin(a1), 0, std::cos(a1)};
            Vec3 b0{radius * n0[0], -h, radius * n0[2]}, b1{radius * n1[0], -h, radius * n1[2]};
            Vec3 t0{b0[0], h, b0[2]}, t1{b1[0], h, b1[2]};
            m.addVertex(b0, n0); m.addVertex(b1, n1); m.addVertex(t1, n1);
            m.addVertex(b0, n0); m.addVertex(t1, n1); m.addVertex(t0, n0);
        }
    if (top) addDisc(m, radius, h, true);
    if (bottom) addDisc(m, radius, -h, false);
    return m;
}

}  // namespace vrml::render
