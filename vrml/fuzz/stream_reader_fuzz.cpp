// Fuzz target: field values read from arbitrary bytes (as a VR protocol datagram delivers them) and
// the reader's primitives. Whatever the bytes, nothing reads past them, and a value that was
// accepted survives its own text, host and stream forms unchanged.
#include "ValueFieldFactory.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

constexpr int kTypeCodes[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 130, 131, 133, 135, 136, 137, 138, 139};

void check(bool condition) {
    if (!condition) std::abort();
}

void exerciseField(int code, const std::uint8_t* data, std::size_t size) {
    auto field = vrml::createValueField(code);
    check(field != nullptr);
    const auto untouched = field->clone();
    StreamReader in(data, size);
    if (!field->readSerialized(in)) {
        check(field->equals(*untouched));
        return;
    }
    check(in.position() <= size);

    StreamWriter out;
    field->serialize(out);
    auto again = vrml::createValueField(code);
    StreamReader back(out.data());
    check(again->readSerialized(back) && back.atEnd() && again->equals(*field));

    std::ostringstream text;
    field->print(text);
    field->toChain(text);

    int classId = 0;
    std::size_t rows = 0, cols = 0;
    field->getExtValueType(&classId, &rows, &cols);
    std::vector<std::uint64_t> numbers(rows * cols + 1);
    const void* hostData = numbers.data();
    const void* pointer = nullptr;
    if (classId == 1 || classId == 4) {
        check(field->getExtValue(classId, &pointer));
        hostData = pointer;
    } else {
        check(field->getExtValue(classId, numbers.data()));
    }
    auto fromHost = vrml::createValueField(code);
    check(fromHost->setExtValue(classId, rows, cols, hostData) && fromHost->equals(*field));
}

// Reads primitives in an order the bytes choose until the reader fails or the data ends.
void exercisePrimitives(const std::uint8_t* data, std::size_t size) {
    StreamReader in(data, size);
    while (in.ok() && !in.atEnd()) {
        switch (in.ReadByte() % 8) {
        case 0: in.ReadInt32(); break;
        case 1: in.ReadUInt32(); break;
        case 2: in.ReadFloat(); break;
        case 3: in.ReadDouble(); break;
        case 4: in.ReadString(); break;
        case 5: in.ReadBlob(); break;
        case 6: in.ReadCount(1 + size % 13); break;
        default: in.ReadBool(); break;
        }
        check(in.position() <= size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int code = kTypeCodes[data[0] % (sizeof kTypeCodes / sizeof kTypeCodes[0])];
    exerciseField(code, data + 1, size - 1);
    exercisePrimitives(data + 1, size - 1);
    return 0;
}
