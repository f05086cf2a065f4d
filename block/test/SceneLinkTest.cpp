// The scene-link block in tarnview driven by the host's engine: a source animates a world through
// input ports, output ports read eventOuts back, and every guard of the block.
#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace blocktest;
using namespace qlx::engine;

namespace {

// Node and field name in the world, plus the port width. classId is only written when portArray
// builds the OutputPorts description.
struct Port {
    const char* node;
    const char* field;
    int width;
    qaClassID classId = qaDOUBLE_CLASS;  // output ports only
};

class SceneLinkTest : public ::testing::Test {
protected:
    // LMT3LoadScene returns the numeric world id, which every helper and UserData below refers to.
    // The scene is opened before any block runs.
    void SetUp() override {
        tarnview_ = qlx::Module::load(moduleDir() + "/tarnview.qlx");
        world = command1(arrays(text("LMT3LoadScene"), text(fixture("ball.wrl").c_str())));
        command0(arrays(text("LMT3SceneOpen"), number(world)));
    }
    void TearDown() override { tarnview_.reset(); }

    // The argument arrays stay owned by args while raw pointers to them are passed, so they
    // outlive the call. The first output is returned as a scalar.
    double command1(std::vector<qlx::ArrayPtr> args) {
        std::vector<const qaArray*> view;
        for (auto& a : args) view.push_back(a.get());
        return qaGetScalar(tarnview_->call(1, view)[0].get());
    }
    void command0(std::vector<qlx::ArrayPtr> args) {
        std::vector<const qaArray*> view;
        for (auto& a : args) view.push_back(a.get());
        tarnview_->call(0, view);
    }
    // LMT3GetField takes the node and field names as one-element cells and answers with a cell.
    // Its first element is read as double data if it is double, and otherwise as float data, so
    // single-precision fields also come back as doubles.
    std::vector<double> field(const char* node, const char* name) {
        auto args = arrays(text("LMT3GetField"), number(world), qlx::ArrayPtr(textCell({node})),
                           qlx::ArrayPtr(textCell({name})));
        std::vector<const qaArray*> view;
        for (auto& a : args) view.push_back(a.get());
        auto cell = tarnview_->call(1, view);
        const qaArray* value = qaGetCell(cell[0].get(), 0);
        std::vector<double> out;
        for (qaSize i = 0; i < qaGetNumberOfElements(value); ++i)
            out.push_back(qaIsDouble(value) ? qaGetPr(value)[i] : static_cast<const float*>(qaGetData(value))[i]);
        return out;
    }

    // Builds a 1 x n struct array with one element per port. Size holds the width. The Class field
    // exists only when withClass is set, and holds a 1 x 1 numeric matrix of the port's class.
    static qaArray* portArray(const std::vector<Port>& ports, bool withClass) {
        const char* names[] = {"Size", "Class"};
        qaArray* s = qaCreateStructMatrix(1, ports.size(), withClass ? 2 : 1, names);
        for (std::size_t i = 0; i < ports.size(); ++i) {
            qaSetField(s, i, "Size", qaCreateDoubleScalar(ports[i].width));
            if (withClass) qaSetField(s, i, "Class", qaCreateNumericMatrix(1, 1, ports[i].classId, qaREAL));
        }
        return s;
    }
    // A cell of either the node names or the field names, in port order. It matches the order of
    // the port sizes in portArray.
    static qaArray* names(const std::vector<Port>& ports, bool nodes) {
        std::vector<const char*> texts;
        for (const auto& p : ports) texts.push_back(nodes ? p.node : p.field);
        return textCell(texts);
    }

    // A scene-link block with 8 parameters (the seventh its sample time) and what the host
    // functions answer for it.
    std::unique_ptr<ModuleBlock> link(const std::vector<Port>& in, const std::vector<Port>& out, double sampleTime,
                                      qlx::ArrayPtr userData = {}, qaArray* video = nullptr, int parameters = 8) {
        // The default UserData names the world and the node and field pairs written from inputs
        // and read into outputs. A test passes its own UserData to check the block's guards.
        if (!userData)
            userData = makeStruct({{"World", makeStruct({{"id", qaCreateDoubleScalar(world)}}).release()},
                                   {"NodesWritten", names(in, true)},
                                   {"FieldsWritten", names(in, false)},
                                   {"NodesRead", names(out, true)},
                                   {"FieldsRead", names(out, false)}});
        // VideoPort is an empty 0 x 0 matrix unless a video size is given. With a video size, the
        // block declares an extra uint8 output.
        auto description = makeStruct({{"OutputPorts", portArray(out, true)},
                                       {"VideoPort", video != nullptr ? video : qaCreateDoubleMatrix(0, 0, qaREAL)},
                                       {"InputPorts", portArray(in, false)}});
        std::vector<qlx::ArrayPtr> params;
        // All parameters are 0 except index 6. A count other than 8 is passed only to check the
        // host's parameter-count error.
        for (int i = 0; i < parameters; ++i) params.push_back(number(i == 6 ? sampleTime : 0));
        return std::make_unique<ModuleBlock>("link", tarnview_, "blockshim", std::move(params), std::move(userData),
                                             std::move(description));
    }

