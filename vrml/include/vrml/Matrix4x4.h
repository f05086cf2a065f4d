// Matrix4x4: a 4×4 single-precision transformation matrix (row-major, column vectors: p' = M·p).
#pragma once

#include <array>

class Matrix4x4 {
public:
    Matrix4x4() { setToIdentity(); }
    static Matrix4x4 identity() { return Matrix4x4(); }

    float operator()(int row, int col) const { return m_[row * 4 + col]; }
    float& operator()(int row, int col) { return m_[row * 4 + col]; }
    const float* data() const { return m_.data(); }   // 16 values, row by row

    Matrix4x4& setToIdentity();
    Matrix4x4& setToTranslation(const float t[3]);
    Matrix4x4& setToScale(const float s[3]);
    // Rotation by angle (radians) about axis (need not be unit length; a zero axis gives identity).
    Matrix4x4& setToRotation(const float axis[3], float angle);
    // The viewing matrix of a camera at position looking along direction with the given up vector:
    // it maps world coordinates to camera coordinates (camera looks down -Z, up is +Y).
    Matrix4x4& setToViewing(const float position[3], const float direction[3], const float up[3]);

    Matrix4x4 operator*(const Matrix4x4& rhs) const;
    Matrix4x4& operator*=(const Matrix4x4& rhs) { return *this = *this * rhs; }
    bool operator==(const Matrix4x4& rhs) const { return m_ == rhs.m_; }

    // The inverse; false (and *this unchanged in out) when the matrix is singular.
    bool inverse(Matrix4x4& out) const;
    Matrix4x4 transposed() const;

    void transformPoint(const float in[3], float out[3]) const;   // with translation
    void transformVector(const float in[3], float out[3]) const;  // without translation

    // The rotation part as axis (unit) and angle in radians, the upper 3×3 taken as a pure rotation
    // (scale removed by normalising its columns). Identity gives axis 0 0 1, angle 0.
    void getRotation(float axisAngle[4]) const;
    // Unit quaternion x y z w of the rotation part.
    void getQuaternion(float q[4]) const;

private:
    std::array<float, 16> m_;
};
