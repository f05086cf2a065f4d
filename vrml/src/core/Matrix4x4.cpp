// 4×4 transformation matrices for Transform nodes, viewpoints and navigation.
#include "vrml/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Scales v to unit length in place. A zero vector is left as zero rather than divided by zero.
void normalize3(double v[3]) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

// Right-handed cross product a × b; for example, the x axis × the y axis gives (0, 0, 1).
void cross3(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Elements 0, 5, 10 and 15 are the diagonal of the 4×4 array, so the result is the identity
// whatever the element order.
Matrix4x4& Matrix4x4::setToIdentity() {
    m_.fill(0.0f);
    m_[0] = m_[5] = m_[10] = m_[15] = 1.0f;
    return *this;
}

// Elements 3, 7 and 11 carry the translation, set on top of an identity.
Matrix4x4& Matrix4x4::setToTranslation(const float t[3]) {
    setToIdentity();
    m_[3] = t[0];
    m_[7] = t[1];
    m_[11] = t[2];
    return *this;
}

Matrix4x4& Matrix4x4::setToScale(const float s[3]) {
    setToIdentity();
    m_[0] = s[0];
    m_[5] = s[1];
    m_[10] = s[2];
    return *this;
}

// Builds the rotation matrix from an axis and an angle in radians into the upper-left 3×3. The
// axis is normalized first, so its length does not scale the result.
Matrix4x4& Matrix4x4::setToRotation(const float axis[3], float angle) {
    setToIdentity();
    double a[3] = {axis[0], axis[1], axis[2]};
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // A zero-length or non-finite axis leaves the identity, which means no rotation.
    if (len == 0.0 || !std::isfinite(len)) return *this;
    for (double& c : a) c /= len;
    // Here t = 1 - cos. For an angle of π/2 about (0, 0, 1), c = 0 and s = 1, so (0,0) = 0, (0,1)
    // = -1 and (1,0) = 1, which turns x onto y.
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double x = a[0], y = a[1], z = a[2];
    (*this)(0, 0) = static_cast<float>(t * x * x + c);
    (*this)(0, 1) = static_cast<float>(t * x * y - s * z);
    (*this)(0, 2) = static_cast<float>(t * x * z + s * y);
    (*this)(1, 0) = static_cast<float>(t * x * y + s * z);
    (*this)(1, 1) = static_cast<float>(t * y * y + c);
    (*this)(1, 2) = static_cast<float>(t * y * z - s * x);
    (*this)(2, 0) = static_cast<float>(t * x * z - s * y);
    (*this)(2, 1) = static_cast<float>(t * y * z + s * x);
    (*this)(2, 2) = static_cast<float>(t * z * z + c);
    return *this;
}

// Builds a look-at view matrix. Its rows are the side vector s, the recomputed up vector v and the
// negated direction, so the camera looks down its -z. The last column moves the position to the
// origin.
Matrix4x4& Matrix4x4::setToViewing(const float position[3], const float direction[3], const float up[3]) {
    double f[3] = {direction[0], direction[1], direction[2]};
    double u[3] = {up[0], up[1], up[2]};
    normalize3(f);
    double s[3];
    // s = f × up, then normalized. The up vector need not be unit length or perpendicular to
    // direction. If it is parallel to direction, s is zero and normalize3 leaves it zero.
    cross3(f, u, s);
    normalize3(s);
    double v[3];
    // v = s × f is perpendicular to both and has unit length when s and f do, so the rotation rows
    // are orthonormal.
    cross3(s, f, v);
    setToIdentity();
    for (int c = 0; c < 3; ++c) {
        (*this)(0, c) = static_cast<float>(s[c]);
        (*this)(1, c) = static_cast<float>(v[c]);
        (*this)(2, c) = static_cast<float>(-f[c]);
    }
    // The translation is -R·p: rows s and v give -(s·p) and -(v·p), and row -f gives +(f·p).
    const double p[3] = {position[0], position[1], position[2]};
    (*this)(0, 3) = static_cast<float>(-(s[0] * p[0] + s[1] * p[1] + s[2] * p[2]));
    (*this)(1, 3) = static_cast<float>(-(v[0] * p[0] + v[1] * p[1] + v[2] * p[2]));
    (*this)(2, 3) = static_cast<float>(f[0] * p[0] + f[1] * p[1] + f[2] * p[2]);
    return *this;
}

// Sums are accumulated in double and rounded to float only once per element.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& rhs) const {
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += static_cast<double>((*this)(r, k)) * rhs(k, c);
            out(r, c) = static_cast<float>(sum);
        }
    return out;
}

