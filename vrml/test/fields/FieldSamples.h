// Sample values of every value field type, chosen to include the awkward cases (extremes, -0,
// escapes, empty texts), for the field tests.
#pragma once

#include "vrml/VrmlMField.h"
#include "vrml/VrmlSField.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace fieldtest {

// Holds ten SF and eight MF value types; SFNODE and MFNODE are left out, so loops over this array
// never reach node fields.
inline constexpr std::array<int, 18> kValueTypeCodes{
    VrmlField::SFBOOL,  VrmlField::SFCOLOR,  VrmlField::SFFLOAT,    VrmlField::SFIMAGE,  VrmlField::SFINT32,
    VrmlField::SFROTATION, VrmlField::SFSTRING, VrmlField::SFTIME, VrmlField::SFVEC2F,  VrmlField::SFVEC3F,
    VrmlField::MFCOLOR, VrmlField::MFFLOAT,  VrmlField::MFINT32,    VrmlField::MFROTATION, VrmlField::MFSTRING,
    VrmlField::MFTIME,  VrmlField::MFVEC2F,  VrmlField::MFVEC3F,
};

// A value of the given type that differs from the type's default.
inline std::unique_ptr<VrmlField> sampleField(int code) {
    constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
    constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
    switch (code) {
    // Each case returns a fresh object, so callers may change it without affecting later calls.
    case VrmlField::SFBOOL: return std::make_unique<VrmlSFBool>(true);
    case VrmlField::SFCOLOR: return std::make_unique<VrmlSFColor>(0.5f, 0.25f, 1.0f);
    case VrmlField::SFFLOAT: return std::make_unique<VrmlSFFloat>(0.1f);
    case VrmlField::SFIMAGE:
        // A 2x1 image with 3 components needs 2 × 1 × 3 = 6 bytes, which is exactly the size of
        // the vector given.
        return std::make_unique<VrmlSFImage>(2, 1, 3, std::vector<unsigned char>{0xFF, 0x00, 0x00, 0x00, 0x80, 0xFF});
    case VrmlField::SFINT32: return std::make_unique<VrmlSFInt32>(i32min);
    case VrmlField::SFROTATION: return std::make_unique<VrmlSFRotation>(0.0f, 1.0f, 0.0f, 1.5708f);
    // Holds a quote, a backslash and a newline, so the printed form depends on escaping.
    case VrmlField::SFSTRING: return std::make_unique<VrmlSFString>("say \"hi\" \\ bye\nnext line");
    case VrmlField::SFTIME: return std::make_unique<VrmlSFTime>(1234567890.125);
    case VrmlField::SFVEC2F: return std::make_unique<VrmlSFVec2f>(-1.5f, 1e-30f);
    // -0.0f checks that the sign of zero survives; 3e38f lies close to the float maximum.
    case VrmlField::SFVEC3F: return std::make_unique<VrmlSFVec3f>(1.0f, -0.0f, 3e38f);
    // Six floats make two colours.
    case VrmlField::MFCOLOR: return std::make_unique<VrmlMFColor>(std::vector<float>{1, 0, 0, 0, 1, 0.5f});
    case VrmlField::MFFLOAT: return std::make_unique<VrmlMFFloat>(std::vector<float>{0.1f, -2.5f, 1e10f});
    case VrmlField::MFINT32: return std::make_unique<VrmlMFInt32>(std::vector<std::int32_t>{i32min, 0, i32max});
    case VrmlField::MFROTATION:
        // Eight floats make two rotations.
        return std::make_unique<VrmlMFRotation>(std::vector<float>{0, 0, 1, 0, 1, 0, 0, 3.14159f});
    case VrmlField::MFSTRING:
        // Includes an empty string, escapes and a line break, so printing and comparison must keep
        // element boundaries.
        return std::make_unique<VrmlMFString>(std::vector<std::string>{"a", "", "quote\"back\\slash", "line\nbreak"});
    case VrmlField::MFTIME: return std::make_unique<VrmlMFTime>(std::vector<double>{0.0, 0.1, -1e300});
    // The same six floats are grouped as three 2-vectors here and as two 3-vectors below.
    case VrmlField::MFVEC2F: return std::make_unique<VrmlMFVec2f>(std::vector<float>{1, 2, 3, 4, 5, 6});
    case VrmlField::MFVEC3F: return std::make_unique<VrmlMFVec3f>(std::vector<float>{1, 2, 3, 4, 5, 6});
    // Node types and unknown codes give nullptr; callers that dereference the result straight away
    // must pass only codes from kValueTypeCodes.
    default: return nullptr;
    }
}

// Fields are compared as text throughout these tests, so any change to print's format changes
// every expected string.
inline std::string printed(const VrmlField& f) {
    std::ostringstream os;
    f.print(os);
    return os.str();
}

inline std::string chained(const VrmlField& f) {
    std::ostringstream os;
    f.toChain(os);
    return os.str();
}

}  // namespace fieldtest
