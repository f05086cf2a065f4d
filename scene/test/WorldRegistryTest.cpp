// The world registry through tarnview: identifiers, lookups, opening and closing, removal, the
// world-side figure and remote-client queries, and the errors of every command that takes a world.
#include "SceneTestSupport.h"

#include <cmath>
#include <limits>

using namespace scenetest;

namespace {

// Each test builds its own Tarnview. The tests expect the first load in each test to get
// identifier 1.
class WorldRegistryTest : public ::testing::Test {
protected:
    Tarnview tv;
    const std::string world = fixture("every_field_type.wrl");
};

// Checks that ids is a double column (one column wide) and returns its values in element order.
std::vector<double> column(const qaArray* ids) {
    EXPECT_TRUE(qaIsDouble(ids));
    EXPECT_EQ(qaGetN(ids), 1u);
    return describe(ids).numbers;
}

// Removing world 2 leaves a gap that is never filled: the next load gets 4, and the list reads {1,
// 3, 4}.
TEST_F(WorldRegistryTest, IdentifiersCountUpAndAreNeverReused) {
    EXPECT_EQ(tv.load(world), 1);
    EXPECT_EQ(tv.load(world), 2);  // the same file again is another World
    EXPECT_EQ(tv.load(world), 3);
    tv.run(Args{"LMT3RemoveScene"}.number(2));
    EXPECT_EQ(tv.load(world), 4);
    EXPECT_EQ(column(tv.result(Args{"LMT3ListScenes"}).get()), (std::vector<double>{1, 3, 4}));
}

// Asked for no outputs, LMT3LoadScene still registers the world as identifier 1.
TEST_F(WorldRegistryTest, LoadingWithoutAResultStillRegistersTheWorld) {
    tv.run(Args{"LMT3LoadScene"}.text(world.c_str()));
    EXPECT_EQ(column(tv.result(Args{"LMT3ListScenes"}).get()), (std::vector<double>{1}));
    EXPECT_EQ(tv.numberProperty(1, "OpenCount"), 0);  // loaded worlds start closed
}

// An empty registry lists as a 0 x 1 double, keeping the column shape.
TEST_F(WorldRegistryTest, ListScenesWithoutWorldsIsAnEmptyColumn) {
    auto ids = tv.result(Args{"LMT3ListScenes"});
    EXPECT_TRUE(qaIsDouble(ids.get()));
    EXPECT_EQ(qaGetM(ids.get()), 0u);
    EXPECT_EQ(qaGetN(ids.get()), 1u);
}

// With no outputs requested, these queries return nullptr, and LMT3ListViews raises nothing even
// for the unknown world 99.
TEST_F(WorldRegistryTest, QueriesAskedForNoResultGiveNone) {
    tv.load(world);
    for (const char* command : {"LMT3ListScenes"}) EXPECT_EQ(tv.call(0, Args{command})[0], nullptr) << command;
    EXPECT_EQ(tv.call(0, Args{"LMT3SceneValid"}.number(1))[0], nullptr);
    EXPECT_EQ(tv.call(0, Args{"LMT3SceneByFilename"}.text(world.c_str()))[0], nullptr);
    EXPECT_EQ(tv.call(0, Args{"LMT3ListViews"}.number(99))[0], nullptr);  // not even looked up
    // GetRemoteCount always answers.
    auto count = tv.call(0, Args{"GetRemoteCount"}.number(1));
    ASSERT_NE(count[0], nullptr);
    EXPECT_EQ(qaGetScalar(count[0].get()), 0);
}

// The identifier is truncated toward zero, so 2.9 names world 2 and -0.5 names 0, which is
// invalid. NaN, infinity and 4294967297 (2^32 + 1) are invalid even though world 1 exists, so
// large values do not wrap to it.
TEST_F(WorldRegistryTest, SceneValidTruncatesTheIdentifier) {
    tv.load(world);
    tv.load(world);
    struct Case {
        double given;
        bool valid;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case c : {Case{2.9, true}, Case{1.0, true}, Case{-0.5, false}, Case{0, false}, Case{3, false},
                         Case{-1, false}, Case{nan, false}, Case{inf, false}, Case{4294967297.0, false}}) {
        auto valid = tv.result(Args{"LMT3SceneValid"}.number(c.given));
        ASSERT_TRUE(qaIsLogical(valid.get()));
        EXPECT_EQ(qaIsLogicalScalarTrue(valid.get()), c.valid) << c.given;
    }
}

// Backslashes count as slashes; everything else compares exactly, so case, a trailing space or the
// base name alone all miss (answer 0). When names repeat, the earliest world wins.
TEST_F(WorldRegistryTest, SceneByFilenameComparesExactlyWithBackslashesAsSlashes) {
    const double first = tv.load("dir/sub/a.wrl");
    tv.load("other.wrl");
    tv.load("dir/sub/a.wrl");  // a later World of the same name is not the answer
    struct Case {
        const char* given;
        double found;
    };
    for (const Case c : {Case{"dir/sub/a.wrl", first}, Case{"dir\\sub\\a.wrl", first}, Case{"dir\\sub/a.wrl", first},
                         Case{"DIR/sub/a.wrl", 0}, Case{"dir/sub/a.wrl ", 0}, Case{"a.wrl", 0}, Case{"other.wrl", 2}}) {
        EXPECT_EQ(qaGetScalar(tv.result(Args{"LMT3SceneByFilename"}.text(c.given)).get()), c.found) << c.given;
    }
}

// Loading does not parse the file, so Mover is absent until the first open. Opens and closes count
// up and down: after two opens, one close still reads Open "on", and the second reads "off" with
// OpenCount 0.
TEST_F(WorldRegistryTest, OpenAndCloseCountAndTheFirstOpenReadsTheFile) {
    const double id = tv.load(world);
    EXPECT_EQ(tv.textProperty(id, "Open"), "off");
    EXPECT_FALSE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(id).text("Mover")).get()));
    tv.run(Args{"LMT3SceneOpen"}.number(id));
    tv.run(Args{"LMT3SceneOpen"}.number(id));
    EXPECT_EQ(tv.numberProperty(id, "OpenCount"), 2);
    EXPECT_TRUE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(id).text("Mover")).get()));
    tv.run(Args{"LMT3SceneClose"}.number(id));
    EXPECT_EQ(tv.textProperty(id, "Open"), "on");
    tv.run(Args{"LMT3SceneClose"}.number(id));
    EXPECT_EQ(tv.numberProperty(id, "OpenCount"), 0);
    EXPECT_EQ(tv.textProperty(id, "Open"), "off");
}

