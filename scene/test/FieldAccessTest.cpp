// Reading and writing node fields through tarnview: every field type with each class it accepts,
// the data-type preferences, events at the World's time, node queries and the errors in their order.
#include "SceneTestSupport.h"

#include <functional>

using namespace scenetest;

namespace {

// Builds the expected read-back for a single-class value. The numbers are in column-major order,
// so single(2, 3, {1, 4, 2, 5, 3, 6}) is the matrix [1 2 3; 4 5 6]. Integer and time fields have
// their own helpers below.
HostValue single(qaSize rows, qaSize columns, std::vector<double> numbers) {
    return {qaSINGLE_CLASS, rows, columns, std::move(numbers), {}};
}
// Expected read-back for fields that come back as double, which here are SFImage, SFTime and
// MFTime.
HostValue dbl(qaSize rows, qaSize columns, std::vector<double> numbers) {
    return {qaDOUBLE_CLASS, rows, columns, std::move(numbers), {}};
}
// Expected read-back for SFInt32 and MFInt32. The numbers are kept as doubles, and their class is
// int32.
HostValue int32s(qaSize rows, qaSize columns, std::vector<double> numbers) {
    return {qaINT32_CLASS, rows, columns, std::move(numbers), {}};
}
// Expected logical 1x1. true is stored as 1.0 and false as 0.0.
HostValue truth(bool value) { return {qaLOGICAL_CLASS, 1, 1, {value ? 1.0 : 0.0}, {}}; }
// Expected char row. An empty string gives a 0x0 char value rather than 1x0, because rows drop to
// 0 and columns equal the length.
HostValue text(const std::string& t) { return {qaCHAR_CLASS, t.empty() ? 0u : 1u, t.size(), {}, {t}}; }
// Expected cell column of strings. An empty list gives a 0x1 cell, which is how an empty MFString
// or MFNode reads back.
HostValue texts(std::vector<std::string> t) { return {qaCELL_CLASS, t.size(), 1, {}, std::move(t)}; }

// The size is taken before the vector is moved. Function arguments are evaluated in an unspecified
// order, so reading values.size() inside the call could see an already moved-from vector.
qaArray* row(qaClassID classId, std::vector<double> values) {
    const qaSize n = values.size();
    return numeric(classId, 1, n, std::move(values));
}
// Same as row, but shapes the n values as an n x 1 column.
qaArray* col(qaClassID classId, std::vector<double> values) {
    const qaSize n = values.size();
    return numeric(classId, n, 1, std::move(values));
}
// A 1x1 numeric array of the given class.
qaArray* scalar(qaClassID classId, double value) { return numeric(classId, 1, 1, {value}); }

// Each test gets its own fixture object, so every test starts from a freshly opened World of the
// fixture file.
class FieldAccessTest : public ::testing::Test {
protected:
    // Opens the fixture, which defines the nodes named Values, Mover, Body, Paint, Clock, Path,
    // Holder and Note that the tests address.
    void SetUp() override { world = tv.open(fixture("every_field_type.wrl")); }

