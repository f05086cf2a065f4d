// Every method flag of the dispatch table, on records with all slots filled and with none.
#include "block/protocol/BlockErrors.h"
#include "block/protocol/MethodDispatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each recorder overwrites this, and the tests clear it before dispatching so that a name left
// over from an earlier case cannot pass. outcome() reports it only when no error was stored.
std::string called;  // what the last dispatched method was, with its arguments

void recordMethod(const char* name, qlxBlockRecord*) { called = name; }

// The # stringizing makes each generated method record its own name. For example, ownSizes stores
// "ownSizes".
#define RECORD_METHOD(fn) \
    void fn(qlxBlockRecord* r) { recordMethod(#fn, r); }
RECORD_METHOD(ownSizes)
RECORD_METHOD(ownSampleTimes)
RECORD_METHOD(ownStart)
RECORD_METHOD(ownFinish)
RECORD_METHOD(slotWorkWidths)
RECORD_METHOD(slotCheck)
RECORD_METHOD(slotProcess)
RECORD_METHOD(slotStart)
RECORD_METHOD(extDefaultDims)
RECORD_METHOD(extDefaultTypes)
RECORD_METHOD(extDefaultComplex)
#undef RECORD_METHOD

void ownOutputs(qlxBlockRecord*, int task) { called = "ownOutputs " + std::to_string(task); }

// Port methods record their name, port and argument. slotInType called with port 2 and argument 7
// stores "slotInType 2 7", the form used in the case table.
#define PORT_METHOD(fn) \
    void fn(qlxBlockRecord*, int port, intptr_t arg) { called = std::string(#fn) + " " + std::to_string(port) + " " + std::to_string(arg); }
PORT_METHOD(slotInWidth)
PORT_METHOD(slotOutWidth)
PORT_METHOD(slotInType)
PORT_METHOD(slotOutType)
PORT_METHOD(slotInComplex)
PORT_METHOD(slotOutComplex)
PORT_METHOD(extFrame)
#undef PORT_METHOD

void slotInTime(qlxBlockRecord*, int port, double t, double o) {
    // std::to_string prints doubles with six decimals, so 0.5 and 0.25 become "0.500000" and
    // "0.250000", as the table expects.
    called = "slotInTime " + std::to_string(port) + " " + std::to_string(t) + " " + std::to_string(o);
}
void slotOutTime(qlxBlockRecord*, int port, double t, double o) {
    called = "slotOutTime " + std::to_string(port) + " " + std::to_string(t) + " " + std::to_string(o);
}
// Only the port is recorded. Flag 142 on a filled record gives "extPropagation 2".
void extPropagation(qlxBlockRecord*, int port) { called = "extPropagation " + std::to_string(port); }

// kBlock and kBlockWithProcess differ only in their second and third fields. Flag 118 is invalid
// with kBlock but reaches the processParameters slot with kBlockWithProcess.
const blockgate::BlockDefinition kBlock{"testblock", 4,          false,      &ownSizes, &ownSampleTimes,
                                        &ownOutputs, &ownStart,  &ownFinish, nullptr};
const blockgate::BlockDefinition kBlockWithProcess{"testblock", 5,          true,       &ownSizes, &ownSampleTimes,
                                                   &ownOutputs, &ownStart,  &ownFinish, nullptr};

// A record whose port argument is 2, info argument 7 and time arguments 0.5 and 0.25.
struct Fixture {
    qlxBlockRecord record{};
    qlxBlockRunInfo runInfo{};
    qlxBlockExtMethods ext{};
    qlxDimensionInfo dims{};
    // record.root, record.runInfo and runInfo.dimensionInfo point into this object, so a Fixture
    // is only used where it was built. With filled false, every slot and extMethods stay null, so
    // slot-based flags store "Unexpected call" errors. dimensionMode switches width calls to
    // dimension calls.
    Fixture(bool filled, bool dimensionMode) {
        record.root = &record;
        record.runInfo = &runInfo;
        // The no-error bit starts set, so the parameterised test can see whether dispatch cleared
        // it.
        runInfo.flags = qlxRunFlagNoError;
        // The call argument becomes the port passed to port methods, and infoArgument becomes
        // their second argument. This is why filled records record "2 7".
        record.sizes[qlxSizeCallArgument] = 2;
        runInfo.infoArgument = 7;
        runInfo.sampleTimeArgument = 0.5;
        runInfo.offsetArgument = 0.25;
        runInfo.dimensionInfo = &dims;
        if (dimensionMode) record.sizes[qlxSizePortMode] = qlxPortModeDimensions;
        if (!filled) return;
        record.extMethods = &ext;
        record.setWorkWidths = &slotWorkWidths;
        record.checkParameters = &slotCheck;
        record.setInputPortDataType = &slotInType;
        record.setOutputPortDataType = &slotOutType;
        record.setInputPortWidth = &slotInWidth;
        record.setOutputPortWidth = &slotOutWidth;
        record.start = &slotStart;
        record.processParameters = &slotProcess;
        record.setInputPortComplexSignal = &slotInComplex;
        record.setOutputPortComplexSignal = &slotOutComplex;
        record.setInputPortSampleTime = &slotInTime;
        record.setOutputPortSampleTime = &slotOutTime;
        ext.setInputPortFrameData = &extFrame;
        ext.setDefaultPortDimensionInfo = &extDefaultDims;
        ext.setDefaultPortDataTypes = &extDefaultTypes;
        ext.setDefaultPortComplexSignals = &extDefaultComplex;
        ext.initializePropagationPass = &extPropagation;
    }
};

// One row of the parameterised table: a flag and its expected outcome on a filled record and on an
// empty one, both in the form outcome() returns.
struct FlagCase {
    int flag;
    std::string withSlots;    // what runs on a filled record (or the stored error)
    std::string withoutSlots; // the stored error on an empty record ("" when the block's own method runs)
};

// Stored for flags that have no row in the dispatch table, including 0, negative values and flags
// between rows such as 134 and 141, whether or not slots are filled.
const std::string kInvalid = "Invalid flag encountered in dynarc";
// kVarHit (flag 103) and kZero (flag 108) are stored even on a filled record, so these flags never
// reach a method.
const std::string kVarHit =
    "To have a variable sample time, you must define MDL_GET_TIME_OF_NEXT_VAR_HIT and add a mdlGetTimeOfNextVarHit "
    "routine";
const std::string kZero =
    "To have nonsampled zero crossings, you must define MDL_ZERO_CROSSINGS and have a mdlZeroCrossings routine";

class MethodFlagTest : public ::testing::TestWithParam<FlagCase> {};

// An error takes precedence over the recorded call. An empty string means nothing ran and nothing
// was stored.
std::string outcome(qlxBlockRecord& r) {
    if (r.errorStatus != nullptr) return std::string("error: ") + r.errorStatus;
    return called;
}

// Each case runs twice, each time on a fresh fixture with called cleared: first on a filled
// record, then on an empty one. The filled run also checks that the no-error bit is cleared
// exactly when an error was stored and left set otherwise.
TEST_P(MethodFlagTest, FilledAndEmptyRecords) {
    const FlagCase& c = GetParam();
    {
        Fixture f(true, false);
        called.clear();
        blockgate::runMethod(kBlock, &f.record, c.flag);
        EXPECT_EQ(outcome(f.record), c.withSlots);
        // Every stored error clears the no-error bit of the run flags.
        EXPECT_EQ((f.runInfo.flags & qlxRunFlagNoError) == 0, f.record.errorStatus != nullptr);
    }
    {
        Fixture f(false, false);
        called.clear();
        blockgate::runMethod(kBlock, &f.record, c.flag);
        EXPECT_EQ(outcome(f.record), c.withoutSlots);
    }
}

// Flags 101, 104 and 107 run the block's own methods even on an empty record. Flag 117 runs
// ownStart, not slotStart, but still needs the start slot to be filled. Flags 126 and 127 fail on
// both records because dimension mode is off. With the call argument at 2, flag 104 passes task 0.
INSTANTIATE_TEST_SUITE_P(
    DispatchTable, MethodFlagTest,
    ::testing::Values(
        FlagCase{100, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{101, "ownSampleTimes", "ownSampleTimes"},
        FlagCase{102, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{103, "error: " + kVarHit, "error: " + kVarHit},
        FlagCase{104, "ownOutputs 0", "ownOutputs 0"},
        FlagCase{105, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{106, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{107, "ownFinish", "ownFinish"},
        FlagCase{108, "error: " + kZero, "error: " + kZero},
        FlagCase{109, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{110, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{111, "slotWorkWidths", "error: Unexpected call to mdlSetWorkWidths"},
        FlagCase{112, "slotCheck", "error: Unexpected call to mdlCheckParameters"},
        FlagCase{113, "slotInType 2 7", "error: Unexpected call to mdlSetInputPortDataType"},
        FlagCase{114, "slotOutType 2 7", "error: Unexpected call to mdlSetOutputPortDataType"},
        FlagCase{115, "slotInWidth 2 7", "error: Unexpected call to mdlSetInputPortWidth"},
        FlagCase{116, "slotOutWidth 2 7", "error: Unexpected call to mdlSetOutputPortWidth"},
        FlagCase{117, "ownStart", "error: Unexpected call to mdlStart"},
        FlagCase{118, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{119, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{120, "slotInComplex 2 7", "error: Unexpected call to mdlSetInputPortComplexSignal"},
        FlagCase{121, "slotOutComplex 2 7", "error: Unexpected call to mdlSetOutputPortComplexSignal"},
        FlagCase{122, "slotInTime 2 0.500000 0.250000", "error: Unexpected call to mdlSetInputPortSampleTime"},
        FlagCase{123, "slotOutTime 2 0.500000 0.250000", "error: Unexpected call to mdlSetOutputPortSampleTime"},
        FlagCase{124, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{125, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{126, "error: Unexpected call to mdlSetInputPortDimensionInfo",
                 "error: Unexpected call to mdlSetInputPortDimensionInfo"},
        FlagCase{127, "error: Unexpected call to mdlSetOutputPortDimensionInfo",
                 "error: Unexpected call to mdlSetOutputPortDimensionInfo"},
        FlagCase{128, "extFrame 2 7", "error: Unexpected call to mdlSetInputPortFrameData"},
        FlagCase{129, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{130, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{131, "extDefaultDims", "error: Unexpected call to mdlSetDefaultPortDimensionInfo"},
        FlagCase{132, "extDefaultTypes", "error: Unexpected call to mdlSetDefaultPortDataTypes"},
        FlagCase{133, "extDefaultComplex", "error: Unexpected call to mdlSetDefaultPortComplexSignals"},
        FlagCase{134, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{141, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{142, "extPropagation 2", "error: Unexpected call to mdlInitializePropagationPass"},
        FlagCase{143, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{0, "error: " + kInvalid, "error: " + kInvalid},
        FlagCase{-104, "error: " + kInvalid, "error: " + kInvalid}));

// methodRows is expected in ascending flag order, so this list fixes both the set of rows and
// their order. Flag 118 is a row even though it is invalid for kBlock, since whether it runs
// depends on the block definition.
TEST(MethodDispatchTest, EveryRowOfTheTableIsCovered) {
    // The table above names each row's flag; a row added without a case shows up here.
    std::vector<int> flags;
    for (const auto& row : blockgate::methodRows()) flags.push_back(row.flag);
    EXPECT_EQ(flags, (std::vector<int>{101, 103, 104, 107, 108, 111, 112, 113, 114, 115, 116, 117, 118, 120, 121, 122,
                                       123, 126, 127, 128, 131, 132, 133, 142}));
}

// In dimension mode, flag 115 stores an error even with the width slot filled. Flags 126 and 127
// reach the width slots instead, with the dimension info pointer as their argument, compared as an
// integer. Each flag gets a fresh fixture because an error stored by one run would mask the next
// outcome.
TEST(MethodDispatchTest, DimensionModeSwapsWidthForDimensionCalls) {
    Fixture f(true, true);
    called.clear();
    blockgate::runMethod(kBlock, &f.record, 115);
    EXPECT_EQ(outcome(f.record), "error: Unexpected call to mdlSetInputPortWidth");
    Fixture g(true, true);
    blockgate::runMethod(kBlock, &g.record, 126);
    EXPECT_EQ(outcome(g.record), "slotInWidth 2 " + std::to_string(reinterpret_cast<intptr_t>(&g.dims)));
    Fixture h(true, true);
    blockgate::runMethod(kBlock, &h.record, 127);
    EXPECT_EQ(outcome(h.record), "slotOutWidth 2 " + std::to_string(reinterpret_cast<intptr_t>(&h.dims)));
}

// Only a call argument of exactly -2 is passed on as the task. Any other value, such as 5 here or
// the fixture's 2, becomes task 0.
TEST(MethodDispatchTest, OutputsPassTaskMinusTwoOnlyWhenAsked) {
    Fixture f(true, false);
    f.record.sizes[qlxSizeCallArgument] = -2;
    blockgate::runMethod(kBlock, &f.record, 104);
    EXPECT_EQ(called, "ownOutputs -2");
    f.record.sizes[qlxSizeCallArgument] = 5;
    blockgate::runMethod(kBlock, &f.record, 104);
    EXPECT_EQ(called, "ownOutputs 0");
}

// The block definition decides whether flag 118 exists. Where it does, an empty record still
// stores the "Unexpected call" error.
TEST(MethodDispatchTest, ProcessParametersExistsOnlyWhereTheBlockHasIt) {
    Fixture f(true, false);
    blockgate::runMethod(kBlockWithProcess, &f.record, 118);
    EXPECT_EQ(outcome(f.record), "slotProcess");
    Fixture g(false, false);
    blockgate::runMethod(kBlockWithProcess, &g.record, 118);
    EXPECT_EQ(outcome(g.record), "error: Unexpected call to mdlProcessParameters");
}

// Errors are stored on record.root, not on the record that was dispatched. Flag 102 is invalid, so
// the message lands on the root fixture, and the child's errorStatus stays null.
TEST(MethodDispatchTest, ErrorsGoToTheRootRecord) {
    Fixture root(false, false);
    Fixture child(false, false);
    child.record.root = &root.record;
    blockgate::runMethod(kBlock, &child.record, 102);
    EXPECT_EQ(child.record.errorStatus, nullptr);
    ASSERT_NE(root.record.errorStatus, nullptr);
    EXPECT_EQ(std::string(root.record.errorStatus), kInvalid);
}

}  // namespace