// A missing file, a truncated VRML body and a directory each fail with VR:vrmlfileerror, the
// prefix and a reason. OpenCount stays 0, so each world can then be removed.
TEST_F(WorldRegistryTest, OpeningAFileThatCannotBeReadGivesItsReason) {
    TemporaryDirectory dir;
    writeFile(dir.file("broken.wrl"), "#VRML V2.0 utf8\nTransform { translation 1 2 }\n  Shape {");
    for (const std::string& file : {dir.file("missing.wrl"), dir.file("broken.wrl"), dir.path().string()}) {
        SCOPED_TRACE(file);
        const double id = tv.load(file);
        const Raised raised = tv.raisedBy(0, Args{"LMT3SceneOpen"}.number(id));
        EXPECT_EQ(raised.identifier, "VR:vrmlfileerror");
        const std::string prefix = "Error reading VRML file: ";
        EXPECT_EQ(raised.message.substr(0, prefix.size()), prefix);
        EXPECT_GT(raised.message.size(), prefix.size()) << "the failure's own text follows";
        EXPECT_EQ(tv.numberProperty(id, "OpenCount"), 0);
        tv.run(Args{"LMT3RemoveScene"}.number(id));  // not open, so it can go
    }
}

// An unknown identifier (77) is ignored without error. id + 0.7 truncates to id, so the open world
// is refused and stays valid.
TEST_F(WorldRegistryTest, RemoveSceneKeepsOpenWorldsAndIgnoresUnknownOnes) {
    const double id = tv.open(world);
    EXPECT_EQ(tv.raisedBy(0, Args{"LMT3RemoveScene"}.number(77)).identifier, "<none>");
    const Raised open = tv.raisedBy(0, Args{"LMT3RemoveScene"}.number(id + 0.7));
    EXPECT_EQ(open.identifier, "VR:worldisopen");
    EXPECT_EQ(open.message, "Cannot delete an open world.");
    EXPECT_TRUE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3SceneValid"}.number(id)).get()));
    tv.run(Args{"LMT3SceneClose"}.number(id));
    tv.run(Args{"LMT3RemoveScene"}.number(id));
    EXPECT_FALSE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3SceneValid"}.number(id)).get()));
}

