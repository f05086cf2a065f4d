// Field values from VRML97 text. Numbers are converted where they stand and appended straight to
// the field's packed array; this loop is where a numeric world spends its parsing time.
#include "FieldValueParser.h"

#include "vrml/VrmlMField.h"
#include "vrml/VrmlSField.h"

#include <string>

namespace vrml::detail {

namespace {

// Reads a field whose elements are each `width` scalars, calling readOne once per scalar. Without
// '[' exactly `width` scalars are read, so a bare MFVec3f takes three numbers. Inside brackets the
// scalars are counted up to ']' and must come in whole groups: seven numbers in an MFVec3f fail
// with "groups of 3; this one has 7".
template <typename Read>
void readMultiple(Lexer& lexer, int width, const char* typeName, Read&& readOne)
{
    // Taken before the '[' so that the unclosed-bracket and grouping messages point at the
    // bracket, not at where reading stopped.
    const SourcePosition open = lexer.here();
    if (!lexer.accept('[')) {
        for (int k = 0; k < width; ++k) readOne();
        return;
    }
    std::size_t scalars = 0;
    while (!lexer.accept(']')) {
        // fail throws, so an unclosed list stops here instead of calling readOne at the end of the
        // text.
        if (lexer.atEnd()) lexer.fail(open, std::string("This '[' of an ") + typeName + " value is never closed.");
        readOne();
        ++scalars;
    }
    if (width > 1 && scalars % static_cast<std::size_t>(width) != 0)
        lexer.fail(open, std::string("An ") + typeName + " value needs its numbers in groups of " + std::to_string(width) +
                   "; this one has " + std::to_string(scalars) + ".");
}

template <typename MF>
void readFloats(Lexer& lexer, MF& field, const char* typeName)
{
    // The field's packed array is refilled in place; clearing it first makes the new value replace
    // the old one instead of extending it.
    auto& data = field.data();
    data.clear();
    readMultiple(lexer, MF::width, typeName, [&] { data.push_back(lexer.readFloat("the value")); });
}

void readImage(Lexer& lexer, VrmlSFImage& image)
{
    const SourcePosition at = lexer.here();
    const std::int32_t width = lexer.readInt32("the image width");
    const std::int32_t height = lexer.readInt32("the image height");
    const std::int32_t components = lexer.readInt32("the image component count");
    if (width < 0 || height < 0) lexer.fail(at, "An image cannot have a negative width or height.");
    if (components < 0 || components > 4) lexer.fail(at, "An image has 1 to 4 components per pixel.");
    const std::uint64_t pixelCount = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Zero components passed the range check above; here it is accepted only for an image with no
    // pixels, such as "0 0 0".
    if (pixelCount > 0 && components == 0) lexer.fail(at, "An image with pixels needs 1 to 4 components per pixel.");
    // Every pixel takes at least two characters of text, so a larger count cannot be there.
    if (pixelCount > 0 && pixelCount > lexer.remaining() / 2 + 1)
        lexer.fail(at, "The image is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, more than the rest of the file holds.");
    std::vector<unsigned char> bytes;
    // This reservation is only reached after the pixel count was bounded by the remaining text, so
    // the text's own size limits it.
    bytes.reserve(static_cast<std::size_t>(pixelCount) * static_cast<std::size_t>(components));
    for (std::uint64_t i = 0; i < pixelCount; ++i) {
        const std::uint32_t pixel = lexer.readPixel("an image pixel");
        // Components are taken from the most significant used byte down: with 3 components, pixel
        // 0xFF8000 gives the bytes FF, 80, 00, and any bits above the third byte are dropped.
        for (int k = components - 1; k >= 0; --k) bytes.push_back(static_cast<unsigned char>(pixel >> (8 * k)));
    }
    // Whether the three sizes and the byte count agree is decided by the image object; a false
    // result becomes a ParseError at the image's first number.
    if (!image.set(width, height, components, std::move(bytes))) lexer.fail(at, "The image's sizes do not fit together.");
}

}  // namespace

void parseFieldValue(Lexer& lexer, VrmlField& field)
{
    // Each case casts to the concrete class for its type code, so the code that fieldType()
    // reports must match the object's real class.
    switch (field.fieldType()) {
    case VrmlField::SFBOOL:
        static_cast<VrmlSFBool&>(field).set(lexer.readBool("the value"));
        return;
    case VrmlField::SFINT32:
        static_cast<VrmlSFInt32&>(field).set(lexer.readInt32("the value"));
        return;
    case VrmlField::SFFLOAT:
        static_cast<VrmlSFFloat&>(field).set(lexer.readFloat("the value"));
        return;
    case VrmlField::SFTIME:
        static_cast<VrmlSFTime&>(field).set(lexer.readDouble("the value"));
        return;
    case VrmlField::SFSTRING:
        static_cast<VrmlSFString&>(field).set(lexer.readString("the value"));
        return;
    case VrmlField::SFCOLOR:
    case VrmlField::SFVEC2F:
    case VrmlField::SFVEC3F:
    case VrmlField::SFROTATION: {
        // SFVec2f reads 2 numbers, SFRotation 4, and SFColor and SFVec3f 3; the unused slots of v
        // stay 0.
        const int n = field.fieldType() == VrmlField::SFVEC2F ? 2 : field.fieldType() == VrmlField::SFROTATION ? 4 : 3;
        float v[4] = {0, 0, 0, 0};
        for (int k = 0; k < n; ++k) v[k] = lexer.readFloat("the value");
        if (n == 2) static_cast<VrmlSFVec2f&>(field).set(v);
        else if (field.fieldType() == VrmlField::SFCOLOR) static_cast<VrmlSFColor&>(field).set(v);
        else if (field.fieldType() == VrmlField::SFVEC3F) static_cast<VrmlSFVec3f&>(field).set(v);
        else static_cast<VrmlSFRotation&>(field).set(v);
        return;
    }
    case VrmlField::SFIMAGE:
        readImage(lexer, static_cast<VrmlSFImage&>(field));
        return;
    case VrmlField::MFFLOAT:
        readFloats(lexer, static_cast<VrmlMFFloat&>(field), "MFFloat");
        return;
    case VrmlField::MFVEC2F:
        readFloats(lexer, static_cast<VrmlMFVec2f&>(field), "MFVec2f");
        return;
    case VrmlField::MFVEC3F:
        readFloats(lexer, static_cast<VrmlMFVec3f&>(field), "MFVec3f");
        return;
    case VrmlField::MFCOLOR:
        readFloats(lexer, static_cast<VrmlMFColor&>(field), "MFColor");
        return;
    case VrmlField::MFROTATION:
        readFloats(lexer, static_cast<VrmlMFRotation&>(field), "MFRotation");
        return;
    case VrmlField::MFINT32: {
        auto& data = static_cast<VrmlMFInt32&>(field).data();
        data.clear();
        // Width 1: a bare integer is one value, and any count inside brackets is accepted.
        readMultiple(lexer, 1, "MFInt32", [&] { data.push_back(lexer.readInt32("the value")); });
        return;
    }
    case VrmlField::MFTIME: {
        auto& data = static_cast<VrmlMFTime&>(field).data();
        data.clear();
        readMultiple(lexer, 1, "MFTime", [&] { data.push_back(lexer.readDouble("the value")); });
        return;
    }
    case VrmlField::MFSTRING: {
        // Strings are collected in a local vector and handed over in one set call, while the
        // numeric types fill the field's array directly.
        std::vector<std::string> values;
        readMultiple(lexer, 1, "MFString", [&] { values.push_back(lexer.readString("the value")); });
        static_cast<VrmlMFString&>(field).set(std::move(values));
        return;
    }
    default:
        // SFNode and MFNode values, and any other type code, end here with a ParseError at the
        // current position.
        lexer.fail("Node values are not read here.");
    }
}

}  // namespace vrml::detail
