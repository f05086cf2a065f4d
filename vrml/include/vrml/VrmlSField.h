// Single-value VRML97 fields other than SFNode: SFBool, SFInt32, SFFloat, SFTime, SFString,
// SFColor, SFVec2f, SFVec3f, SFRotation, SFImage.
#pragma once

#include "VrmlField.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Holds one bool, false by default. fieldType reports SFBOOL, and VrmlNodeSensor::isEnabled relies
// on this class when it static_casts the value at the enabled index without checking.
class VrmlSFBool final : public VrmlField {
public:
    // explicit stops a bare bool from turning into a field by implicit conversion, so a call that
    // takes a VrmlField cannot silently receive a bool.
    explicit VrmlSFBool(bool value = false) : value_(value) {}
    bool get() const { return value_; }
    void set(bool value) { value_ = value; }
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return SFBOOL; }
    bool equals(const VrmlField& other) const override;
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    bool value_;
};

// std::int32_t keeps the value exactly 32 bits wide whatever the platform's int is; the default
// value is 0.
class VrmlSFInt32 final : public VrmlField {
public:
    explicit VrmlSFInt32(std::int32_t value = 0) : value_(value) {}
    std::int32_t get() const { return value_; }
    void set(std::int32_t value) { value_ = value; }
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return SFINT32; }
    bool equals(const VrmlField& other) const override;
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    std::int32_t value_;
};

class VrmlSFFloat final : public VrmlField {
public:
    // The default value is 0. explicit keeps a plain float from converting into a field on its
    // own.
    explicit VrmlSFFloat(float value = 0) : value_(value) {}
    float get() const { return value_; }
    void set(float value) { value_ = value; }
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return SFFLOAT; }
    bool equals(const VrmlField& other) const override;
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    float value_;
};

// Keeps a double, matching the double timestamps passed to updateTime, eventIn and viewerMoved
// elsewhere in the scene.
class VrmlSFTime final : public VrmlField {
public:
    explicit VrmlSFTime(double value = 0) : value_(value) {}
    double get() const { return value_; }
    void set(double value) { value_ = value; }
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return SFTIME; }
    bool equals(const VrmlField& other) const override;
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    double value_;
};

class VrmlSFString final : public VrmlField {
public:
    // Takes the string by value and moves it in, so a temporary argument is moved rather than
    // copied; set does the same.
    explicit VrmlSFString(std::string value = {}) : value_(std::move(value)) {}
    const std::string& get() const { return value_; }
    void set(std::string value) { value_ = std::move(value); }
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return SFSTRING; }
    bool equals(const VrmlField& other) const override;
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    std::string value_;
};

// A fixed number of floats: SFColor (3), SFVec2f (2), SFVec3f (3), SFRotation (4: axis x y z, angle).
template <int N, VrmlField::VrmlFieldType Code>
class VrmlSFFloats : public VrmlField {
public:
    // Exposes N, so generic code can learn how many floats a concrete type such as VrmlSFVec3f
    // holds without naming the template argument.
    static constexpr int width = N;
    // value_{} zero-fills all N floats, so a default VrmlSFColor is 0 0 0 and a default
    // VrmlSFVec2f is 0 0. VrmlSFRotation does not use this default.
    VrmlSFFloats() : value_{} {}
    explicit VrmlSFFloats(const std::array<float, N>& value) : value_(value) {}
    const float* get() const { return value_.data(); }
    const std::array<float, N>& value() const { return value_; }
    // No range check is made; i must lie in 0..N-1.
    float operator[](int i) const { return value_[i]; }
    // Copies exactly N floats from v, so v must point to at least N readable floats. For a
    // VrmlSFVec3f it reads v[0], v[1] and v[2].
    void set(const float* v) { for (int i = 0; i < N; ++i) value_[i] = v[i]; }
    void set(const std::array<float, N>& v) { value_ = v; }
    // Declaring clone pure keeps the template abstract. Each subclass below returns a copy of its
    // own class, so a cloned VrmlSFColor stays a VrmlSFColor and does not become a bare
    // VrmlSFFloats<3, SFCOLOR>.
    std::unique_ptr<VrmlField> clone() const override = 0;  // each concrete type copies itself
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return Code; }
    bool equals(const VrmlField& other) const override;
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

