// VrmlField: the abstract value of one VRML97 field or event, with its text, host and stream forms.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

class StreamWriter;
class StreamReader;

class VrmlField {
public:
    // Type codes: a multiple-value type is its single-value code + 128 (SFNode 6, MFNode 134).
    enum VrmlFieldType : int {
        NO_FIELD = 0,
        SFBOOL = 1,
        SFCOLOR = 2,
        SFFLOAT = 3,
        SFIMAGE = 4,
        SFINT32 = 5,
        SFNODE = 6,
        SFROTATION = 7,
        SFSTRING = 8,
        SFTIME = 9,
        SFVEC2F = 10,
        SFVEC3F = 11,
        MFCOLOR = 128 + SFCOLOR,
        MFFLOAT = 128 + SFFLOAT,
        MFINT32 = 128 + SFINT32,
        MFNODE = 128 + SFNODE,
        MFROTATION = 128 + SFROTATION,
        MFSTRING = 128 + SFSTRING,
        MFTIME = 128 + SFTIME,
        MFVEC2F = 128 + SFVEC2F,
        MFVEC3F = 128 + SFVEC3F,
    };

    virtual ~VrmlField() = default;

    virtual std::unique_ptr<VrmlField> clone() const = 0;
    // The value in VRML97 syntax, as it stands after the field name in a file.
    virtual std::ostream& print(std::ostream& os) const = 0;
    // The value in the simple-chain text (docs/simple-chain.md).
    virtual std::ostream& toChain(std::ostream& os) const;
    virtual VrmlFieldType fieldType() const = 0;
    virtual bool equals(const VrmlField& other) const = 0;
    virtual bool hasChildren() const { return false; }

    // Host value interface (class identifiers of qlx.h: cell 1, logical 3, char 4, double 6,
    // single 7, int8..uint64 8..15). docs/fields.md lists the mapping of every field type.
    //  getExtValueType: the class and shape in which the value is naturally given.
    //  getExtValue: numeric/logical classes write rows*cols elements of that class column-major at
    //    dest; char stores a `const char*` (terminated text) at dest; cell stores a
    //    `const char* const*` (rows*cols texts) at dest. Texts stay owned by the field and live
    //    until the field changes. false when the field cannot be given in that class.
    //  setExtValue: char data is one terminated text; cell data is `const char* const*` with
    //    rows*cols texts (nullptr when empty); other classes pass their raw column-major data.
    //    true when the value was accepted; on false the field keeps its value.
    virtual void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const = 0;
    virtual bool getExtValue(int classId, void* dest) const = 0;
    virtual bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) = 0;

    // Binary form for the VR protocol; readSerialized never reads beyond the reader's data and
    // leaves the field unchanged when the data is short or malformed.
    virtual void serialize(StreamWriter& out) const = 0;
    virtual bool readSerialized(StreamReader& in) = 0;

    const char* fieldTypeName() const { return getTypeName(fieldType()); }
    static const char* getTypeName(int typeCode);                 // nullptr for an unknown code
    static VrmlFieldType typeFromName(std::string_view name);      // NO_FIELD when unknown
    static std::unique_ptr<VrmlField> create(int typeCode);        // nullptr for an unknown code
    static bool isMultiple(int typeCode) { return typeCode > 128; }
};

std::ostream& operator<<(std::ostream& os, const VrmlField& f);