// Works on [M | I] as a 4×8 array; once the left half is reduced to I, the right half is the
// inverse. Returns false, leaving out untouched, when a column's largest pivot is below 1e-12 or
// not finite.
bool Matrix4x4::inverse(Matrix4x4& out) const {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = (*this)(r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-12 || !std::isfinite(a[pivot][col])) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        const double d = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= d;
        for (int r = 0; r < 4; ++r) {
            // Rows that are already zero in this column need no elimination step.
            if (r == col || a[r][col] == 0.0) continue;
            const double k = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= k * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out(r, c) = static_cast<float>(a[r][c + 4]);
    return true;
}

Matrix4x4 Matrix4x4::transposed() const {
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out(r, c) = (*this)(c, r);
    return out;
}

// Applies the full matrix to (x, y, z, 1) and divides by the resulting w unless w is 0. For an
// affine matrix w is 1, so this is rotate, scale, then translate.
void Matrix4x4::transformPoint(const float in[3], float out[3]) const {
    double p[4];
    for (int r = 0; r < 4; ++r)
        p[r] = static_cast<double>((*this)(r, 0)) * in[0] + static_cast<double>((*this)(r, 1)) * in[1] +
               static_cast<double>((*this)(r, 2)) * in[2] + (*this)(r, 3);
    const double w = (p[3] != 0.0 && p[3] != 1.0) ? p[3] : 1.0;
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(p[i] / w);
}

// Uses only the upper-left 3×3, so translation is ignored, as it should be for directions.
void Matrix4x4::transformVector(const float in[3], float out[3]) const {
    double v[3];
    for (int r = 0; r < 3; ++r)
        v[r] = static_cast<double>((*this)(r, 0)) * in[0] + static_cast<double>((*this)(r, 1)) * in[1] +
               static_cast<double>((*this)(r, 2)) * in[2];
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(v[i]);
}

// Normalizing each column removes scale first, so a scaled rotation still gives its rotation
// quaternion. The output order is x, y, z, w.
void Matrix4x4::getQuaternion(float q[4]) const {
    double m[3][3];
    for (int c = 0; c < 3; ++c) {
        double col[3] = {(*this)(0, c), (*this)(1, c), (*this)(2, c)};
        normalize3(col);
        for (int r = 0; r < 3; ++r) m[r][c] = col[r];
    }
    const double trace = m[0][0] + m[1][1] + m[2][2];
    double x, y, z, w;
    // Chooses whichever of the trace and the three diagonal terms keeps s away from zero. For the
    // identity, the trace is 3, s = 4, w = 1 and x = y = z = 0.
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        w = 0.25 * s;
        x = (m[2][1] - m[1][2]) / s;
        y = (m[0][2] - m[2][0]) / s;
        z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25 * s;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25 * s;
    }
    // Renormalizes so that rounding leaves a unit quaternion.
    const double len = std::sqrt(x * x + y * y + z * z + w * w);
    q[0] = static_cast<float>(x / len);
    q[1] = static_cast<float>(y / len);
    q[2] = static_cast<float>(z / len);
    q[3] = static_cast<float>(w / len);
}

// Converts the quaternion to axis-angle: angle = 2·acos(w) and axis = (x, y, z)/sin(angle/2).
// Clamping w keeps acos in its domain after float rounding.
void Matrix4x4::getRotation(float axisAngle[4]) const {
    float q[4];
    getQuaternion(q);
    double w = std::clamp(static_cast<double>(q[3]), -1.0, 1.0);
    const double angle = 2.0 * std::acos(w);
    const double s = std::sqrt(std::max(0.0, 1.0 - w * w));
    // When w is near ±1 (an angle near 0 or a full turn), the axis has no meaning, so a zero
    // rotation about +z is reported; the identity takes this path.
    if (s < 1e-7) {
        axisAngle[0] = 0;
        axisAngle[1] = 0;
        axisAngle[2] = 1;
        axisAngle[3] = 0;
        return;
    }
    axisAngle[0] = static_cast<float>(q[0] / s);
    axisAngle[1] = static_cast<float>(q[1] / s);
    axisAngle[2] = static_cast<float>(q[2] / s);
    axisAngle[3] = static_cast<float>(angle);
}