// The two worlds had identifiers 1 and 2. Cleanup empties the list, but the next load still gets
// 3.
TEST_F(WorldRegistryTest, CleanupDestroysWorldsButIdentifiersKeepCounting) {
    tv.open(world);
    tv.load(world);
    tv.run(Args{"Cleanup"});
    EXPECT_EQ(qaGetM(tv.result(Args{"LMT3ListScenes"}).get()), 0u);
    EXPECT_EQ(tv.load(world), 3);
}

TEST_F(WorldRegistryTest, FigureQueriesWithoutFigures) {
    const double id = tv.open(world);
    // No viewer shows the World: the row is as long as the library's viewer count, all zeros.
    auto views = tv.result(Args{"LMT3ListViews"}.number(id));
    // With no viewers the row is 1 x 0.
    EXPECT_TRUE(qaIsDouble(views.get()));
    EXPECT_EQ(qaGetM(views.get()), 1u);
    EXPECT_EQ(qaGetN(views.get()), 0u);

    // Figure 1 is not a figure, so LMT3SceneFromView raises, while LMT3RemoveView of the same
    // number raises nothing.
    const Raised figure = tv.raisedBy(1, Args{"LMT3SceneFromView"}.number(1));
    EXPECT_EQ(figure.identifier, "VR:invalidfigure");
    EXPECT_EQ(figure.message, "Invalid figure.");
    EXPECT_EQ(tv.raisedBy(0, Args{"LMT3RemoveView"}.number(1)).identifier, "<none>");
    EXPECT_EQ(qaGetScalar(tv.result(Args{"GetRemoteCount"}.number(id)).get()), 0);
}

