// Camera: where a viewer looks from — a position, a viewing direction, an up vector and a zoom that
// narrows the field of view. Viewers keep it relative to the bound viewpoint, so a fresh camera
// sees exactly what the viewpoint shows.
#pragma once

#include "Matrix4x4.h"

#include <array>

namespace vrml {

using Vec3d = std::array<double, 3>;

struct Camera {
    Vec3d position{0, 0, 0};
    Vec3d direction{0, 0, -1};
    Vec3d up{0, 1, 0};
    double zoom = 1.0;

    bool operator==(const Camera&) const = default;

    // The camera seen from another coordinate system: position as a point, direction and up as
    // vectors (kept at unit length), zoom as it is.
    Camera transformed(const Matrix4x4& m) const;
    // The matrix that takes world coordinates to this camera's (looking down -Z, up +Y).
    Matrix4x4 viewing() const;
    // Right-hand side of the view: direction × up, at unit length.
    Vec3d right() const;
    // Turns direction and up about an axis through the position by angle radians.
    void turn(const Vec3d& axis, double angle);
    // Swings the camera about an axis through centre: position, direction and up all rotate.
    void orbit(const Vec3d& centre, const Vec3d& axis, double angle);
};

Vec3d normalized(const Vec3d& v, const Vec3d& fallback);
Vec3d cross(const Vec3d& a, const Vec3d& b);
double dot(const Vec3d& a, const Vec3d& b);
// v rotated about a unit axis by angle radians (Rodrigues).
Vec3d rotated(const Vec3d& v, const Vec3d& axis, double angle);

}  // namespace vrml