    Tarnview tv;
    // The World handle is the number returned by open, and the commands take it back as their
    // number argument.
    double world = 0;
};

// One write-then-read check. field names a field of the node Values, value builds the array to
// write, and readBack is the class, shape and contents expected afterwards.
struct WriteCase {
    const char* field;
    // A factory rather than an array, so each case builds its input only when it runs.
    std::function<qaArray*()> value;
    HostValue readBack;
};

// Field Values.<type> of the fixture, written in each class the type accepts, reads back in its
// natural class and shape.
TEST_F(FieldAccessTest, EveryFieldTypeTakesEachAcceptedClass) {
    // The cases show several conversions. SFBool takes logicals, any numeric 0 or 1, and "false"
    // or "TRUE" in either case. SFInt32 takes both ends of the int32 range. An MF value given as a
    // flat row or column is cut into tuples, so row {1..6} for mfvec3f reads back as 2x3. An empty
    // MF value reads back as 0 rows.
    const WriteCase cases[] = {
        {"sfbool", [] { return logicals(1, 1, {false}); }, truth(false)},
        {"sfbool", [] { return scalar(qaDOUBLE_CLASS, 1); }, truth(true)},
        {"sfbool", [] { return scalar(qaINT8_CLASS, 0); }, truth(false)},
        {"sfbool", [] { return scalar(qaUINT64_CLASS, 1); }, truth(true)},
        {"sfbool", [] { return qaCreateString("false"); }, truth(false)},
        {"sfbool", [] { return qaCreateString("TRUE"); }, truth(true)},
        {"sfcolor", [] { return row(qaDOUBLE_CLASS, {0.5, 0.25, 1}); }, single(1, 3, {0.5, 0.25, 1})},
        {"sfcolor", [] { return col(qaSINGLE_CLASS, {1, 0, 0.5}); }, single(1, 3, {1, 0, 0.5})},
        {"sfcolor", [] { return row(qaUINT8_CLASS, {0, 1, 1}); }, single(1, 3, {0, 1, 1})},
        {"sffloat", [] { return scalar(qaDOUBLE_CLASS, 0.25); }, single(1, 1, {0.25})},
        {"sffloat", [] { return scalar(qaINT16_CLASS, -3); }, single(1, 1, {-3})},
        {"sfimage", [] { return row(qaDOUBLE_CLASS, {1, 2, 1, 200, 7}); }, dbl(1, 5, {1, 2, 1, 200, 7})},
        {"sfimage", [] { return col(qaUINT8_CLASS, {1, 1, 2, 255}); }, dbl(1, 4, {1, 1, 2, 255})},
        {"sfimage", [] { return row(qaDOUBLE_CLASS, {0, 0, 0}); }, dbl(1, 3, {0, 0, 0})},
        {"sfint32", [] { return scalar(qaDOUBLE_CLASS, 42); }, int32s(1, 1, {42})},
        {"sfint32", [] { return scalar(qaINT32_CLASS, -5); }, int32s(1, 1, {-5})},
        {"sfint32", [] { return scalar(qaINT64_CLASS, 2147483647); }, int32s(1, 1, {2147483647})},
        {"sfint32", [] { return scalar(qaDOUBLE_CLASS, -2147483648.0); }, int32s(1, 1, {-2147483648.0})},
        {"sfint32", [] { return scalar(qaSINGLE_CLASS, 3); }, int32s(1, 1, {3})},
        {"sfnode", [] { return qaCreateString("Paint"); }, text("Paint")},
        {"sfnode", [] { return qaCreateString(""); }, text("")},
        {"sfrotation", [] { return col(qaDOUBLE_CLASS, {0, 0, 1, 0.5}); }, single(1, 4, {0, 0, 1, 0.5})},
        {"sfrotation", [] { return row(qaSINGLE_CLASS, {1, 0, 0, -1}); }, single(1, 4, {1, 0, 0, -1})},
        {"sfstring", [] { return qaCreateString("with spaces \"and\" quotes"); }, text("with spaces \"and\" quotes")},
        {"sfstring", [] { return textCell({"from a cell"}); }, text("from a cell")},
        {"sfstring", [] { return qaCreateString(""); }, text("")},
        {"sftime", [] { return scalar(qaDOUBLE_CLASS, 12.125); }, dbl(1, 1, {12.125})},
        {"sftime", [] { return scalar(qaSINGLE_CLASS, 0.5); }, dbl(1, 1, {0.5})},
        {"sftime", [] { return scalar(qaINT32_CLASS, 7); }, dbl(1, 1, {7})},
        {"sfvec2f", [] { return row(qaDOUBLE_CLASS, {3, 4}); }, single(1, 2, {3, 4})},
        {"sfvec2f", [] { return col(qaINT16_CLASS, {-1, 2}); }, single(1, 2, {-1, 2})},
        {"mfcolor", [] { return numeric(qaDOUBLE_CLASS, 2, 3, {1, 0, 0, 1, 0.5, 0.5}); },
         single(2, 3, {1, 0, 0, 1, 0.5, 0.5})},
        {"mfcolor", [] { return row(qaSINGLE_CLASS, {1, 0, 0.5, 0, 1, 0.5}); }, single(2, 3, {1, 0, 0, 1, 0.5, 0.5})},
        {"mffloat", [] { return col(qaDOUBLE_CLASS, {1.5, -2, 3}); }, single(3, 1, {1.5, -2, 3})},
        {"mffloat", [] { return row(qaINT32_CLASS, {4, 5}); }, single(2, 1, {4, 5})},
        {"mffloat", [] { return qaCreateDoubleMatrix(0, 0, qaREAL); }, single(0, 1, {})},
        {"mfint32", [] { return col(qaINT32_CLASS, {9, -9}); }, int32s(2, 1, {9, -9})},
        {"mfint32", [] { return row(qaDOUBLE_CLASS, {1, 2, 3, 4}); }, int32s(4, 1, {1, 2, 3, 4})},
        {"mfint32", [] { return qaCreateCellMatrix(0, 0); }, int32s(0, 1, {})},
        {"mfnode", [] { return textCell({"Paint", "Body"}); }, texts({"Paint", "Body"})},
        {"mfrotation", [] { return numeric(qaDOUBLE_CLASS, 2, 4, {0, 1, 1, 0, 0, 0, 0.5, 1}); },
         single(2, 4, {0, 1, 1, 0, 0, 0, 0.5, 1})},
        {"mfstring", [] { return textCell({"x", "yy", "zzz"}); }, texts({"x", "yy", "zzz"})},
        {"mfstring", [] { return textCell({"down", "column"}, true); }, texts({"down", "column"})},
        {"mfstring", [] { return qaCreateString("solo"); }, texts({"solo"})},
        {"mfstring", [] { return qaCreateCellMatrix(0, 0); }, texts({})},
        {"mftime", [] { return row(qaDOUBLE_CLASS, {0.5, 1e9}); }, dbl(2, 1, {0.5, 1e9})},
        {"mfvec2f", [] { return numeric(qaSINGLE_CLASS, 3, 2, {1, 2, 3, 4, 5, 6}); }, single(3, 2, {1, 2, 3, 4, 5, 6})},
        {"mfvec2f", [] { return col(qaDOUBLE_CLASS, {1, 4, 2, 5}); }, single(2, 2, {1, 2, 4, 5})},
        {"mfvec3f", [] { return numeric(qaINT32_CLASS, 2, 3, {1, 4, 2, 5, 3, 6}); }, single(2, 3, {1, 4, 2, 5, 3, 6})},
        {"mfvec3f", [] { return row(qaDOUBLE_CLASS, {1, 2, 3, 4, 5, 6}); }, single(2, 3, {1, 4, 2, 5, 3, 6})},
        {"mfvec3f", [] { return qaCreateDoubleMatrix(0, 3, qaREAL); }, single(0, 3, {})},
    };
    // Cases run one after another on the same World. Several cases write the same field, so each
    // read must show that case's value, not the fixture's or a previous case's.
    for (const auto& c : cases) {
        // Labels a failure with the field name, since the loop does not stop at the first
        // mismatch.
        SCOPED_TRACE(c.field);
        tv.set(world, "Values", c.field, c.value());
        // Reads the field back through the same node and field names and compares class, shape and
        // contents with the expected value.
        EXPECT_TRUE(sameValue(tv.getValue(world, "Values", c.field), c.readBack));
    }
}

// SFVec3f must accept all ten numeric classes in both orientations, and always read back as a 1x3
// single row.
TEST_F(FieldAccessTest, Vec3fTakesEveryNumericClassAsRowOrColumn) {
    for (qaClassID classId : {qaDOUBLE_CLASS, qaSINGLE_CLASS, qaINT8_CLASS, qaUINT8_CLASS, qaINT16_CLASS,
                              qaUINT16_CLASS, qaINT32_CLASS, qaUINT32_CLASS, qaINT64_CLASS, qaUINT64_CLASS}) {
        // Names the class in a failure, since the loop checks ten classes in turn.
        SCOPED_TRACE(qlx::className(classId));
        tv.set(world, "Mover", "translation", row(classId, {1, 2, 3}));
        // A 1x3 row reads back unchanged, as single.
        EXPECT_TRUE(sameValue(tv.getValue(world, "Mover", "translation"), single(1, 3, {1, 2, 3})));
        tv.set(world, "Mover", "translation", col(classId, {4, 5, 6}));
        // A 3x1 column is flattened to the same 1x3 row, so orientation is not kept.
        EXPECT_TRUE(sameValue(tv.getValue(world, "Mover", "translation"), single(1, 3, {4, 5, 6})));
    }
}

// Each bad write must raise VR:invfieldval and leave the field exactly as it was before.
TEST_F(FieldAccessTest, RejectedValuesLeaveTheFieldAsItWas) {
    struct Case {
        const char* field;
        std::function<qaArray*()> value;
        const char* message;
    };
    // Wrong length, wrong class, non-integers and 2147483648 (one past the int32 maximum) are
    // rejected. So are SFBool values other than 0 or 1 and unknown node names. For SFImage, {2, 2,
    // 1, 0} declares a 2x2 image of one component but gives one pixel instead of four. Sparse
    // input has its own message under the same identifier.
    const Case cases[] = {
        {"sfvec3f", [] { return row(qaDOUBLE_CLASS, {1, 2}); }, "Invalid value for field 'sfvec3f' of type SFVec3f."},
        {"sfvec3f", [] { return logicals(1, 3, {true, false, true}); }, "Invalid value for field 'sfvec3f' of type SFVec3f."},
        {"sfvec3f", [] { return qaCreateString("1 2 3"); }, "Invalid value for field 'sfvec3f' of type SFVec3f."},
        {"sfint32", [] { return scalar(qaDOUBLE_CLASS, 1.5); }, "Invalid value for field 'sfint32' of type SFInt32."},
        {"sfint32", [] { return scalar(qaDOUBLE_CLASS, 2147483648.0); }, "Invalid value for field 'sfint32' of type SFInt32."},
        {"sfbool", [] { return scalar(qaDOUBLE_CLASS, 2); }, "Invalid value for field 'sfbool' of type SFBool."},
        {"sfbool", [] { return qaCreateString("yes"); }, "Invalid value for field 'sfbool' of type SFBool."},
        {"sfstring", [] { return scalar(qaDOUBLE_CLASS, 1); }, "Invalid value for field 'sfstring' of type SFString."},
        {"sfcolor", [] { return numeric(qaDOUBLE_CLASS, 2, 3, {1, 1, 1, 1, 1, 1}); }, "Invalid value for field 'sfcolor' of type SFColor."},
        {"sfimage", [] { return row(qaDOUBLE_CLASS, {2, 2, 1, 0}); }, "Invalid value for field 'sfimage' of type SFImage."},
        {"mfvec3f", [] { return numeric(qaDOUBLE_CLASS, 3, 2, {1, 2, 3, 4, 5, 6}); }, "Invalid value for field 'mfvec3f' of type MFVec3f."},
        {"mfint32", [] { return col(qaDOUBLE_CLASS, {1, 1.5}); }, "Invalid value for field 'mfint32' of type MFInt32."},
        {"mfstring", [] { return arrayCell({qaCreateString("a"), qaCreateDoubleScalar(2)}); }, "Invalid value for field 'mfstring' of type MFString."},
        {"mfstring", [] { return row(qaDOUBLE_CLASS, {1, 2}); }, "Invalid value for field 'mfstring' of type MFString."},
        {"sfnode", [] { return qaCreateString("NoSuchNode"); }, "Invalid value for field 'sfnode' of type SFNode."},
        {"mffloat", [] { return qaCreateStructMatrix(1, 1, 0, nullptr); }, "Invalid value for field 'mffloat' of type MFFloat."},
        {"mffloat", [] { return sparseRow({1, 0, 2}); }, "Sparse matrices are not supported."},
        {"sffloat", [] { return sparseRow({1}); }, "Sparse matrices are not supported."},
    };
    // The cases share the World, so every rejection is also checked against whatever the earlier
    // cases left in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + ": " + c.message);
        // The value is captured before the write, because the check below compares against it
        // rather than against the fixture file.
        const HostValue before = tv.getValue(world, "Values", c.field);
        // Uses the raising form of set, which returns the error identifier and message instead of
        // failing the test.
        const Raised raised = tv.setRaised(world, "Values", c.field, c.value());
        EXPECT_EQ(raised.identifier, "VR:invfieldval");
        EXPECT_EQ(raised.message, c.message);
        EXPECT_TRUE(sameValue(tv.getValue(world, "Values", c.field), before));
    }
}

