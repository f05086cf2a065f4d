/*
 * Tests the array API through its C entry points and the qlx C++ helpers: numeric arrays of every
 * full class over a table of shapes, scalars, strings, sparse, struct and cell arrays, ownership
 * of stored elements, deep copies, null and wrong-class queries, rejected stores and calloc
 * blocks. Arrays are held in ArrayPtr so each test releases what it makes. The live array and
 * block counts, taken before and after, show whether anything was left behind. Failures are
 * checked by their error identifier through errorIdOf.
 */
#include "TestSupport.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

using qlx::ArrayPtr;
using qlxtest::errorIdOf;

namespace {

// One row per full class: its id, the name className must return, the element size in bytes, and
// whether qaIsNumeric holds (logical and char do not).
struct ClassCase {
    qaClassID id;
    const char* name;
    std::size_t size;
    bool numeric;
};

const ClassCase kFullClasses[] = {
    {qaLOGICAL_CLASS, "logical", 1, false}, {qaCHAR_CLASS, "char", 1, false},
    {qaDOUBLE_CLASS, "double", 8, true},    {qaSINGLE_CLASS, "single", 4, true},
    {qaINT8_CLASS, "int8", 1, true},        {qaUINT8_CLASS, "uint8", 1, true},
    {qaINT16_CLASS, "int16", 2, true},      {qaUINT16_CLASS, "uint16", 2, true},
    {qaINT32_CLASS, "int32", 4, true},      {qaUINT32_CLASS, "uint32", 4, true},
    {qaINT64_CLASS, "int64", 8, true},      {qaUINT64_CLASS, "uint64", 8, true},
};

// m is the first dimension and n the product of all the others, so {2, 3, 4} gives n = 3 * 4 = 12
// and count 24.
struct ShapeCase {
    std::vector<qaSize> given;
    std::vector<qaSize> stored;  // trailing singletons beyond the second dropped
    qaSize m, n, count;
};

// {5} is stored as a 5x1 column. {2, 3, 1, 1} loses its trailing ones, but {2, 1, 3} keeps its
// inner one. Any zero dimension makes count 0, as {2, 2, 0, 3} with n = 2 * 0 * 3 = 0.
const ShapeCase kShapes[] = {
    {{0, 0}, {0, 0}, 0, 0, 0},
    {{1, 1}, {1, 1}, 1, 1, 1},
    {{3, 4}, {3, 4}, 3, 4, 12},
    {{0, 5}, {0, 5}, 0, 5, 0},
    {{2, 3, 4}, {2, 3, 4}, 2, 12, 24},
    {{2, 3, 1, 1}, {2, 3}, 2, 3, 6},
    {{2, 1, 3}, {2, 1, 3}, 2, 3, 6},
    {{1, 1, 1}, {1, 1}, 1, 1, 1},
    {{5}, {5, 1}, 5, 1, 5},
    {{2, 2, 0, 3}, {2, 2, 0, 3}, 2, 0, 0},
};

class FullArrayTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(FullArrayTest, EveryShapeHasItsDimensionsAndZeroedStorage) {
    const ClassCase& c = GetParam();
    EXPECT_STREQ(qlx::className(c.id), c.name);
    EXPECT_EQ(qlx::elementSize(c.id), c.size);
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(::testing::PrintToString(shape.given));
        // The shape's own dimension count is passed, so the one-dimension and trailing-singleton
        // rows exercise the padding and trimming.
        ArrayPtr a(qaCreateNumericArray(shape.given.size(), shape.given.data(), c.id, qaREAL));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(qaGetClassID(a.get()), c.id);
        EXPECT_EQ(std::vector<qaSize>(qaGetDimensions(a.get()), qaGetDimensions(a.get()) + qaGetNumberOfDimensions(a.get())),
                  shape.stored);
        EXPECT_EQ(qaGetM(a.get()), shape.m);
        EXPECT_EQ(qaGetN(a.get()), shape.n);
        EXPECT_EQ(qaGetNumberOfElements(a.get()), shape.count);
        EXPECT_EQ(qaIsEmpty(a.get()), shape.count == 0);
        EXPECT_EQ(qaIsNumeric(a.get()), c.numeric);
        EXPECT_EQ(qaIsChar(a.get()), c.id == qaCHAR_CLASS);
        EXPECT_EQ(qaIsLogical(a.get()), c.id == qaLOGICAL_CLASS);
        EXPECT_EQ(qaIsDouble(a.get()), c.id == qaDOUBLE_CLASS);
        EXPECT_FALSE(qaIsCell(a.get()) || qaIsStruct(a.get()) || qaIsSparse(a.get()) || qaIsComplex(a.get()));
        // Even an empty array has a data pointer of its class, told apart from "wrong class".
        const auto* bytes = static_cast<const unsigned char*>(qaGetData(a.get()));
        ASSERT_NE(bytes, nullptr);
        // Checks count * size bytes, so for an empty shape the loop runs zero times and only the
        // non-null pointer above is tested.
        for (qaSize i = 0; i < shape.count * c.size; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
        // qaGetPr answers only for double and qaGetLogicals only for logical; every other class
        // gets nullptr from them.
        EXPECT_EQ(qaGetPr(a.get()) != nullptr, c.id == qaDOUBLE_CLASS);
        EXPECT_EQ(qaGetLogicals(a.get()) != nullptr, c.id == qaLOGICAL_CLASS);
        EXPECT_EQ(qaGetPi(a.get()), nullptr);
        EXPECT_EQ(qaGetIr(a.get()), nullptr);
        // All-zero storage reads back as 0.0 for every class, and an empty array also answers 0.0.
        EXPECT_EQ(qaGetScalar(a.get()), 0.0);
    }
}

TEST_P(FullArrayTest, ElementsAreColumnMajorAndWritable) {
    const ClassCase& c = GetParam();
    ArrayPtr a(qaCreateNumericMatrix(2, 3, c.id, qaREAL));
    auto* bytes = static_cast<unsigned char*>(qaGetData(a.get()));
    // Element (row 1, column 2) is the sixth in column-major order.
    std::memset(bytes + 5 * c.size, 1, c.size);
    // Only the sixth element's bytes are set: for double, bytes 40 to 47 of the 48.
    for (qaSize i = 0; i < 6 * c.size; ++i) EXPECT_EQ(bytes[i], i >= 5 * c.size ? 1 : 0);
}

TEST_P(FullArrayTest, OnlyDoubleCanBeComplex) {
    const ClassCase& c = GetParam();
    // For double, qaCOMPLEX adds a separate imaginary part of four zeros.
    if (c.id == qaDOUBLE_CLASS) {
        ArrayPtr a(qaCreateNumericMatrix(2, 2, c.id, qaCOMPLEX));
        EXPECT_TRUE(qaIsComplex(a.get()));
        ASSERT_NE(qaGetPi(a.get()), nullptr);
        EXPECT_NE(qaGetPi(a.get()), qaGetPr(a.get()));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(qaGetPi(a.get())[i], 0.0);
    } else {
        // Every other class rejects complexity with QLX:wrongclass rather than ignoring it.
        EXPECT_EQ(errorIdOf([&] { qaCreateNumericMatrix(2, 2, c.id, qaCOMPLEX); }), "QLX:wrongclass");
    }
}

// Each instance is named after its class, as in
// FullArrayTest.ElementsAreColumnMajorAndWritable/int8.
INSTANTIATE_TEST_SUITE_P(Classes, FullArrayTest, ::testing::ValuesIn(kFullClasses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArrayTest, ScalarsAndTheirValues) {
    ArrayPtr d(qaCreateDoubleScalar(-2.5));
    EXPECT_EQ(qaGetScalar(d.get()), -2.5);
    EXPECT_EQ(qaGetPr(d.get())[0], -2.5);
    ArrayPtr t(qaCreateLogicalScalar(true));
    ArrayPtr f(qaCreateLogicalScalar(false));
    EXPECT_TRUE(qaIsLogicalScalarTrue(t.get()));
    EXPECT_FALSE(qaIsLogicalScalarTrue(f.get()));
    // A nonzero double is still not a logical scalar, so this is false.
    EXPECT_FALSE(qaIsLogicalScalarTrue(d.get()));
    EXPECT_EQ(qaGetScalar(t.get()), 1.0);

    // Each row writes raw into a 1x1 array of its class and expects qaGetScalar to convert it to
    // double.
    struct {
        qaClassID id;
        std::int64_t raw;
        double expected;
    } const cases[] = {{qaINT8_CLASS, -5, -5}, {qaUINT8_CLASS, 200, 200}, {qaINT16_CLASS, -300, -300},
                       {qaUINT16_CLASS, 60000, 60000}, {qaINT32_CLASS, -70000, -70000},
                       {qaUINT32_CLASS, 4000000000, 4e9}, {qaINT64_CLASS, -(std::int64_t(1) << 40), -1099511627776.0},
                       {qaCHAR_CLASS, 'A', 65}};
    for (const auto& c : cases) {
        ArrayPtr a(qaCreateNumericMatrix(1, 1, c.id, qaREAL));
        // Only elementSize bytes are copied. On a little-endian host these are the low-order ones,
        // so 200 in one byte still reads 200 as uint8, and -5 reads -5 as int8.
        std::memcpy(qaGetData(a.get()), &c.raw, qlx::elementSize(c.id));  // little-endian host
        EXPECT_EQ(qaGetScalar(a.get()), c.expected) << qlx::className(c.id);
    }
    // Single has no qaGetPr access, so its value is written through qaGetData.
    ArrayPtr single(qaCreateNumericMatrix(1, 1, qaSINGLE_CLASS, qaREAL));
    *static_cast<float*>(qaGetData(single.get())) = 0.25f;
    EXPECT_EQ(qaGetScalar(single.get()), 0.25);
}

TEST(ArrayTest, EmptyArraysOfEveryKind) {
    // One empty array of each kind, each with at least one zero dimension.
    const std::vector<ArrayPtr> empties = [] {
        std::vector<ArrayPtr> v;
        v.emplace_back(qaCreateDoubleMatrix(0, 0, qaREAL));
        v.emplace_back(qaCreateDoubleMatrix(0, 3, qaCOMPLEX));
        v.emplace_back(qaCreateLogicalMatrix(0, 0));
        v.emplace_back(qaCreateString(""));
        v.emplace_back(qaCreateCellMatrix(0, 0));
        v.emplace_back(qaCreateStructMatrix(0, 1, 0, nullptr));
        v.emplace_back(qlx::createSparse(0, 0, 0));
        const qaSize dims[] = {3, 0, 2};
        v.emplace_back(qlx::createCharArray(dims));
        v.emplace_back(qlx::createCellArray(dims));
        v.emplace_back(qlx::createStructArray(dims, {"x"}));
        return v;
    }();
    for (const auto& a : empties) {
        SCOPED_TRACE(qlx::className(qaGetClassID(a.get())));
        EXPECT_TRUE(qaIsEmpty(a.get()));
        EXPECT_EQ(qaGetNumberOfElements(a.get()), 0u);
        EXPECT_EQ(qaGetScalar(a.get()), 0.0);
        // Element 0 does not exist in an empty array, so both lookups answer nullptr whatever the
        // class.
        EXPECT_EQ(qaGetCell(a.get(), 0), nullptr);
        EXPECT_EQ(qaGetField(a.get(), 0, "x"), nullptr);
    }
    // empties[9] is the 3x0x2 struct array; its last dimension is not a singleton, so all three
    // are kept.
    EXPECT_EQ(qaGetNumberOfDimensions(empties[9].get()), 3u);
}

TEST(ArrayTest, StringsRoundTrip) {
    ArrayPtr s(qaCreateString("héllo"));  // UTF-8: six bytes
    EXPECT_EQ(qaGetM(s.get()), 1u);
    EXPECT_EQ(qaGetN(s.get()), 6u);
    char buffer[16];
    // 0 means the whole string and its terminator fit; 1 means they did not, or there was no
    // buffer.
    EXPECT_EQ(qaGetString(s.get(), buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "héllo");
    EXPECT_EQ(qaGetString(s.get(), buffer, 4), 1);  // cut: three bytes and the terminator
    EXPECT_STREQ(buffer, "h\xc3\xa9");
    // Six bytes plus the terminator is 7.
    EXPECT_EQ(qaGetString(s.get(), buffer, 7), 0);  // exactly enough room
    // Neither a zero-size buffer nor a null one can hold even the terminator.
    EXPECT_EQ(qaGetString(s.get(), buffer, 0), 1);
    EXPECT_EQ(qaGetString(s.get(), nullptr, 10), 1);

    // qaArrayToString returns a runtime block, counted by liveBlockCount until qaFree releases it.
    const std::size_t blocks = qlx::liveBlockCount();
    char* copy = qaArrayToString(s.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "héllo");
    EXPECT_EQ(qlx::liveBlockCount(), blocks + 1);
    qaFree(copy);
    EXPECT_EQ(qlx::liveBlockCount(), blocks);

    // Both an empty and a null C string make a 0x0 char array that reads back as "".
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        ArrayPtr e(qaCreateString(empty));
        EXPECT_EQ(qaGetM(e.get()), 0u);
        EXPECT_EQ(qaGetN(e.get()), 0u);
        EXPECT_EQ(qaGetString(e.get(), buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
    }
    ArrayPtr d(qaCreateDoubleScalar(1));
    std::strcpy(buffer, "old");
    // On a non-char array the read fails but still leaves an empty string, overwriting "old".
    EXPECT_EQ(qaGetString(d.get(), buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(qaArrayToString(d.get()), nullptr);
}

TEST(ArrayTest, SparseLayout) {
    // [0 2 0; 1 0 0; 0 0 3; 0 0 0] in compressed columns.
    ArrayPtr a(qlx::createSparse(4, 3, 5));
    EXPECT_TRUE(qaIsSparse(a.get()));
    EXPECT_TRUE(qaIsDouble(a.get()));
    EXPECT_FALSE(qaIsComplex(a.get()));
    EXPECT_EQ(qaGetM(a.get()), 4u);
    EXPECT_EQ(qaGetN(a.get()), 3u);
    // The element count is the full 4 * 3 = 12, not the number of stored entries.
    EXPECT_EQ(qaGetNumberOfElements(a.get()), 12u);
    EXPECT_EQ(qaGetNzmax(a.get()), 5u);
    qaIndex* jc = qaGetJc(a.get());
    qaIndex* ir = qaGetIr(a.get());
    double* pr = qaGetPr(a.get());
    ASSERT_TRUE(jc && ir && pr);
    // A fresh array has n + 1 = 4 column starts, all 0, so every column is empty.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(jc[i], 0u);
    EXPECT_EQ(qaGetScalar(a.get()), 0.0);
    // Column c holds the entries from jc[c] up to jc[c+1]: column 0 has row 1 = 1, column 1 has
    // row 0 = 2, column 2 has row 2 = 3.
    const qaIndex columns[] = {0, 1, 2, 3};
    const qaIndex rows[] = {1, 0, 2};
    const double values[] = {1, 2, 3};
    std::memcpy(jc, columns, sizeof columns);
    std::memcpy(ir, rows, sizeof rows);
    std::memcpy(pr, values, sizeof values);
    EXPECT_EQ(qaGetScalar(a.get()), 0.0);  // (1,1) holds no entry
    // Moving the first entry to row 0 puts 1 at (1,1), which qaGetScalar reads.
    ir[0] = 0;
    EXPECT_EQ(qaGetScalar(a.get()), 1.0);
    // Index data is not trusted: a column start far out of range reads nothing.
    jc[0] = 1000;
    jc[1] = 1001;
    EXPECT_EQ(qaGetScalar(a.get()), 0.0);

    // Even with nzmax 0 the row and value pointers are non-null.
    ArrayPtr none(qlx::createSparse(3, 3, 0));
    EXPECT_EQ(qaGetNzmax(none.get()), 0u);
    EXPECT_NE(qaGetIr(none.get()), nullptr);
    EXPECT_NE(qaGetPr(none.get()), nullptr);
    ArrayPtr full(qaCreateDoubleMatrix(2, 2, qaREAL));
    // A full array has no column starts and reports nzmax 0.
    EXPECT_EQ(qaGetJc(full.get()), nullptr);
    EXPECT_EQ(qaGetNzmax(full.get()), 0u);
}

TEST(ArrayTest, StructFieldsByNameAndNumber) {
    const char* names[] = {"alpha", "beta", "gamma"};
    // 2x2 elements, indexed 0 to 3, each with three fields, numbered 0 to 2.
    ArrayPtr s(qaCreateStructMatrix(2, 2, 3, names));
    EXPECT_TRUE(qaIsStruct(s.get()));
    EXPECT_EQ(qlx::numberOfFields(s.get()), 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(qlx::fieldName(s.get(), i), names[i]);
    // Field numbers outside 0 to 2 give nullptr, not an error.
    EXPECT_EQ(qlx::fieldName(s.get(), 3), nullptr);
    EXPECT_EQ(qlx::fieldName(s.get(), -1), nullptr);

    for (qaIndex e = 0; e < 4; ++e) {
        // beta is set by name and gamma by number 2. alpha is never set, so it stays nullptr.
        qaSetField(s.get(), e, "beta", qaCreateDoubleScalar(static_cast<double>(e)));
        qaSetFieldByNumber(s.get(), e, 2, qaCreateString("g"));
    }
    for (qaIndex e = 0; e < 4; ++e) {
        EXPECT_EQ(qaGetField(s.get(), e, "alpha"), nullptr);
        EXPECT_EQ(qaGetScalar(qaGetField(s.get(), e, "beta")), static_cast<double>(e));
        EXPECT_EQ(qlx::getFieldByNumber(s.get(), e, 1), qaGetField(s.get(), e, "beta"));
        EXPECT_TRUE(qaIsChar(qaGetField(s.get(), e, "gamma")));
    }
    EXPECT_EQ(qaGetField(s.get(), 0, "Beta"), nullptr);  // names match exactly
    // Past the last element, a null name and a field number past the end all answer nullptr. The
    // setters instead raise errors, as BadStoresRaiseHostErrors checks.
    EXPECT_EQ(qaGetField(s.get(), 4, "beta"), nullptr);
    EXPECT_EQ(qaGetField(s.get(), 0, nullptr), nullptr);
    EXPECT_EQ(qlx::getFieldByNumber(s.get(), 0, 3), nullptr);

    const std::size_t before = qlx::liveArrayCount();
    qaSetField(s.get(), 1, "beta", qaCreateDoubleScalar(10));  // replaces and destroys the old value
    EXPECT_EQ(qlx::liveArrayCount(), before);
    EXPECT_EQ(qaGetScalar(qaGetField(s.get(), 1, "beta")), 10.0);
    // Storing nullptr clears the field and destroys the old value, so one array fewer is live.
    qaSetField(s.get(), 1, "beta", nullptr);
    EXPECT_EQ(qlx::liveArrayCount(), before - 1);
    EXPECT_EQ(qaGetField(s.get(), 1, "beta"), nullptr);
}

TEST(ArrayTest, StructFieldNamesAreChecked) {
    // Duplicate and empty names are both rejected.
    EXPECT_EQ(errorIdOf([] { qlx::createStructArray(std::vector<qaSize>{1, 1}, {"a", "a"}); }), "QLX:invalidfieldname");
    EXPECT_EQ(errorIdOf([] { qlx::createStructArray(std::vector<qaSize>{1, 1}, {""}); }), "QLX:invalidfieldname");
    const char* withNull[] = {"a", nullptr};
    EXPECT_EQ(errorIdOf([&] { qaCreateStructMatrix(1, 1, 2, withNull); }), "QLX:invalidfieldname");
    // A nonzero field count with no names is rejected, while zero fields with no names is
    // accepted.
    EXPECT_EQ(errorIdOf([] { qaCreateStructMatrix(1, 1, 1, nullptr); }), "QLX:invalidfieldname");
    ArrayPtr none(qaCreateStructMatrix(1, 1, 0, nullptr));
    EXPECT_EQ(qlx::numberOfFields(none.get()), 0);
}

TEST(ArrayTest, CellsOwnTheirElements) {
    const std::size_t start = qlx::liveArrayCount();
    {
        ArrayPtr cell(qaCreateCellMatrix(2, 2));
        for (qaIndex i = 0; i < 4; ++i) EXPECT_EQ(qaGetCell(cell.get(), i), nullptr);
        qaArray* inner = qaCreateCellMatrix(1, 1);
        qaSetCell(inner, 0, qaCreateString("deep"));
        qaSetCell(cell.get(), 0, qaCreateDoubleScalar(1));
        qaSetCell(cell.get(), 3, inner);
        EXPECT_EQ(qaGetCell(cell.get(), 3), inner);
        // Four arrays: the outer cell, the inner cell, its string and the scalar.
        EXPECT_EQ(qlx::liveArrayCount(), start + 4);

        // An element cannot be destroyed on its own: its container still holds it.
        qaDestroyArray(inner);
        EXPECT_EQ(qaGetCell(cell.get(), 3), inner);
        EXPECT_EQ(qlx::liveArrayCount(), start + 4);

        qaSetCell(cell.get(), 0, qaCreateDoubleScalar(2));  // replaced: the old one is gone
        EXPECT_EQ(qlx::liveArrayCount(), start + 4);
        EXPECT_EQ(qaGetScalar(qaGetCell(cell.get(), 0)), 2.0);
        qaSetCell(cell.get(), 0, qaGetCell(cell.get(), 0));  // storing what is there changes nothing
        EXPECT_EQ(qaGetScalar(qaGetCell(cell.get(), 0)), 2.0);
        EXPECT_EQ(qlx::liveArrayCount(), start + 4);
    }
    EXPECT_EQ(qlx::liveArrayCount(), start);  // destroying the cell took everything in it
}

TEST(ArrayTest, AnArrayNeverGetsTwoOwners) {
    const std::size_t start = qlx::liveArrayCount();
    {
        ArrayPtr cell(qaCreateCellMatrix(1, 3));
        qaArray* value = qaCreateDoubleScalar(5);
        qaSetCell(cell.get(), 0, value);
        // The copy counts toward the cell's contents and is destroyed with it.
        qaSetCell(cell.get(), 1, value);  // already stored: the second slot gets a copy
        EXPECT_EQ(qaGetCell(cell.get(), 0), value);
        EXPECT_NE(qaGetCell(cell.get(), 1), value);
        EXPECT_EQ(qaGetScalar(qaGetCell(cell.get(), 1)), 5.0);
        qaSetCell(cell.get(), 2, cell.get());  // a container into itself: a copy, no cycle
        ASSERT_NE(qaGetCell(cell.get(), 2), cell.get());
        EXPECT_EQ(qaGetScalar(qaGetCell(qaGetCell(cell.get(), 2), 0)), 5.0);
        qaArray* inner = qaGetCell(cell.get(), 2);
        qaSetCell(inner, 2, cell.get());  // an ancestor into its descendant: a copy as well
        EXPECT_NE(qaGetCell(inner, 2), cell.get());
    }
    // Every copy made above went into the cell tree, so destroying the cell returns the count to
    // start.
    EXPECT_EQ(qlx::liveArrayCount(), start);
}

TEST(ArrayTest, DuplicateIsDeep) {
    const char* names[] = {"list"};
    ArrayPtr s(qaCreateStructMatrix(1, 1, 1, names));
    qaArray* list = qaCreateCellMatrix(1, 1);
    qaSetCell(list, 0, qaCreateDoubleScalar(1));
    // list now belongs to s. Writing into the copy's nested scalar must leave the original at 1.
    qaSetField(s.get(), 0, "list", list);
    ArrayPtr copy(qlx::duplicateArray(s.get()));
    qaArray* copiedList = qaGetField(copy.get(), 0, "list");
    ASSERT_NE(copiedList, nullptr);
    EXPECT_NE(copiedList, list);
    qaGetPr(qaGetCell(copiedList, 0))[0] = 9;
    EXPECT_EQ(qaGetScalar(qaGetCell(list, 0)), 1.0);

    // One entry: jc = {0, 1, 1} puts it in column 0, at row ir[0] = 0 (still zero), with value 4.
    ArrayPtr sparse(qlx::createSparse(2, 2, 1));
    qaGetJc(sparse.get())[1] = 1;
    qaGetJc(sparse.get())[2] = 1;
    qaGetPr(sparse.get())[0] = 4;
    ArrayPtr sparseCopy(qlx::duplicateArray(sparse.get()));
    EXPECT_TRUE(qaIsSparse(sparseCopy.get()));
    EXPECT_EQ(qaGetScalar(sparseCopy.get()), 4.0);
    EXPECT_EQ(qaGetJc(sparseCopy.get())[2], 1u);
    EXPECT_EQ(qlx::duplicateArray(nullptr), nullptr);
}

TEST(ArrayTest, DeepNestingDoesNotExhaustTheStack) {
    const std::size_t start = qlx::liveArrayCount();
    {
        ArrayPtr top(qaCreateCellMatrix(1, 1));
        qaArray* level = top.get();
        // Builds a chain of 200000 nested cells under top, 200001 in all.
        for (int i = 0; i < 200000; ++i) {
            qaArray* next = qaCreateCellMatrix(1, 1);
            qaSetCell(level, 0, next);
            level = next;
        }
        ArrayPtr copy(qlx::duplicateArray(top.get()));
        // The copy doubles the chain. Destroying both at the end of the scope must not run out of
        // stack either.
        EXPECT_EQ(qlx::liveArrayCount(), start + 2 * 200001);
    }
    EXPECT_EQ(qlx::liveArrayCount(), start);
}

TEST(ArrayTest, NullArraysAnswerNothing) {
    EXPECT_EQ(qaGetPr(nullptr), nullptr);
    EXPECT_EQ(qaGetPi(nullptr), nullptr);
    EXPECT_EQ(qaGetData(nullptr), nullptr);
    EXPECT_EQ(qaGetLogicals(nullptr), nullptr);
    EXPECT_EQ(qaGetScalar(nullptr), 0.0);
    EXPECT_EQ(qaGetM(nullptr), 0u);
    EXPECT_EQ(qaGetN(nullptr), 0u);
    EXPECT_EQ(qaGetNumberOfElements(nullptr), 0u);
    EXPECT_EQ(qaGetDimensions(nullptr), nullptr);
    EXPECT_EQ(qaGetNumberOfDimensions(nullptr), 0u);
    EXPECT_EQ(qaGetClassID(nullptr), qaUNKNOWN_CLASS);
    EXPECT_EQ(qaArrayToString(nullptr), nullptr);
    EXPECT_EQ(qaGetIr(nullptr), nullptr);
    EXPECT_EQ(qaGetJc(nullptr), nullptr);
    EXPECT_EQ(qaGetNzmax(nullptr), 0u);
    EXPECT_EQ(qaGetCell(nullptr, 0), nullptr);
    EXPECT_EQ(qaGetField(nullptr, 0, "a"), nullptr);
    EXPECT_EQ(qlx::numberOfFields(nullptr), 0);
    EXPECT_EQ(qlx::fieldName(nullptr, 0), nullptr);
    EXPECT_EQ(qlx::getFieldByNumber(nullptr, 0, 0), nullptr);
    // Every predicate answers false for null.
    for (auto test : {qaIsChar, qaIsDouble, qaIsNumeric, qaIsLogical, qaIsLogicalScalarTrue, qaIsCell, qaIsStruct,
                      qaIsEmpty, qaIsSparse, qaIsComplex})
        EXPECT_FALSE(test(nullptr));
    // The releasing calls accept null and do nothing.
    qaDestroyArray(nullptr);
    qaFree(nullptr);
    qlxMakeMemoryPersistent(nullptr);
}

TEST(ArrayTest, QueriesOfTheWrongClassAnswerNothing) {
    ArrayPtr cell(qaCreateCellMatrix(1, 1));
    ArrayPtr single(qaCreateNumericMatrix(1, 1, qaSINGLE_CLASS, qaREAL));
    const char* names[] = {"a"};
    ArrayPtr s(qaCreateStructMatrix(1, 1, 1, names));
    // Data getters refuse cells and structs. qaGetPr also refuses single, since it answers only
    // for double.
    EXPECT_EQ(qaGetPr(cell.get()), nullptr);
    EXPECT_EQ(qaGetData(cell.get()), nullptr);
    EXPECT_EQ(qaGetData(s.get()), nullptr);
    EXPECT_EQ(qaGetPr(single.get()), nullptr);
    EXPECT_EQ(qaGetLogicals(single.get()), nullptr);
    EXPECT_EQ(qaGetCell(s.get(), 0), nullptr);
    EXPECT_EQ(qaGetField(cell.get(), 0, "a"), nullptr);
    EXPECT_EQ(qaGetScalar(cell.get()), 0.0);
    EXPECT_EQ(qaGetScalar(s.get()), 0.0);
    EXPECT_EQ(qaGetIr(single.get()), nullptr);
}

// A C module may pass any int for a class or complexity; C++ cannot even form such an enum value,
// so the call goes through the C signature with ints, as it does from a C caller.
qaArray* createAsFromC(int classid, int complexity) {
    using CSignature = qaArray* (*)(qaSize, qaSize, int, int);
    // Casting the function pointer to the int signature lets the test pass class 99 and complexity
    // 7.
    return reinterpret_cast<CSignature>(&qaCreateNumericMatrix)(1, 1, classid, complexity);
}

TEST(ArrayTest, BadStoresRaiseHostErrors) {
    ArrayPtr cell(qaCreateCellMatrix(1, 2));
    ArrayPtr d(qaCreateDoubleScalar(1));
    const char* names[] = {"a"};
    ArrayPtr s(qaCreateStructMatrix(1, 2, 1, names));
    // Taken after the fixtures, so the check below shows that no failing case left an array live.
    const std::size_t start = qlx::liveArrayCount();
    struct {
        const char* what;
        std::function<void()> store;
        const char* id;
    } const cases[] = {
        {"cell store into a double", [&] { qaSetCell(d.get(), 0, nullptr); }, "QLX:wrongclass"},
        {"cell store into null", [&] { qaSetCell(nullptr, 0, nullptr); }, "QLX:wrongclass"},
        {"cell store into a struct", [&] { qaSetCell(s.get(), 0, nullptr); }, "QLX:wrongclass"},
        {"field store into a cell", [&] { qaSetField(cell.get(), 0, "a", nullptr); }, "QLX:wrongclass"},
        {"field number store into null", [&] { qaSetFieldByNumber(nullptr, 0, 0, nullptr); }, "QLX:wrongclass"},
        {"cell index past the end", [&] { qaSetCell(cell.get(), 2, nullptr); }, "QLX:indexoutofrange"},
        {"struct index past the end", [&] { qaSetField(s.get(), 2, "a", nullptr); }, "QLX:indexoutofrange"},
        {"field number past the end", [&] { qaSetFieldByNumber(s.get(), 0, 1, nullptr); }, "QLX:indexoutofrange"},
        {"negative field number", [&] { qaSetFieldByNumber(s.get(), 0, -1, nullptr); }, "QLX:indexoutofrange"},
        {"unknown field", [&] { qaSetField(s.get(), 0, "b", nullptr); }, "QLX:nosuchfield"},
        {"null field name", [&] { qaSetField(s.get(), 0, nullptr, nullptr); }, "QLX:nosuchfield"},
        {"cell class as numeric", [] { qaCreateNumericMatrix(1, 1, qaCELL_CLASS, qaREAL); }, "QLX:wrongclass"},
        {"unknown class", [] { createAsFromC(99, 0); }, "QLX:wrongclass"},
        {"unknown complexity means complex", [] { createAsFromC(qaINT8_CLASS, 7); }, "QLX:wrongclass"},
        {"too many elements", [] { qaCreateDoubleMatrix(qaSize(1) << 40, qaSize(1) << 40, qaREAL); }, "QLX:outofmemory"},
        {"too many bytes", [] { qaCreateDoubleMatrix(qaSize(1) << 62, 1, qaREAL); }, "QLX:outofmemory"},
        {"qaGetN would overflow", [] {
             // There are no elements, since the first dimension is 0. Still, n = 2^40 * 2^40 =
             // 2^80 overflows qaSize, so creation is refused as outofmemory.
             const qaSize dims[] = {0, qaSize(1) << 40, qaSize(1) << 40};
             qaCreateNumericArray(3, dims, qaUINT8_CLASS, qaREAL);
         }, "QLX:outofmemory"},
    };
    // Each case must raise a HostError carrying the listed identifier.
    for (const auto& c : cases) EXPECT_EQ(errorIdOf(c.store), c.id) << c.what;
    EXPECT_EQ(qlx::liveArrayCount(), start);

    // A failed store leaves the value with its owner.
    qaArray* value = qaCreateDoubleScalar(3);
    // Index 5 is past the 1x2 cell, so value is never stored and the test still owns it.
    EXPECT_EQ(errorIdOf([&] { qaSetCell(cell.get(), 5, value); }), "QLX:indexoutofrange");
    EXPECT_EQ(qaGetScalar(value), 3.0);
    qaDestroyArray(value);
    qaDestroyArray(value);  // a second destroy of the same array is ignored
    EXPECT_EQ(qlx::liveArrayCount(), start);
}

TEST(ArrayTest, CallocBlocksAreZeroedAndFreedOnce) {
    const std::size_t start = qlx::liveBlockCount();
    // 64 * 4 = 256 bytes, all zeroed.
    auto* block = static_cast<unsigned char*>(qaCalloc(64, 4));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(block[i], 0);
    // A zero-size request still returns a distinct, non-null block that counts as live.
    void* zero = qaCalloc(0, 8);
    EXPECT_NE(zero, nullptr);
    EXPECT_NE(zero, block);
    // (SIZE_MAX / 2) * 4 overflows size_t, so qaCalloc returns nullptr instead of raising, and no
    // block is counted.
    EXPECT_EQ(qaCalloc(SIZE_MAX / 2, 4), nullptr);  // overflowing request
    // Two blocks: block and zero.
    EXPECT_EQ(qlx::liveBlockCount(), start + 2);
    qaFree(block);
    qaFree(block);  // already freed: ignored
    int local = 0;
    qaFree(&local);  // never handed out: ignored
    qaFree(zero);
    EXPECT_EQ(qlx::liveBlockCount(), start);
}

}  // namespace