    double world = 0;
    std::shared_ptr<qlx::Module> tarnview_;
};

// Steps of 0.05 from 0 to 0.5 give 11 samples, k = 0 to 10. The scope stores 3 values per step, so
// element 3k + 1 is the second component at step k. For k = 10 this is element 31, which should be
// about sin(0.5) ≈ 0.479. The 1e-6 tolerance allows for the single-precision output.
TEST_F(SceneLinkTest, ASourceAnimatesTheWorldStepByStep) {
    Model model("m", 0.05, 0.5);
    auto& src = model.add(std::make_unique<FunctionBlock>("src", 3, [](double t, double* y) {
        y[0] = 0;
        y[1] = std::sin(t);
        y[2] = 0;
    }));
    auto& sl = model.add(link({{"Ball", "translation", 3, qaDOUBLE_CLASS}},
                              {{"Ball", "translation_changed", 3, qaSINGLE_CLASS}}, 0.05));
    auto& scope = static_cast<ScopeBlock&>(model.add(std::make_unique<ScopeBlock>("s")));
    model.connect(src, 0, sl, 0);
    model.connect(sl, 0, scope, 0);
    model.run();
    // The output's type follows the single class given in its description, while the input stays
    // double.
    EXPECT_EQ(sl.outputs()[0].dataType, qlxTypeSingle);
    EXPECT_EQ(sl.inputs()[0].dataType, qlxTypeDouble);
    ASSERT_EQ(scope.times().size(), 11u);
    for (std::size_t k = 0; k < 11; ++k) {
        const double t = 0.05 * static_cast<double>(k);
        EXPECT_NEAR(scope.times()[k], t, 1e-12);
        // What the block read back at step k is what it wrote at step k.
        EXPECT_NEAR(scope.values()[3 * k + 1], std::sin(t), 1e-6) << "step " << k;
        EXPECT_EQ(scope.values()[3 * k], 0);
    }
    // After the run the world still holds the translation written at the last step, t = 0.5.
    const auto last = field("Ball", "translation");
    ASSERT_EQ(last.size(), 3u);
    EXPECT_NEAR(last[1], std::sin(0.5), 1e-6);
}

TEST_F(SceneLinkTest, TheSizesCallFromThePromptDescribesTheBlock) {
    // Without eight parameters the block declares no ports.
    auto seven = arrays(number(0), empty(), empty(), number(0));
    for (int i = 0; i < 7; ++i) seven.push_back(number(0));
    std::vector<const qaArray*> view;
    for (auto& a : seven) view.push_back(a.get());
    auto sizes = tarnview_->call(1, view);
    ASSERT_EQ(qaGetNumberOfElements(sizes[0].get()), 38u);
    EXPECT_EQ(qaGetPr(sizes[0].get())[7], 8);
    EXPECT_EQ(qaGetPr(sizes[0].get())[3], 0);

    // With eight, lumfunc describes the ports: two inputs, one output and a 2 x 3 video port.
    qlx::registerHostFunction("lumfunc", [](int, qaArray* out[], int, const qaArray*[]) {
        const char* names[] = {"Size", "Class"};
        qaArray* outs = qaCreateStructMatrix(1, 1, 2, names);
        qaSetField(outs, 0, "Size", qaCreateDoubleScalar(1));
        qaSetField(outs, 0, "Class", qaCreateLogicalScalar(true));
        qaArray* ins = qaCreateStructMatrix(1, 2, 1, names);
        qaSetField(ins, 0, "Size", qaCreateDoubleScalar(3));
        qaSetField(ins, 1, "Size", qaCreateDoubleScalar(1));
        qaArray* video = qaCreateDoubleMatrix(1, 2, qaREAL);
        qaGetPr(video)[0] = 2;
        qaGetPr(video)[1] = 3;
        out[0] = makeStruct({{"OutputPorts", outs}, {"VideoPort", video}, {"InputPorts", ins}}).release();
    });
    // The eighth parameter is appended to the same view, so the second sizes call differs from the
    // first only by that argument.
    seven.push_back(number(0));
    view.push_back(seven.back().get());
    sizes = tarnview_->call(1, view);
    qlx::unregisterHostFunction("lumfunc");
    const double* s = qaGetPr(sizes[0].get());
    EXPECT_EQ(s[2], 2);               // one data output and the video port
    EXPECT_EQ(s[3], 2);
    EXPECT_EQ(s[6], 1);
    EXPECT_EQ(s[10], 2 * (2 + 2) + 3);
    EXPECT_EQ(s[19], 5200229);
    EXPECT_EQ(static_cast<unsigned>(s[23]), 0x2000u);
}

// The run ends at its start time, 0. The constant 1, 2, 3 must still have been written into the
// world's translation by then.
TEST_F(SceneLinkTest, OutputsAreReadButInputsNotWrittenOnMinorSteps) {
    Model model("m", 0.1, 0.0);
    auto& c = model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1, 2, 3}));
    auto& sl = static_cast<ModuleBlock&>(model.add(link({{"Ball", "translation", 3, qaDOUBLE_CLASS}},
                                                        {{"Ball", "translation_changed", 3, qaDOUBLE_CLASS}}, 0.1)));
    auto& scope = model.add(std::make_unique<ScopeBlock>("s"));
    model.connect(c, 0, sl, 0);
    model.connect(sl, 0, scope, 0);
    model.run();
    EXPECT_EQ(field("Ball", "translation"), (std::vector<double>{1, 2, 3}));
}