// Bad node or field names are reported with VR:nosuchnode or VR:nosuchfield. Messages quote the
// name as given and, for fields, the node's type.
TEST_F(FieldAccessTest, WritingUnknownNodesAndFieldsFails) {
    struct Case {
        double world;
        const char* node;
        const char* field;
        const char* identifier;
        const char* message;
    };
    const double closed = tv.load(fixture("every_field_type.wrl"));  // never opened: no names yet
    // Node names are matched case-sensitively, as "mover" shows. An eventOut such as
    // sfbool_changed, or a Script's declared eventOut moved, cannot be written.
    const Case cases[] = {
        {world, "Ghost", "translation", "VR:nosuchnode", "Node 'Ghost' not found."},
        {world, "mover", "translation", "VR:nosuchnode", "Node 'mover' not found."},
        {closed, "Mover", "translation", "VR:nosuchnode", "Node 'Mover' not found."},
        {world, "Mover", "wings", "VR:nosuchfield", "No field 'wings' of type Transform found in node 'Mover'."},
        {world, "Values", "sfbool_changed", "VR:nosuchfield", "No field 'sfbool_changed' of type EveryFieldType found in node 'Values'."},
        {world, "Note", "moved", "VR:nosuchfield", "No field 'moved' of type Script found in node 'Note'."},
    };
    // Every case writes the same valid 1x3 double row, so any error comes from the node or field
    // lookup and not from the value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Raised raised = tv.setRaised(c.world, c.node, c.field, row(qaDOUBLE_CLASS, {1, 2, 3}));
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
    }
    // The node is looked up before the value is looked at.
    EXPECT_EQ(tv.setRaised(world, "Ghost", "translation", sparseRow({1})).message, "Node 'Ghost' not found.");
}

