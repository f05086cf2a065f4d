// Command calls through tarnview's entry point: which row a name chooses, block calls told apart
// from command calls, and the argument check every row runs before its handler.
#include "TarnviewTestSupport.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using tarnviewtest::Args;
using tarnviewtest::Raised;
using tarnviewtest::TarnviewModule;

namespace {

// The published command table, kept here independently of the module's own copy.
struct ExpectedRow {
    const char* name;
    const char* arguments;  // nullptr: not checked
    int maxResults;
};

constexpr ExpectedRow expectedTable[] = {
    {"Initialize", "?", 0},         {"Cleanup", "", 0},
    {"GetAllFigures", "", 1},       {"GetOpenGLProperties", "", 1},
    {"Reload", "d", 0},             {"AddNode", "dssss", 0},
    {"RemoveNode", "ds", 0},        {"CaptureFigure", "d", 1},
    {"DrawNow", nullptr, 0},        {"GetWatch", "dss", 1},
    {"SetWatch", "dssd", 0},        {"LMT3LoadScene", "s", 1},
    {"LMT3ViewScene", "ddd", 1},    {"LMT3RemoveScene", "d", 0},
    {"LMT3RemoveView", "d", 0},     {"LMT3SceneByFilename", "s", 1},
    {"LMT3SceneValid", "d", 1},     {"LMT3SceneOpen", "d", 0},
    {"LMT3SceneClose", "d", 0},     {"LMT3ListViews", "d", 1},
    {"LMT3SceneFromView", "d", 1},  {"LMT3SetField", "dSS}", 0},
    {"LMT3GetField", "dSS", 1},     {"LMT3NodeExists", "ds", 1},
    {"LMT3NodeType", "ds", 1},      {"LMT3ListScenes", "", 1},
    {"LMT3ListNodeFields", "ds", 1}, {"ListSceneNodes", "d", 1},
    {"SaveSceneRecord", "d", 0},    {"GetCallbackFigure", "", 1},
    {"GetCurrentFigure", "", 1},    {"GetFigureProperty", "ds", 1},
    {"SetFigureProperty", "ds?", 0}, {"GetSceneProperty", "ds", 1},
    {"SetSceneProperty", "ds?", 0}, {"GenerateFile", "ss", 1},
    {"SaveScene", "ds", 0},         {"EnumFigureProperties", "s", 1},
    {"GetSceneSimpleChain", "d", 1}, {"GetRemoteCount", "d", 1},
};
static_assert(std::size(expectedTable) == 40);

// Commands the gateway itself handles; the other rows belong to other parts of the module.
bool isImplementedByTheGateway(std::string_view name) {
    return name == "Initialize" || name == "Cleanup" || name == "GetAllFigures" || name == "DrawNow" ||
           name == "GetCallbackFigure";
}

// An argument that passes the test of letter.
void addValid(Args& args, char letter) {
    switch (letter) {
        case 'd': args.number(1); break;
        case 's': args.text("x"); break;
        case 'S':
        case '}': args.cell(); break;
        default: args.number(1); break;
    }
}

// An argument that fails the test of letter.
void addInvalid(Args& args, char letter) {
    if (letter == 'd')
        args.text("x");
    else
        args.number(1);
}

const char* typeNameOf(char letter) {
    switch (letter) {
        case 'd': return "double";
        case 's': return "string";
        case 'S': return "cell array of strings";
        case '}': return "cell array";
        default: return nullptr;
    }
}

Args validCall(const char* givenName, const ExpectedRow& row) {
    Args args{givenName};
    for (const char* letter = row.arguments; letter != nullptr && *letter != '\0'; ++letter) addValid(args, *letter);
    return args;
}

std::string notAvailable(const char* command) {
    return std::string("The command '") + command + "' is not available in this build.";
}

// Runs a test body with DISPLAY unset, so that Initialize fails before wxWidgets starts.
class WithoutDisplay {
public:
    WithoutDisplay() {
        if (const char* d = std::getenv("DISPLAY")) saved_ = d;
        unsetenv("DISPLAY");
    }
    ~WithoutDisplay() {
        if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
    }

private:
    std::optional<std::string> saved_;
};

class CommandDispatchTest : public ::testing::Test {
protected:
    TarnviewModule tarnview;
};

std::string withCase(const char* name, int (*convert)(int)) {
    std::string converted(name);
    for (char& c : converted) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return converted;
}

// The table is put together from the rows each part of the module gives; the published order
// (which also decides abbreviations) must come out of that unchanged.
TEST_F(CommandDispatchTest, TableHoldsThePublishedCommandsInTheirOrder) {
    std::vector<std::string> expected;
    for (const auto& row : expectedTable) expected.emplace_back(row.name);
    EXPECT_EQ(TarnviewModule::commandNames(), expected);
}

TEST_F(CommandDispatchTest, EveryRowIsChosenByItsFullNameInAnyCase) {
    for (const auto& row : expectedTable) {
        EXPECT_EQ(TarnviewModule::chosenCommand(row.name), row.name);
        EXPECT_EQ(TarnviewModule::chosenCommand(withCase(row.name, ::tolower).c_str()), row.name);
        EXPECT_EQ(TarnviewModule::chosenCommand(withCase(row.name, ::toupper).c_str()), row.name);
    }
}

// A call whose arguments fit its row gets past the gateway to the handler: whatever the handler
// then says, it is not a lookup or argument-check error, and a row without a handler in this
// build names itself.
TEST_F(CommandDispatchTest, ValidCallsReachTheirHandlers) {
    for (const auto& row : expectedTable) {
        if (std::string_view(row.name) == "Initialize") continue;  // starts wxWidgets: lifecycle tests
        SCOPED_TRACE(row.name);
        const Raised raised = tarnview.raised(row.maxResults, validCall(row.name, row));
        if (isImplementedByTheGateway(row.name)) {
            EXPECT_EQ(raised.identifier, "<none>") << raised.message;
            continue;
        }
        EXPECT_NE(raised.identifier, "VR:invalidfn");
        EXPECT_NE(raised.identifier, "VR:invalidoutarg");
        EXPECT_EQ(raised.message.find("Invalid number of arguments"), std::string::npos) << raised.message;
        EXPECT_NE(raised.message.rfind("Argument #", 0), 0u) << raised.message;
        if (raised.identifier == "VR:notimplemented") {
            EXPECT_EQ(raised.message, notAvailable(row.name));
        }
    }
}

TEST_F(CommandDispatchTest, NamesMatchByCaseInsensitivePrefixWithExactMatchesFirst) {
    struct Case {
        const char* given;
        const char* chosen;  // the command's full name, "<ambiguous>" or "<none>"
    };
    const Case cases[] = {
        {"SaveScene", "SaveScene"},  // exact, although it also begins SaveSceneRecord
        {"savescene", "SaveScene"},
        {"SaveSceneR", "SaveSceneRecord"},
        {"GetR", "GetRemoteCount"},
        {"Rel", "Reload"},
        {"RELOAD", "Reload"},
        {"init", "Initialize"},
        {"INITIALIZE", "Initialize"},
        {"lmt3listS", "LMT3ListScenes"},
        {"LMT3SceneOpen", "LMT3SceneOpen"},
        {"getopengl", "GetOpenGLProperties"},
        {"GetCa", "GetCallbackFigure"},
        {"Save", "<ambiguous>"},
        {"Get", "<ambiguous>"},
        {"lmt3scene", "<ambiguous>"},
        {"GetC", "<ambiguous>"},
        {"R", "<ambiguous>"},
        {"ReloadX", "<none>"},
        {"Reload ", "<none>"},
        {"GetRemoteCounts", "<none>"},
        {"Xyz", "<none>"},
        {" Reload", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(TarnviewModule::chosenCommand(c.given), c.chosen);
        // A command call reports a failed lookup, and nothing else, with the lookup's error.
        const std::string chosen = c.chosen;
        if (chosen == "<ambiguous>" || chosen == "<none>") {
            const Raised raised = tarnview.raised(0, Args{c.given});
            EXPECT_EQ(raised.identifier, "VR:invalidfn");
            EXPECT_EQ(raised.message, chosen == "<ambiguous>" ? "Ambiguous function name." : "Invalid function.");
        }
    }
}

TEST_F(CommandDispatchTest, AbbreviationsReachImplementedCommands) {
    auto figure = tarnview.call(1, Args{"getca"});
    ASSERT_NE(figure[0], nullptr);
    EXPECT_EQ(qaGetScalar(figure[0].get()), 0.0);

    auto figures = tarnview.call(1, Args{"GETALLF"});
    ASSERT_NE(figures[0], nullptr);
    EXPECT_TRUE(qaIsDouble(figures[0].get()));
    EXPECT_EQ(qaGetM(figures[0].get()), 0u);
    EXPECT_EQ(qaGetN(figures[0].get()), 1u);

    // Initialize is told by its own failure when no display can be opened.
    const WithoutDisplay noDisplay;
    for (const char* name : {"init", "INITIALIZE", "Initialize"}) {
        SCOPED_TRACE(name);
        const Raised raised = tarnview.raised(0, Args{name}.emptyStruct());
        EXPECT_EQ(raised.identifier, "VR:cantinitialize");
        EXPECT_EQ(raised.message, "Cannot initialize wxWidgets library.");
    }
}

TEST_F(CommandDispatchTest, CallsWithoutAUsableNameFail) {
    struct Case {
        Args args;
        const char* identifier;
        const char* message;
    };
    Case cases[] = {
        {Args(), "VR:invalidinarg", "Not enough input arguments."},
        {Args{""}, "VR:invalidfn", "Function name must be a string."},
        {Args().number(3), "VR:invalidfn", "Function name must be a string."},
        {Args().cell(), "VR:invalidfn", "Function name must be a string."},
        {Args().logical(true).text("Cleanup"), "VR:invalidfn", "Function name must be a string."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        const Raised raised = tarnview.raised(0, c.args);
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
    }
}

TEST_F(CommandDispatchTest, BlockCallsAreToldFromCommandCalls) {
    // Block calls reach the block gateway: a sizes call checks its flag, a method call without a
    // record does nothing; command calls reach the lookup.
    const std::string invalidFlag = "Invalid flag passed to QLX level2 block function \"blockshim\"";
    struct Case {
        const char* what;
        int nlhs;
        Args args;
        bool isBlockCall;
        std::string message;  // what the call raises; empty when it returns normally
    };
    qaArray* int32Zero = qaCreateNumericMatrix(1, 1, qaINT32_CLASS, qaREAL);
    Case cases[] = {
        {"four numbers", 0, Args().number(1).number(2).number(3).number(4), true, invalidFlag},
        {"numeric fourth of another class", 1, Args().number(1).text("a").text("b").array(int32Zero), true, ""},
        {"five arguments", 0, Args().number(1).number(2).number(3).number(4).text("x"), true, invalidFlag},
        {"text fourth", 0, Args().number(1).number(2).number(3).text("x"), false, "Function name must be a string."},
        {"logical fourth", 0, Args().number(1).number(2).number(3).logical(true), false,
         "Function name must be a string."},
        {"three numbers", 0, Args().number(1).number(2).number(3), false, "Function name must be a string."},
        {"text first", 0, Args{"GetCallbackFigure"}.number(2).number(3).number(4), false,
         "Invalid number of arguments (1 required).\n"},
        {"negative nlhs with a command name", -1, Args{"GetCallbackFigure"}, true, ""},
        {"negative nlhs without arguments", -1, Args(), true, ""},
        {"negative nlhs with a non-text name", -2, Args().number(7), true, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Raised raised = tarnview.raised(c.nlhs, c.args);
        if (c.message.empty()) {
            EXPECT_EQ(raised.identifier, "<none>") << raised.message;
        } else {
            EXPECT_NE(raised.identifier, "<none>");
            EXPECT_EQ(raised.message, c.message);
        }
        if (c.isBlockCall && c.nlhs >= 0 && c.message.empty()) {
            const auto column = tarnview.call(c.nlhs, c.args);
            ASSERT_FALSE(column.empty());
            EXPECT_EQ(qaGetNumberOfElements(column[0].get()), 38u);
        }
    }
}

// The check runs for every row but DrawNow: result count first, then argument count, then the
// first argument of a wrong type, before the handler does anything.
TEST_F(CommandDispatchTest, TooManyResultsIsReportedBeforeAnythingElse) {
    for (const auto& row : expectedTable) {
        if (row.arguments == nullptr) continue;
        SCOPED_TRACE(row.name);
        Args args{row.name};
        for (int extra = 0; extra < 7; ++extra) args.cell();  // wrong count and wrong types too
        const Raised raised = tarnview.raised(row.maxResults + 1, args);
        EXPECT_EQ(raised.identifier, "VR:invalidoutarg");
        EXPECT_EQ(raised.message, "Too many output arguments.");
    }
}

TEST_F(CommandDispatchTest, ArgumentCountIsReportedBeforeTypes) {
    for (const auto& row : expectedTable) {
        if (row.arguments == nullptr) continue;
        SCOPED_TRACE(row.name);
        const std::size_t required = std::string_view(row.arguments).size() + 1;
        const std::string message = "Invalid number of arguments (" + std::to_string(required) + " required).\n";
        for (std::size_t given : {std::size_t{1}, required - 1, required + 1}) {
            if (given == required || given == 0) continue;
            Args args{row.name};
            while (args.size() < given) args.array(qaCreateLogicalScalar(true));  // of no tested type
            const Raised raised = tarnview.raised(row.maxResults, args);
            EXPECT_EQ(raised.identifier, "VR:invalidinarg") << given;
            EXPECT_EQ(raised.message, message) << given;
        }
    }
}

TEST_F(CommandDispatchTest, FirstArgumentOfAWrongTypeIsNamed) {
    for (const auto& row : expectedTable) {
        if (row.arguments == nullptr) continue;
        const std::string_view letters(row.arguments);
        for (std::size_t wrong = 0; wrong < letters.size(); ++wrong) {
            if (typeNameOf(letters[wrong]) == nullptr) continue;
            SCOPED_TRACE(std::string(row.name) + " argument " + std::to_string(wrong + 2));
            // The argument at `wrong` fails, and so does every later tested one: only the first counts.
            Args args{row.name};
            for (std::size_t i = 0; i < letters.size(); ++i) {
                if (i < wrong)
                    addValid(args, letters[i]);
                else
                    addInvalid(args, letters[i]);
            }
            const Raised raised = tarnview.raised(row.maxResults, args);
            EXPECT_EQ(raised.identifier, "VR:invalidinarg");
            EXPECT_EQ(raised.message,
                      "Argument #" + std::to_string(wrong + 2) + " must be a " + typeNameOf(letters[wrong]) + ".");
        }
    }
}

TEST_F(CommandDispatchTest, CheckExamples) {
    struct Case {
        const char* what;
        int nlhs;
        Args args;
        const char* identifier;
        const char* message;
    };
    Case cases[] = {
        {"LMT3RemoveScene without a world", 0, Args{"LMT3RemoveScene"}, "VR:invalidinarg",
         "Invalid number of arguments (2 required).\n"},
        {"LMT3SetField with a string for the node names", 0,
         Args{"LMT3SetField"}.number(1).text("node").cell().cell(), "VR:invalidinarg",
         "Argument #3 must be a cell array of strings."},
        {"GetSceneProperty asked for two results with wrong arguments", 2, Args{"GetSceneProperty"}.text("x"),
         "VR:invalidoutarg", "Too many output arguments."},
        {"SetWatch with a text flag", 0, Args{"SetWatch"}.number(1).text("n").text("f").text("on"), "VR:invalidinarg",
         "Argument #5 must be a double."},
        {"Initialize takes anything", 0, Args{"Initialize"}, "VR:invalidinarg",
         "Invalid number of arguments (2 required).\n"},
        {"Cleanup takes nothing", 0, Args{"Cleanup"}.number(1), "VR:invalidinarg",
         "Invalid number of arguments (1 required).\n"},
        {"Cleanup gives nothing", 1, Args{"Cleanup"}, "VR:invalidoutarg", "Too many output arguments."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Raised raised = tarnview.raised(c.nlhs, c.args);
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
    }
}

TEST_F(CommandDispatchTest, DrawNowTakesAnyArgumentsAndGivesNothing) {
    for (std::size_t count : {0u, 1u, 4u, 9u}) {
        Args args{"DrawNow"};
        for (std::size_t i = 0; i < count; ++i) args.text("anything");
        for (int nlhs : {0, 3}) {
            SCOPED_TRACE(std::to_string(count) + " arguments, " + std::to_string(nlhs) + " results");
            std::vector<qlx::ArrayPtr> results;
            EXPECT_EQ(tarnviewtest::raisedBy([&] { results = tarnview.call(nlhs, args); }).identifier, "<none>");
            for (const auto& r : results) EXPECT_EQ(r, nullptr);
        }
    }
}

TEST_F(CommandDispatchTest, FigureQueriesWithoutFigures) {
    // The callback figure is answered even when no result is named (host callbacks ask that way).
    for (int nlhs : {0, 1}) {
        auto results = tarnview.call(nlhs, Args{"GetCallbackFigure"});
        ASSERT_NE(results[0], nullptr) << nlhs;
        EXPECT_TRUE(qaIsDouble(results[0].get()));
        EXPECT_EQ(qaGetNumberOfElements(results[0].get()), 1u);
        EXPECT_EQ(qaGetScalar(results[0].get()), 0.0);
    }
    EXPECT_EQ(tarnview.call(0, Args{"GetAllFigures"})[0], nullptr);
}

}  // namespace
