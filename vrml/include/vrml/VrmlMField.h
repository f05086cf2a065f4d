// Multiple-value VRML97 fields other than MFNode. Numeric ones hold one packed array of scalars
// (a point list is 3*n floats), so a large field costs its payload and nothing more.
#pragma once

#include "VrmlField.h"

#include <cstdint>
#include <string>
#include <vector>

// Values of Width scalars of type T each: MFFloat, MFInt32, MFTime (width 1), MFVec2f (2),
// MFVec3f and MFColor (3), MFRotation (4).
template <typename T, int Width, VrmlField::VrmlFieldType Code>
class VrmlMFNumeric : public VrmlField {
public:
    using value_type = T;
    static constexpr int width = Width;
    VrmlMFNumeric() = default;
    // Drops a trailing partial value so the scalar count stays a multiple of Width. For example, 7
    // floats for a Width of 3 are resized to 7 - 7 % 3 = 6, which is two values.
    explicit VrmlMFNumeric(std::vector<T> packed) : data_(std::move(packed)) { data_.resize(data_.size() - data_.size() % Width); }
    std::size_t size() const { return data_.size() / Width; }             // number of values
    const T* get() const { return data_.data(); }                           // packed scalars
    // Points at the first scalar of value i, so a vector's components follow at offsets
    // 0..Width-1. i must be below size().
    const T* operator[](std::size_t i) const { return data_.data() + i * Width; }
    const std::vector<T>& data() const { return data_; }
    // Callers that resize through this reference must keep the count a multiple of Width.
    // Otherwise size() silently drops the remainder and the packed layout shifts.
    std::vector<T>& data() { return data_; }                                // size stays a multiple of Width
    // Truncates the same way as the constructor, so a short tail is dropped rather than rejected.
    void set(std::vector<T> packed) { data_ = std::move(packed); data_.resize(data_.size() - data_.size() % Width); }
    // Stays pure here, so the template itself cannot be instantiated as an object. The named final
    // classes below supply clone so the copy keeps its concrete type.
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
    // Scalars of consecutive values laid end to end, e.g. x0 y0 z0 x1 y1 z1 for Width 3.
    std::vector<T> data_;
};

// These declarations stop each including file from instantiating the members itself. The
// definitions are instantiated once elsewhere for exactly these seven combinations.
extern template class VrmlMFNumeric<float, 1, VrmlField::MFFLOAT>;
extern template class VrmlMFNumeric<std::int32_t, 1, VrmlField::MFINT32>;
extern template class VrmlMFNumeric<double, 1, VrmlField::MFTIME>;
extern template class VrmlMFNumeric<float, 2, VrmlField::MFVEC2F>;
extern template class VrmlMFNumeric<float, 3, VrmlField::MFVEC3F>;
extern template class VrmlMFNumeric<float, 3, VrmlField::MFCOLOR>;
extern template class VrmlMFNumeric<float, 4, VrmlField::MFROTATION>;

// Makes one concrete final class per type. It inherits the template's constructors and adds a
// clone that copies the whole object.
#define LUMORA_MF_NUMERIC(Name, T, W, Code)                                                     \
    class Name final : public VrmlMFNumeric<T, W, VrmlField::Code> {                            \
    public:                                                                                     \
        using VrmlMFNumeric::VrmlMFNumeric;                                                     \
        std::unique_ptr<VrmlField> clone() const override { return std::make_unique<Name>(*this); } \
    }
LUMORA_MF_NUMERIC(VrmlMFFloat, float, 1, MFFLOAT);
LUMORA_MF_NUMERIC(VrmlMFInt32, std::int32_t, 1, MFINT32);
LUMORA_MF_NUMERIC(VrmlMFTime, double, 1, MFTIME);
LUMORA_MF_NUMERIC(VrmlMFVec2f, float, 2, MFVEC2F);
LUMORA_MF_NUMERIC(VrmlMFVec3f, float, 3, MFVEC3F);
LUMORA_MF_NUMERIC(VrmlMFColor, float, 3, MFCOLOR);
LUMORA_MF_NUMERIC(VrmlMFRotation, float, 4, MFROTATION);
#undef LUMORA_MF_NUMERIC

class VrmlMFString final : public VrmlField {
public:
    VrmlMFString() = default;
    explicit VrmlMFString(std::vector<std::string> values) : values_(std::move(values)) {}
    std::size_t size() const { return values_.size(); }
    const std::string& operator[](std::size_t i) const { return values_[i]; }
    const std::vector<std::string>& get() const { return values_; }
    void set(std::vector<std::string> values);
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return MFSTRING; }
    bool equals(const VrmlField& other) const override;
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    std::vector<std::string> values_;
    // Mutable so the const getExtValue can fill it. Its entries point into values_' strings, so
    // they stay usable only until values_ changes.
    mutable std::vector<const char*> pointers_;  // the text array getExtValue hands out
};