// LMT3SetField checks first that the three lists have equal length, then the World, then each
// element from the first on. A failure stops it, but earlier writes stay.
TEST_F(FieldAccessTest, SetFieldChecksCountsThenTheWorldThenEachElementInTurn) {
    // World 99 is not a valid handle, yet the count error (2, 2 and 1) is what is reported, which
    // shows the counts are checked first.
    const Raised counts = tv.raisedBy(0, Args{"LMT3SetField"}.number(99).array(textCell({"A", "B"}))
                                             .array(textCell({"x", "y"})).array(arrayCell({qaCreateDoubleScalar(1)})));
    EXPECT_EQ(counts.identifier, "VR:invalidinarg");
    EXPECT_EQ(counts.message, "Number of node names, field names and values must be equal.");

    // With equal, empty lists, the World check is still made, so 99 fails, while a real World with
    // nothing to write succeeds.
    const Raised unknown = tv.raisedBy(0, Args{"LMT3SetField"}.number(99).array(qaCreateCellMatrix(0, 0))
                                              .array(qaCreateCellMatrix(0, 0)).array(qaCreateCellMatrix(0, 0)));
    EXPECT_EQ(unknown.message, "Invalid world.");
    EXPECT_EQ(tv.raisedBy(0, Args{"LMT3SetField"}.number(world).array(qaCreateCellMatrix(0, 0))
                                 .array(qaCreateCellMatrix(0, 0)).array(qaCreateCellMatrix(0, 0))).identifier, "<none>");

    // The first element is written; the second fails; the third is not reached.
    const Raised partial = tv.raisedBy(
        0, Args{"LMT3SetField"}.number(world).array(textCell({"Mover", "Ghost", "Paint"}))
               .array(textCell({"translation", "translation", "transparency"}))
               .array(arrayCell({row(qaDOUBLE_CLASS, {7, 8, 9}), row(qaDOUBLE_CLASS, {1, 1, 1}), scalar(qaDOUBLE_CLASS, 0.5)})));
    // Writing stops at the second element.
    EXPECT_EQ(partial.message, "Node 'Ghost' not found.");
    // The first element was written before the failure and is not rolled back.
    EXPECT_TRUE(sameValue(tv.getValue(world, "Mover", "translation"), single(1, 3, {7, 8, 9})));
    // Paint's transparency keeps its earlier 0, so the third element was never applied.
    EXPECT_TRUE(sameValue(tv.getValue(world, "Paint", "transparency"), single(1, 1, {0})));

    // Names that are not text.
    const Raised node = tv.raisedBy(0, Args{"LMT3SetField"}.number(world).array(arrayCell({qaCreateDoubleScalar(1)}))
                                           .array(textCell({"translation"})).array(arrayCell({row(qaDOUBLE_CLASS, {1, 2, 3})})));
    // A number where a node name should be is caught as an argument error, before any lookup.
    EXPECT_EQ(node.identifier, "VR:invalidinarg");
    EXPECT_EQ(node.message, "Node name must be a string.");
    const Raised field = tv.raisedBy(0, Args{"LMT3SetField"}.number(world).array(textCell({"Mover"}))
                                            .array(arrayCell({qaCreateDoubleScalar(1)})).array(arrayCell({row(qaDOUBLE_CLASS, {1, 2, 3})})));
    // The same check applies to field names, with its own message.
    EXPECT_EQ(field.identifier, "VR:invalidinarg");
    EXPECT_EQ(field.message, "Field name must be a string.");
    // Node names given as plain text instead of a cell are rejected as a whole argument, reported
    // as argument #3.
    const Raised shape = tv.raisedBy(0, Args{"LMT3SetField"}.number(world).text("Mover").array(textCell({"translation"}))
                                            .array(arrayCell({row(qaDOUBLE_CLASS, {1, 2, 3})})));
    EXPECT_EQ(shape.message, "Argument #3 must be a cell array of strings.");
}