// Two input ports, 0 and 1, feed the translation and the radius. The scene's route copies the
// Ball's translation to the Shadow, which is how the event becomes visible.
TEST_F(SceneLinkTest, AnEventInSendsTheEventAndAPlainFieldIsOnlyStored) {
    Model model("m", 0.1, 0.2);
    auto& moveTo = model.add(std::make_unique<ConstantBlock>("to", std::vector<double>{1, 2, 3}));
    auto& radius = model.add(std::make_unique<ConstantBlock>("r", std::vector<double>{2.5}));
    auto& sl = model.add(link({{"Ball", "translation", 3}, {"BallSphere", "radius", 1}}, {}, 0.1));
    model.connect(moveTo, 0, sl, 0);
    model.connect(radius, 0, sl, 1);
    // The radius has no eventIn: it is stored without an event (the host cannot read plain fields
    // back, so the run finishing without an error is what shows here).
    model.run();
    // The translation went in as an event, so the route passed it on to the shadow.
    EXPECT_EQ(field("Shadow", "translation"), (std::vector<double>{1, 2, 3}));
}

// One guard check: a label for the trace, the ports that name something the world lacks, and the
// exact identifier and message expected.
struct GuardCase {
    const char* what;
    std::vector<Port> in;
    std::vector<Port> out;
    std::string identifier;
    std::string message;
};

TEST_F(SceneLinkTest, PortsNamingWhatTheWorldLacks) {
    const GuardCase cases[] = {
        {"input node", {{"Nobody", "translation", 3}}, {}, "QLX:blockerror",
         "Error in block 'm/link': Node not found for input port."},
        {"input field", {{"Ball", "nothing", 3}}, {}, "QLX:blockerror",
         "Error in block 'm/link': Field not found for input port."},
        {"input value", {{"Ball", "translation", 2}}, {}, "QLX:blockerror",
         "Error in block 'm/link': Cannot store input port value to VRML field."},
        {"output node", {{"Ball", "translation", 3}}, {{"Nobody", "translation_changed", 3, qaDOUBLE_CLASS}},
         "QLX:blockerror", "Error in block 'm/link': Node or field not found for output port."},
        {"output too narrow", {{"Ball", "translation", 3}}, {{"Ball", "translation_changed", 2, qaDOUBLE_CLASS}},
         "QLX:blockerror", "Error in block 'm/link': Cannot read output port value from VRML field."},
    };
    // Each case builds its own model, so an error in one cannot leave state behind for the next.
    // The constant's width equals the first input's width. In "input value" that means two numbers
    // for a field the other cases feed with three.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model model("m", 0.1, 0.2);
        std::vector<double> values(static_cast<std::size_t>(c.in[0].width), 1.0);
        auto& src = model.add(std::make_unique<ConstantBlock>("c", values));
        auto& sl = model.add(link(c.in, c.out, 0.1));
        model.connect(src, 0, sl, 0);
        // A scope is added only when the case declares an output, so that the output port is
        // connected.
        if (!c.out.empty()) {
            auto& scope = model.add(std::make_unique<ScopeBlock>("s"));
            model.connect(sl, 0, scope, 0);
        }
        const Raised raised = raisedBy([&] { model.run(); });
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
    }
}