// Every command that takes a world, with an identifier that names none: the error its lookup gives,
// and the argument check's error when the world is not a number at all.
TEST_F(WorldRegistryTest, EveryWorldCommandRejectsUnknownWorlds) {
    // An open world with identifier 1 exists, so 2, 0 and -1 each name none. Each command is also
    // sent the text "1" as its world, expecting an argument #2 type error before any lookup.
    tv.open(world);
    struct Case {
        const char* command;
        int nlhs;
        std::function<Args(Args)> rest;  // the arguments after the world
        const char* identifier;
        const char* message;
    };
    // rest adds the arguments that follow the world: none, or the node "Mover".
    const auto none = [](Args a) { return a; };
    const auto node = [](Args a) { return std::move(a.text("Mover")); };
    const Case cases[] = {
        {"LMT3SceneOpen", 0, none, "VR:invalidworld", "Invalid world."},
        {"LMT3SceneClose", 0, none, "VR:invalidworld", "Invalid world."},
        {"LMT3ListViews", 1, none, "VR:invalidworld", "Invalid world."},
        {"GetRemoteCount", 0, none, "VR:invalidworld", "Invalid world."},
        {"ListSceneNodes", 1, none, "VR:invalidworld", "Invalid world."},
        {"Reload", 0, none, "VR:invalidworld", "Invalid world."},
        {"SaveSceneRecord", 0, none, "VR:invalidworld", "Invalid world."},
        {"GetSceneSimpleChain", 0, none, "VR:invalidworld", "Invalid world."},
        {"RemoveNode", 0, node, "VR:invalidworld", "Invalid world."},
        {"SaveScene", 0, [](Args a) { return std::move(a.text("x.wrl")); }, "VR:invalidworld", "Invalid world."},
        {"AddNode", 0, [](Args a) { return std::move(a.text("").text("").text("N").text("Group")); },
         "VR:invalidworld", "Invalid world."},
        {"GetSceneProperty", 1, [](Args a) { return std::move(a.text("Time")); }, "VR:invalidworld", "Invalid world."},
        {"SetSceneProperty", 0, [](Args a) { return std::move(a.text("Time").number(1)); }, "VR:invalidworld",
         "Invalid world."},
        {"LMT3SetField", 0,
         [](Args a) { return std::move(a.array(textCell({"Mover"})).array(textCell({"translation"})).array(
                          arrayCell({numeric(qaDOUBLE_CLASS, 1, 3, {1, 2, 3})}))); },
         "VR:invalidworld", "Invalid world."},
        // The node lookups report an unknown world as an unknown node.
        {"LMT3GetField", 1, [](Args a) { return std::move(a.array(textCell({"Mover"})).array(textCell({"translation"}))); },
         "VR:invalidnode", "Invalid node."},
        {"LMT3NodeType", 1, node, "VR:invalidnode", "Invalid node."},
        {"LMT3ListNodeFields", 1, node, "VR:invalidnode", "Invalid node."},
        {"GetWatch", 1, [](Args a) { return std::move(a.text("Mover").text("translation")); }, "VR:invalidnode",
         "Invalid node."},
        {"SetWatch", 0, [](Args a) { return std::move(a.text("Mover").text("translation").number(1)); },
         "VR:invalidnode", "Invalid node."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        for (double unknown : {2.0, 0.0, -1.0}) {
            // The Args are built as the command name, then the world, then the case's remaining
            // arguments.
            const Raised raised = tv.raisedBy(c.nlhs, c.rest(Args{c.command}.number(unknown)));
            EXPECT_EQ(raised.identifier, c.identifier);
            EXPECT_EQ(raised.message, c.message);
        }
        const Raised notANumber = tv.raisedBy(c.nlhs, c.rest(Args{c.command}.text("1")));
        EXPECT_EQ(notANumber.identifier, "VR:invalidinarg");
        EXPECT_EQ(notANumber.message, "Argument #2 must be a double.");
    }
}

// Each of these fails on argument count, output count or argument type before any world is looked
// up. Count errors end with a newline in their message.
TEST_F(WorldRegistryTest, ArgumentChecksComeFirst) {
    struct Case {
        int nlhs;
        Args args;
        const char* identifier;
        const char* message;
    };
    Case cases[] = {
        {0, Args{"LMT3RemoveScene"}, "VR:invalidinarg", "Invalid number of arguments (2 required).\n"},
        {2, Args{"LMT3ListScenes"}, "VR:invalidoutarg", "Too many output arguments."},
        {1, Args{"LMT3SceneOpen"}.number(1), "VR:invalidoutarg", "Too many output arguments."},
        {0, Args{"LMT3LoadScene"}.number(1), "VR:invalidinarg", "Argument #2 must be a string."},
        {0, Args{"LMT3SceneByFilename"}.text("a").text("b"), "VR:invalidinarg", "Invalid number of arguments (2 required).\n"},
    };
    for (auto& c : cases) {
        // Each case's Args is moved out, since it is used only once.
        const Raised raised = tv.raisedBy(c.nlhs, std::move(c.args));
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
    }
}

}  // namespace