// LMT3GetField returns a 1 x n cell with one value per node/field pair, in the order asked for. An
// exposedField can be read under its _changed eventOut name.
TEST_F(FieldAccessTest, GetFieldReadsSeveralFieldsAndEventOuts) {
    auto values = tv.result(Args{"LMT3GetField"}.number(world)
                                .array(textCell({"Mover", "Paint", "Values", "Mover", "Clock"}))
                                .array(textCell({"translation", "diffuseColor", "mfstring", "translation_changed", "loop"})));
    // The result must be a cell before its elements are indexed.
    ASSERT_TRUE(qaIsCell(values.get()));
    EXPECT_EQ(qaGetM(values.get()), 1u);
    // ASSERT stops the test here, because the five element reads below would go out of range on a
    // shorter cell.
    ASSERT_EQ(qaGetN(values.get()), 5u);
    EXPECT_TRUE(sameValue(describe(qaGetCell(values.get(), 0)), single(1, 3, {0, 1, 0})));
    EXPECT_TRUE(sameValue(describe(qaGetCell(values.get(), 1)), single(1, 3, {1, 0, 0})));
    EXPECT_TRUE(sameValue(describe(qaGetCell(values.get(), 2)), texts({"a", "bc"})));
    // translation_changed reads the same value as translation, since it is the eventOut of the
    // same exposedField.
    EXPECT_TRUE(sameValue(describe(qaGetCell(values.get(), 3)), single(1, 3, {0, 1, 0})));
    // Clock's loop field reads back as a logical scalar.
    EXPECT_TRUE(sameValue(describe(qaGetCell(values.get(), 4)), truth(true)));
}

