/*
 * Double-precision vector helpers and the Camera moves built on them: changing a camera's frame,
 * building its viewing matrix, and turning or orbiting it. transformed and viewing narrow to float
 * arrays because Matrix4x4 takes floats. Elsewhere the code works in double. normalized returns a
 * caller-chosen fallback for zero-length, NaN or infinite vectors. transformed, turn and right
 * pass their results through it, so a degenerate input gives a chosen vector instead of NaN.
 */
#include "vrml/Camera.h"

#include <cmath>

namespace vrml {

double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3d cross(const Vec3d& a, const Vec3d& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3d normalized(const Vec3d& v, const Vec3d& fallback)
{
    const double len = std::sqrt(dot(v, v));
    // The negated test also sends a NaN length to the fallback, since NaN > 1e-12 is false.
    if (!(len > 1e-12) || !std::isfinite(len)) return fallback;
    return {v[0] / len, v[1] / len, v[2] / len};
}

Vec3d rotated(const Vec3d& v, const Vec3d& axis, double angle)
{
    const Vec3d k = normalized(axis, {0, 0, 0});
    const double c = std::cos(angle), s = std::sin(angle), kv = dot(k, v);
    const Vec3d kxv = cross(k, v);
    Vec3d out;
    // This is Rodrigues' rotation formula. For example, v=(1,0,0), k=(0,1,0) and angle π/2 give
    // c=0, s=1 and k×v=(0,0,-1), so out=(0,0,-1).
    for (int i = 0; i < 3; ++i) out[i] = v[i] * c + kxv[i] * s + k[i] * kv * (1 - c);
    return out;
}

Camera Camera::transformed(const Matrix4x4& m) const
{
    auto asFloat = [](const Vec3d& v) { return std::array<float, 3>{float(v[0]), float(v[1]), float(v[2])}; };
    std::array<float, 3> p = asFloat(position), d = asFloat(direction), u = asFloat(up), out;
    Camera c = *this;
    // The single out buffer is reused for all three results, so each one is copied out before the
    // next call overwrites it.
    m.transformPoint(p.data(), out.data());
    c.position = {out[0], out[1], out[2]};
    m.transformVector(d.data(), out.data());
    c.direction = normalized({out[0], out[1], out[2]}, {0, 0, -1});
    m.transformVector(u.data(), out.data());
    c.up = normalized({out[0], out[1], out[2]}, {0, 1, 0});
    return c;
}

Matrix4x4 Camera::viewing() const
{
    const float p[3] = {float(position[0]), float(position[1]), float(position[2])};
    const float d[3] = {float(direction[0]), float(direction[1]), float(direction[2])};
    // An up vector along the direction leaves the roll undefined: any perpendicular will do.
    Vec3d u = up;
    // Example: looking straight down with direction (0,-1,0) and up (0,1,0) gives |dot| 1. Because
    // |direction[1]| is not below 0.9, u becomes (0,0,1).
    if (std::abs(dot(normalized(direction, {0, 0, -1}), normalized(up, {0, 1, 0}))) > 0.9999)
        u = std::abs(direction[1]) < 0.9 ? Vec3d{0, 1, 0} : Vec3d{0, 0, 1};
    const float uf[3] = {float(u[0]), float(u[1]), float(u[2])};
    Matrix4x4 m;
    m.setToViewing(p, d, uf);
    return m;
}

// For the default direction (0,0,-1) and up (0,1,0), the cross product is (1,0,0).
Vec3d Camera::right() const { return normalized(cross(direction, up), {1, 0, 0}); }

void Camera::turn(const Vec3d& axis, double angle)
{
    // The fallback is the old vector, so a rotation that degenerates leaves direction or up
    // unchanged.
    direction = normalized(rotated(direction, axis, angle), direction);
    up = normalized(rotated(up, axis, angle), up);
}

void Camera::orbit(const Vec3d& centre, const Vec3d& axis, double angle)
{
    const Vec3d v{centre[0] - position[0], centre[1] - position[1], centre[2] - position[2]};
    const Vec3d v2 = rotated(v, axis, angle);
    position = {centre[0] - v2[0], centre[1] - v2[1], centre[2] - v2[2]};
    // The offset to centre is rotated and the camera is turned by the same angle. As a result, the
    // camera still looks at centre the same way it did before the orbit.
    turn(axis, angle);
}

}  // namespace vrml