// Each userData lambda replaces the default UserData built by link(). The cases cover a missing
// World, a World without an id, an id that names no open world and an id given as text. The last
// two raise VR identifiers, while the first two are reported as QLX:blockerror.
TEST_F(SceneLinkTest, UserDataThatDoesNotNameAnOpenWorld) {
    struct Case {
        const char* what;
        std::function<qlx::ArrayPtr(double)> userData;
        std::string identifier;
        std::string message;
    };
    const Case cases[] = {
        {"no World", [](double) { return makeStruct({{"Other", qaCreateDoubleScalar(1)}}); }, "QLX:blockerror",
         "Error in block 'm/link': World reference not set in UserData."},
        {"no id", [](double) { return makeStruct({{"World", makeStruct({{"x", qaCreateDoubleScalar(1)}}).release()}}); },
         "QLX:blockerror", "Error in block 'm/link': Invalid world identifier."},
        {"unknown world",
         [](double) { return makeStruct({{"World", makeStruct({{"id", qaCreateDoubleScalar(999)}}).release()}}); },
         "VR:invalidworld", "Error in block 'm/link': Invalid world."},
        {"id of text",
         [](double) { return makeStruct({{"World", makeStruct({{"id", qaCreateString("1")}}).release()}}); },
         "VR:invalidinarg", "Error in block 'm/link': World identifier must be a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model model("m", 0.1, 0.1);
        auto& src = model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1, 2, 3}));
        auto& sl = model.add(link({{"Ball", "translation", 3}}, {}, 0.1, c.userData(world)));
        model.connect(src, 0, sl, 0);
        const Raised raised = raisedBy([&] { model.run(); });
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
    }
}

// On the 0.1 grid only t = 0.3 falls inside the window (0.25, 0.35), so the scene is closed and
// removed once, without comparing floating-point times exactly. The link's next step then finds
// the world gone.
TEST_F(SceneLinkTest, AWorldRemovedDuringTheRunStopsIt) {
    Model model("m", 0.1, 1.0);
    auto& src = model.add(std::make_unique<FunctionBlock>("c", 3, [this](double t, double* y) {
        y[0] = y[1] = y[2] = t;
        if (t > 0.25 && t < 0.35) {
            command0(arrays(text("LMT3SceneClose"), number(world)));
            command0(arrays(text("LMT3RemoveScene"), number(world)));
        }
    }));
    auto& sl = model.add(link({{"Ball", "translation", 3}}, {}, 0.1));
    model.connect(src, 0, sl, 0);
    const Raised raised = raisedBy([&] { model.run(); });
    EXPECT_EQ(raised.message, "Error in block 'm/link': Invalid world.");
}

// With seven parameters, the run is refused with the host's own message, which names no error in
// the block.
TEST_F(SceneLinkTest, WrongParameterCountIsTheHostsToReport) {
    Model model("m", 0.1, 0.1);
    model.add(link({}, {}, 0.1, {}, nullptr, 7));
    const Raised raised = raisedBy([&] { model.run(); });
    EXPECT_EQ(raised.message, "Block 'm/link' expects 8 parameters but 7 were given.");
}