// GetField checks the count of names first, then node and World together, then the field.
TEST_F(FieldAccessTest, GetFieldErrorsInTheirOrder) {
    // The World 99 is invalid, but the count mismatch (1 node and 2 fields) is what is reported.
    const Raised counts = tv.raisedBy(1, Args{"LMT3GetField"}.number(99).array(textCell({"A"})).array(textCell({"x", "y"})));
    EXPECT_EQ(counts.identifier, "VR:invalidinarg");
    EXPECT_EQ(counts.message, "Number of node names and field names must be equal.");

    // No fields asked for: an empty row, whatever the world.
    auto none = tv.result(Args{"LMT3GetField"}.number(99).array(qaCreateCellMatrix(0, 0)).array(qaCreateCellMatrix(0, 0)));
    // With nothing asked for, the result is a 1x0 cell, and the World is never checked.
    ASSERT_TRUE(qaIsCell(none.get()));
    EXPECT_EQ(qaGetM(none.get()), 1u);
    EXPECT_EQ(qaGetN(none.get()), 0u);

    struct Case {
        double world;
        const char* node;
        const char* field;
        const char* identifier;
        const char* message;
    };
    // GetField's identifiers and short messages differ from SetField's. An unknown World is
    // reported as an invalid node. Only names with an eventOut can be read, so an eventIn-only
    // name or a plain field fails.
    const Case cases[] = {
        {99, "Mover", "translation", "VR:invalidnode", "Invalid node."},
        {world, "Ghost", "translation", "VR:invalidnode", "Invalid node."},
        {world, "Mover", "wings", "VR:invalidfield", "Invalid field."},
        {world, "Mover", "set_translation", "VR:invalidfield", "Invalid field."},  // an eventIn only
        {world, "Mover", "bboxSize", "VR:invalidfield", "Invalid field."},         // a field, no eventOut
    };
    // Each case asks for a single node/field pair, so one lookup produces the error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Raised raised = tv.raisedBy(1, Args{"LMT3GetField"}.number(c.world).array(textCell({c.node})).array(textCell({c.field})));
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
    }
    // A logical where a node name should be gives the same text-check message as in SetField.
    const Raised notText = tv.raisedBy(1, Args{"LMT3GetField"}.number(world).array(arrayCell({qaCreateLogicalScalar(true)}))
                                              .array(textCell({"translation"})));
    EXPECT_EQ(notText.message, "Node name must be a string.");
}

// Writing an eventIn-only name sends an event rather than storing a value. What it sends is seen
// through the eventOut and through the route.
TEST_F(FieldAccessTest, AnEventInOnlyNameSendsAnEventAtTheWorldsTime) {
    // Path has set_fraction only as an eventIn; its value travels along the route to Mover.
    tv.set(world, "Path", "set_fraction", scalar(qaDOUBLE_CLASS, 0.25));
    // After the 0.25 event, the value is read back on value_changed, since set_fraction itself
    // cannot be read.
    EXPECT_TRUE(sameValue(tv.getValue(world, "Path", "value_changed"), single(1, 3, {0, 1, 0})));
    tv.set(world, "Path", "set_fraction", scalar(qaDOUBLE_CLASS, 0.75));
    // The interpolated value reached Mover's translation by the route, without a direct write to
    // Mover.
    EXPECT_TRUE(sameValue(tv.getValue(world, "Mover", "translation"), single(1, 3, {0, 3, 0})));
    // An exposedField written under its eventIn name stores the value and sends it on.
    tv.set(world, "Mover", "set_translation", row(qaDOUBLE_CLASS, {5, 5, 5}));
    // The stored value is read back through translation_changed, which reports the 5, 5, 5 that
    // was just written.
    EXPECT_TRUE(sameValue(tv.getValue(world, "Mover", "translation_changed"), single(1, 3, {5, 5, 5})));
}

// count is a plain Script field with no eventIn, so it is written directly. The World's VRML text
// then shows the new value.
TEST_F(FieldAccessTest, AFieldThatIsNoEventInIsWrittenInPlace) {
    tv.set(world, "Note", "count", scalar(qaDOUBLE_CLASS, 9));
    // Reads the World's VRML text property and looks for the new value there, since count has no
    // eventOut to read.
    EXPECT_NE(tv.textProperty(world, "VRML").find("count 9"), std::string::npos);
}