protected:
    std::array<float, N> value_;
};

// These extern template declarations stop each including file from instantiating the four
// specialisations' out-of-line members. The language then requires an explicit instantiation
// definition of each one somewhere in the program.
extern template class VrmlSFFloats<3, VrmlField::SFCOLOR>;
extern template class VrmlSFFloats<2, VrmlField::SFVEC2F>;
extern template class VrmlSFFloats<3, VrmlField::SFVEC3F>;
extern template class VrmlSFFloats<4, VrmlField::SFROTATION>;

// Inherits the base constructors (all zeros, or a std::array) and adds a three-float form, so
// VrmlSFColor(1, 0.5f, 0) stores r=1, g=0.5, b=0.
class VrmlSFColor final : public VrmlSFFloats<3, VrmlField::SFCOLOR> {
public:
    using VrmlSFFloats::VrmlSFFloats;
    VrmlSFColor(float r, float g, float b) : VrmlSFFloats({r, g, b}) {}
    std::unique_ptr<VrmlField> clone() const override { return std::make_unique<VrmlSFColor>(*this); }
};
// Like VrmlSFColor, but with two floats; VrmlSFVec2f(3, 4) stores x=3, y=4.
class VrmlSFVec2f final : public VrmlSFFloats<2, VrmlField::SFVEC2F> {
public:
    using VrmlSFFloats::VrmlSFFloats;
    VrmlSFVec2f(float x, float y) : VrmlSFFloats({x, y}) {}
    std::unique_ptr<VrmlField> clone() const override { return std::make_unique<VrmlSFVec2f>(*this); }
};
// Like VrmlSFColor, but read as x y z; the default is the origin 0 0 0.
class VrmlSFVec3f final : public VrmlSFFloats<3, VrmlField::SFVEC3F> {
public:
    using VrmlSFFloats::VrmlSFFloats;
    VrmlSFVec3f(float x, float y, float z) : VrmlSFFloats({x, y, z}) {}
    std::unique_ptr<VrmlField> clone() const override { return std::make_unique<VrmlSFVec3f>(*this); }
};
// Default rotation is 0 0 1 0, as the standard's fields default it.
class VrmlSFRotation final : public VrmlSFFloats<4, VrmlField::SFROTATION> {
public:
    // Has no using-declaration, so the base's all-zero default is not reachable. Instead,
    // VrmlSFRotation() gives axis (0,0,1) with angle 0, the identity rotation.
    VrmlSFRotation() : VrmlSFFloats({0, 0, 1, 0}) {}
    explicit VrmlSFRotation(const std::array<float, 4>& v) : VrmlSFFloats(v) {}
    // The angle comes last, after the axis. For example, VrmlSFRotation(0, 1, 0, 1.5708f) turns
    // about the y axis by about a quarter turn.
    VrmlSFRotation(float x, float y, float z, float angle) : VrmlSFFloats({x, y, z, angle}) {}
    std::unique_ptr<VrmlField> clone() const override { return std::make_unique<VrmlSFRotation>(*this); }
};

// width x height pixels of 0..4 components, bottom row first, one byte per component.
// Components are 1..4 unless the image is empty (width * height == 0).
class VrmlSFImage final : public VrmlField {
public:
    // The defaulted constructor leaves width, height and components at 0 and pixels empty. That is
    // the one allowed empty image, so a default image already keeps the class's size rule.
    VrmlSFImage() = default;
    // An image whose sizes do not fit together (see set) is made empty (0 0 0).
    VrmlSFImage(int width, int height, int components, std::vector<unsigned char> pixels);
    int width() const { return width_; }
    int height() const { return height_; }
    int components() const { return components_; }
    const std::vector<unsigned char>& pixels() const { return pixels_; }
    // false (nothing changed) when pixels.size() != width * height * components or a size is out of range.
    bool set(int width, int height, int components, std::vector<unsigned char> pixels);
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return SFIMAGE; }
    bool equals(const VrmlField& other) const override;
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    // These zero defaults and the empty pixel vector form the 0 0 0 empty image. The class comment
    // allows components to be 0 only when the image is empty.
    int width_ = 0, height_ = 0, components_ = 0;
    std::vector<unsigned char> pixels_;
};