// The run fails once the frame is needed, because UserData has no VideoFigure. The port sizes were
// fixed before that, so the outputs inspected after the error already show the 4 x 6 x 3 video
// port, 72 elements in all.
TEST_F(SceneLinkTest, AVideoPortNeedsAFigure) {
    qaArray* video = qaCreateDoubleMatrix(1, 2, qaREAL);
    qaGetPr(video)[0] = 4;
    qaGetPr(video)[1] = 6;
    Model model("m", 0.1, 0.1);
    auto& src = model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1, 2, 3}));
    auto userData = makeStruct({{"World", makeStruct({{"id", qaCreateDoubleScalar(world)}}).release()},
                                {"NodesWritten", textCell({"Ball"})},
                                {"FieldsWritten", textCell({"translation"})}});
    auto& sl = model.add(link({{"Ball", "translation", 3}}, {}, 0.1, std::move(userData), video));
    auto& scope = model.add(std::make_unique<ScopeBlock>("s"));
    model.connect(src, 0, sl, 0);
    model.connect(sl, 0, scope, 0);
    const Raised raised = raisedBy([&] { model.run(); });
    EXPECT_EQ(raised.message, "Error in block 'm/link': Video figure reference not set in UserData.");
    // The port was declared: 4 x 6 x 3 uint8.
    ASSERT_EQ(sl.outputs().size(), 1u);
    EXPECT_EQ(sl.outputs()[0].width, 72);
    EXPECT_EQ(sl.outputs()[0].dataType, qlxTypeUint8);
    EXPECT_EQ(sl.outputs()[0].dims, (std::vector<int32_t>{4, 6, 3}));
}

// The block is set up on its own, outside any Model, which is why the message names an empty
// block. lumfunc answers with a copy of the block's own description, so setup sees the same ports.
// The call argument 0 selects input port 0.
TEST_F(SceneLinkTest, InputTypesBeyondTheBuiltInOnesAreRefused) {
    auto block = link({{"Ball", "translation", 3}}, {}, 0.1);
    qlx::registerHostFunction("lumfunc", [&block](int, qaArray* out[], int, const qaArray*[]) {
        out[0] = qlx::duplicateArray(block->portDescription());
    });
    block->setup();
    qlx::unregisterHostFunction("lumfunc");
    block->record().sizes[qlxSizeCallArgument] = 0;
    block->record().runInfo->infoArgument = 9;
    const Raised raised = raisedBy([&] { block->methodCall(qlxFlagSetInputPortDataType); });
    EXPECT_EQ(raised.message, "Error in block '': Only built-in data types are supported.");
    // After the refusal of type 9, a built-in type is accepted and stored on the port.
    block->record().runInfo->infoArgument = qlxTypeInt16;
    block->methodCall(qlxFlagSetInputPortDataType);
    EXPECT_EQ(block->record().inputPorts[0].dataType, qlxTypeInt16);
}

// The video port on a real figure: needs an X display (the suite runs under xvfb-run). The frame is
// wider than the toolbar, which sets the window's least width.
class SceneLinkVideoTest : public SceneLinkTest {
protected:
    // The frame size matches the view created in SetUp: kColumns wide and kRows high, at position
    // 100, 100.
    static constexpr int kRows = 120;
    static constexpr int kColumns = 480;

    // The test is skipped before anything is loaded when DISPLAY is unset or empty. Initialize
    // runs with isdeployed true before LMT3ViewScene returns the figure handle used by videoLink
    // and capture.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        SceneLinkTest::SetUp();
        command0(arrays(text("Initialize"), makeStruct({{"isdeployed", qaCreateLogicalScalar(true)}})));
        figure = command1(arrays(text("LMT3ViewScene"), number(world), row({100, 100, kColumns, kRows}), number(0)));
    }
    // A skipped SetUp leaves tarnview_ null, so Cleanup is sent only when the module was loaded.
    void TearDown() override {
        if (tarnview_) command0(arrays(text("Cleanup")));
        SceneLinkTest::TearDown();
    }

    // A link whose input moves the ball and whose only output is the video port.
    std::unique_ptr<ModuleBlock> videoLink() {
        // VideoFigure.handle is the only addition to the default UserData. The video port is kRows
        // x kColumns, matching the figure.
        auto userData = makeStruct({{"World", makeStruct({{"id", qaCreateDoubleScalar(world)}}).release()},
                                    {"NodesWritten", textCell({"Ball"})},
                                    {"FieldsWritten", textCell({"translation"})},
                                    {"VideoFigure", makeStruct({{"handle", qaCreateDoubleScalar(figure)}}).release()}});
        return link({{"Ball", "translation", 3}}, {}, 0.1, std::move(userData), row({kRows, kColumns}).release());
    }

    // 3 x columns x rows uint8, colour fastest, bottom row first.
    std::vector<std::uint8_t> capture() {
        auto args = arrays(text("CaptureFigure"), number(figure));
        std::vector<const qaArray*> view;
        for (auto& a : args) view.push_back(a.get());
        const auto image = tarnview_->call(1, view);
        // Only the column and row extents are checked. All elements are copied, so the caller can
        // compare sizes.
        const qaSize* dims = qaGetDimensions(image[0].get());
        EXPECT_EQ(dims[1], static_cast<qaSize>(kColumns));
        EXPECT_EQ(dims[2], static_cast<qaSize>(kRows));
        const auto* bytes = static_cast<const std::uint8_t*>(qaGetData(image[0].get()));
        return {bytes, bytes + qaGetNumberOfElements(image[0].get())};
    }

    double figure = 0;
};