// LMT3NodeExists is case-sensitive and returns false for an unknown World instead of raising.
// Called with no outputs, it returns nothing.
TEST_F(FieldAccessTest, NodeQueries) {
    EXPECT_TRUE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(world).text("Clock")).get()));
    EXPECT_FALSE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(world).text("clock")).get()));
    EXPECT_FALSE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(99).text("Clock")).get()));
    // With zero outputs requested, the first result slot stays null.
    EXPECT_EQ(tv.call(0, Args{"LMT3NodeExists"}.number(world).text("Clock"))[0], nullptr);

    struct Case {
        const char* node;
        const char* type;
    };
    // LMT3NodeType reports the node's type name, including the fixture's own EveryFieldType.
    for (const Case c : {Case{"Mover", "Transform"}, Case{"Values", "EveryFieldType"}, Case{"Note", "Script"},
                         Case{"Paint", "Material"}, Case{"Clock", "TimeSensor"}}) {
        EXPECT_EQ(textOf(tv.result(Args{"LMT3NodeType"}.number(world).text(c.node)).get()), c.type);
    }
    // An unknown World is reported as an invalid node, as in GetField.
    const Raised unknownWorld = tv.raisedBy(1, Args{"LMT3NodeType"}.number(99).text("Mover"));
    EXPECT_EQ(unknownWorld.identifier, "VR:invalidnode");
    EXPECT_EQ(unknownWorld.message, "Invalid node.");

    // ListSceneNodes returns a cell column of the World's eight named nodes, in the order listed.
    auto names = tv.result(Args{"ListSceneNodes"}.number(world));
    EXPECT_TRUE(sameValue(describe(names.get()), texts({"Values", "Mover", "Body", "Paint", "Clock", "Path", "Holder", "Note"})));
    // A World never opened has no named nodes yet.
    const double closed = tv.load(fixture("every_field_type.wrl"));
    EXPECT_TRUE(sameValue(describe(tv.result(Args{"ListSceneNodes"}.number(closed)).get()), texts({})));
}

// Turns a 3-column cell table of name, type and access into rows. The cell is column-major, so
// element (r, c) is at c * rows + r: with 10 rows, row 2, column 1 is at index 12. EXPECT is used
// instead of ASSERT because gtest's ASSERT only works in functions that return void.
std::vector<std::vector<std::string>> interfaceRows(const qaArray* table) {
    EXPECT_TRUE(qaIsCell(table));
    EXPECT_EQ(qaGetN(table), 3u);
    std::vector<std::vector<std::string>> rows(qaGetM(table));
    for (qaSize r = 0; r < rows.size(); ++r)
        for (qaSize c = 0; c < 3; ++c) rows[r].push_back(textOf(qaGetCell(table, c * rows.size() + r)));
    return rows;
}

// Entries are grouped by access: eventIns, then exposedFields, then fields, then eventOuts. Each
// exposedField is listed once, under its own name, without set_ or _changed forms.
TEST_F(FieldAccessTest, ListNodeFieldsGivesEachEntryOnceWithItsAccess) {
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(interfaceRows(tv.result(Args{"LMT3ListNodeFields"}.number(world).text("Mover")).get()),
              (Rows{{"addChildren", "MFNode", "eventIn"},
                    {"removeChildren", "MFNode", "eventIn"},
                    {"center", "SFVec3f", "exposedField"},
                    {"children", "MFNode", "exposedField"},
                    {"rotation", "SFRotation", "exposedField"},
                    {"scale", "SFVec3f", "exposedField"},
                    {"scaleOrientation", "SFRotation", "exposedField"},
                    {"translation", "SFVec3f", "exposedField"},
                    {"bboxCenter", "SFVec3f", "field"},
                    {"bboxSize", "SFVec3f", "field"}}));
    // For a Script, the declared interface and the built-in url, directOutput and mustEvaluate
    // follow the same grouping by access.
    EXPECT_EQ(interfaceRows(tv.result(Args{"LMT3ListNodeFields"}.number(world).text("Note")).get()),
              (Rows{{"pulse", "SFFloat", "eventIn"},
                    {"url", "MFString", "exposedField"},
                    {"directOutput", "SFBool", "field"},
                    {"mustEvaluate", "SFBool", "field"},
                    {"count", "SFInt32", "field"},
                    {"moved", "SFVec3f", "eventOut"}}));
    // Path lists an eventIn, two exposedFields and an eventOut, in that order.
    EXPECT_EQ(interfaceRows(tv.result(Args{"LMT3ListNodeFields"}.number(world).text("Path")).get()),
              (Rows{{"set_fraction", "SFFloat", "eventIn"},
                    {"key", "MFFloat", "exposedField"},
                    {"keyValue", "MFVec3f", "exposedField"},
                    {"value_changed", "SFVec3f", "eventOut"}}));
    // The 20 fields of Values are all exposedFields, and they are listed in declaration order.
    const auto values = interfaceRows(tv.result(Args{"LMT3ListNodeFields"}.number(world).text("Values")).get());
    // ASSERT stops the test here, because the checks below index values[4] and values[19].
    ASSERT_EQ(values.size(), 20u);
    for (const auto& entry : values) EXPECT_EQ(entry[2], "exposedField") << entry[0];
    // Index 4 is the fifth field declared on Values, which is sfint32.
    EXPECT_EQ(values[4], (std::vector<std::string>{"sfint32", "SFInt32", "exposedField"}));
    // Index 19 is the last of the 20 fields, mfvec3f.
    EXPECT_EQ(values[19], (std::vector<std::string>{"mfvec3f", "MFVec3f", "exposedField"}));

    EXPECT_EQ(tv.call(0, Args{"LMT3ListNodeFields"}.number(99).text("Mover"))[0], nullptr);  // no result: no lookup
}

// The listing is capped at 1024 entries, and the extra entries are dropped without an error.
TEST_F(FieldAccessTest, ListNodeFieldsListsAtMost1024Entries) {
    // A local directory, since this fixture has none. The file is removed when the test ends.
    TemporaryDirectory dir;
    std::string script = "#VRML V2.0 utf8\nDEF Big Script {\n";
    // 1100 eventIns are 76 more than the cap.
    for (int i = 0; i < 1100; ++i) script += "  eventIn SFFloat in" + std::to_string(i) + "\n";
    script += "}\n";
    writeFile(dir.file("big.wrl"), script);
    const double big = tv.open(dir.file("big.wrl"));
    const auto rows = interfaceRows(tv.result(Args{"LMT3ListNodeFields"}.number(big).text("Big")).get());
    // The result is cut to exactly 1024 rows.
    ASSERT_EQ(rows.size(), 1024u);
    EXPECT_EQ(rows.front(), (std::vector<std::string>{"in0", "SFFloat", "eventIn"}));
    // The first 1024 declarations are kept in order: in0 through in1023 remain, and in1024 through
    // in1099 are dropped.
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"in1023", "SFFloat", "eventIn"}));
}

// The data-type preferences change the class of values read, never what writing accepts. They are
// read by Initialize, which starts wxWidgets and so needs a display.
TEST_F(FieldAccessTest, DataTypePreferencesChangeTheClassOfValuesRead) {
    // Skipped without a display, because Initialize starts wxWidgets.
    if (!haveDisplay()) GTEST_SKIP() << "Initialize needs an X display (run under xvfb-run)";
    // The preference values are matched regardless of case, as "CHAR", "double" and "Double" show.
    // isdeployed is set as in the other Initialize calls.
    tv.run(Args{"Initialize"}.array(tarnviewtest::makeStruct(
        {{"preferences", tarnviewtest::makeStruct({{"DataTypeBool", qaCreateString("CHAR")},
                                                    {"DataTypeInt32", qaCreateString("double")},
                                                    {"DataTypeFloat", qaCreateString("Double")}})},
         {"isdeployed", qaCreateLogicalScalar(true)}})));
    // A new World is opened after Initialize so that reads use the preferences. The World opened
    // in SetUp is not used here.
    const double w = tv.open(fixture("every_field_type.wrl"));
    // With DataTypeBool set to CHAR, a bool reads as "TRUE" text instead of a logical.
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "sfbool"), text("TRUE")));
    // DataTypeInt32 set to double turns both SFInt32 and MFInt32 reads into doubles.
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "sfint32"), dbl(1, 1, {-7})));
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "mfint32"), dbl(3, 1, {1, -2, 3})));
    // DataTypeFloat moves float-based types such as SFVec3f and MFVec2f from single to double.
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "sfvec3f"), dbl(1, 3, {1, 2, 3})));
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "mfvec2f"), dbl(2, 2, {0, 1, 0, 1})));
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "sftime"), dbl(1, 1, {2.5})));  // double stays double
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "mfstring"), texts({"a", "bc"})));
    // Writing takes each class as before.
    tv.set(w, "Values", "sfbool", qaCreateString("FALSE"));
    // An int32 value is still accepted for SFInt32 even though reads now return double.
    tv.set(w, "Values", "sfint32", scalar(qaINT32_CLASS, 11));
    tv.set(w, "Values", "sfvec3f", row(qaSINGLE_CLASS, {0.5, 0, 0}));
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "sfbool"), text("FALSE")));
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "sfint32"), dbl(1, 1, {11})));
    EXPECT_TRUE(sameValue(tv.getValue(w, "Values", "sfvec3f"), dbl(1, 3, {0.5, 0, 0})));
    // This fixture has no TearDown, so the test undoes Initialize itself. Only EXPECT checks come
    // before this line, so it is always reached.
    tv.run(Args{"Cleanup"});
}

}  // namespace