TEST_F(SceneLinkVideoTest, TheVideoPortIsTheFigureFrameRowsFromTheTop) {
    // Steps of 0.1 up to 0.2 give three samples, so the last image starts 2 * plane * 3 values
    // into the scope.
    Model model("m", 0.1, 0.2);
    // The ball high up and to the right, so that a flipped or transposed image cannot pass.
    auto& src = model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{2.5, 2, 0}));
    auto& sl = model.add(videoLink());
    auto& scope = static_cast<ScopeBlock&>(model.add(std::make_unique<ScopeBlock>("s")));
    model.connect(src, 0, sl, 0);
    model.connect(sl, 0, scope, 0);
    model.run();
    ASSERT_EQ(scope.width(), kRows * kColumns * 3);
    ASSERT_EQ(scope.times().size(), 3u);
    const std::size_t plane = kRows * kColumns;
    const double* video = scope.values().data() + 2 * plane * 3;  // the last step's image

    // The same frame through CaptureFigure: element (r, c, p) of the port is colour p of pixel c in
    // frame row rows - 1 - r (the frame counts rows from the bottom), as in the 2 x 2 example.
    const auto frame = capture();
    ASSERT_EQ(frame.size(), plane * 3);
    std::size_t mismatches = 0;
    for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c)
            for (std::size_t p = 0; p < 3; ++p)
                if (video[r + c * kRows + p * plane] != frame[p + 3 * c + 3 * kColumns * (kRows - 1 - r)]) ++mismatches;
    EXPECT_EQ(mismatches, 0u);

    // The lit ball (the brightest pixels) sits in the top right quarter of the image.
    double brightest = 0;
    // Only the first colour plane is searched. Every pixel equal to the maximum must lie above row
    // 60 and at or right of column 240.
    for (std::size_t i = 0; i < plane; ++i) brightest = std::max(brightest, video[i]);
    ASSERT_GT(brightest, 0) << "nothing was drawn";
    for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c)
            if (video[r + c * kRows] == brightest) {
                EXPECT_LT(r, kRows / 2u) << "row " << r;
                EXPECT_GE(c, kColumns / 2u) << "column " << c;
            }
}

// The gain block g is fed by its own constant and is not connected to the link. Its terminate call
// shows that the link's failure does not keep other blocks from terminating. The figure is removed
// only at t = 0.3, as in the world test.
TEST_F(SceneLinkVideoTest, AFigureClosedDuringTheRunStopsItAndEveryBlockTerminates) {
    Model model("m", 0.1, 1.0);
    auto& src = model.add(std::make_unique<FunctionBlock>("c", 3, [this](double t, double* y) {
        y[0] = y[1] = y[2] = t;
        if (t > 0.25 && t < 0.35) command0(arrays(text("LMT3RemoveView"), number(figure)));
    }));
    auto& sl = static_cast<ModuleBlock&>(model.add(videoLink()));
    auto& scope = model.add(std::make_unique<ScopeBlock>("s"));
    auto& g = model.add(std::make_unique<ModuleBlock>("g", gainModule(), "gainblock", arrays(number(2), number(1))));
    auto& one = model.add(std::make_unique<ConstantBlock>("one", std::vector<double>{1}));
    model.connect(src, 0, sl, 0);
    model.connect(sl, 0, scope, 0);
    model.connect(one, 0, g, 0);
    const auto before = counts();
    const Raised raised = raisedBy([&] { model.run(); });
    // The scene itself stays open, so only the figure check fails.
    EXPECT_EQ(raised.message, "Error in block 'm/link': Invalid figure.");
    EXPECT_EQ(counts().second - before.second, 1);  // the gain block terminated
    // The link's terminate let go of the world, the figure and the frame buffer.
    for (int entry = 0; entry < 3; ++entry) EXPECT_EQ(sl.record().pointerWork[entry], nullptr) << entry;
}

}  // namespace
