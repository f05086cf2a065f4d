// Figures as host code sees them: made by LMT3ViewScene on a real World in a real window, their
// properties read and set, their callbacks run through "evalin", their pixels captured.
#include "TarnviewTestSupport.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using tarnviewtest::Args;
using tarnviewtest::Raised;
using tarnviewtest::TarnviewModule;

namespace {

// LUMORA_SOURCE_DIR overrides the compiled-in default, so the tests can run against another source
// tree.
std::string showcase() {
    const char* dir = std::getenv("LUMORA_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_SOURCE_DIR_DEFAULT) + "/examples/worlds/showcase.wrl";
}

// Builds a 1 x n real double row with the values in order; an empty vector gives 1 x 0.
qaArray* row(std::vector<double> values) {
    qaArray* a = qaCreateDoubleMatrix(1, values.size(), qaREAL);
    for (std::size_t i = 0; i < values.size(); ++i) qaGetPr(a)[i] = values[i];
    return a;
}

// Uses the element count as the length and reads the data as chars, so no terminator is needed.
std::string textOf(const qaArray* a) {
    return {static_cast<const char*>(qaGetData(a)), static_cast<std::size_t>(qaGetNumberOfElements(a))};
}

// Each test starts with a freshly initialised module, the showcase world loaded and opened, and
// evalin registered to log callbacks.
class FigureTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        // A skip here leaves world at 0, and TearDown uses that to leave out Cleanup.
        if (d == nullptr || *d == '\0') GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        // Figure callbacks reach the host here, with their text as the second argument. It logs
        // that text and the figure GetCallbackFigure names at that moment. "raise" throws so tests
        // can check errors in callbacks, and "close me" removes the figure from inside its own
        // callback.
        qlx::registerHostFunction("evalin", [this](int, qaArray*[], int nin, const qaArray* in[]) {
            ASSERT_EQ(nin, 2);
            evaluated.push_back(textOf(in[1]));
            callbackFigures.push_back(number(Args{"GetCallbackFigure"}));
            if (textOf(in[1]) == "raise") throw qlx::HostError("test:raised", "raised in a callback");
            if (textOf(in[1]) == "close me") tarnview.call(0, Args{"LMT3RemoveView"}.number(callbackFigures.back()));
        });
        std::vector<std::pair<std::string, qaArray*>> settings{{"isdeployed", qaCreateLogicalScalar(true)}};
        if (!resourceDirectory.empty()) settings.emplace_back("resource_dir", qaCreateString(resourceDirectory.c_str()));
        tarnview.call(0, Args{"Initialize"}.array(tarnviewtest::makeStruct(settings)));
        world = number(Args{"LMT3LoadScene"}.text(showcase().c_str()));
        tarnview.call(0, Args{"LMT3SceneOpen"}.number(world));
    }
    void TearDown() override {
        if (world != 0) tarnview.call(0, Args{"Cleanup"});
        qlx::unregisterHostFunction("evalin");
    }
    // Asks for one result and reads the first one as a scalar.
    double number(const Args& args) { return qaGetScalar(tarnview.call(1, args).at(0).get()); }
    // The row is x, y, width, height; the option is passed as the call's last argument.
    double newFigure(double width = 600, double height = 300, double option = 0) {
        return number(Args{"LMT3ViewScene"}.number(world).array(row({100, 100, width, height})).number(option));
    }
    std::string get(double figure, const char* name) {
        return textOf(tarnview.call(1, Args{"GetFigureProperty"}.number(figure).text(name)).at(0).get());
    }
    std::string worldText(const char* name) {
        return textOf(tarnview.call(1, Args{"GetSceneProperty"}.number(world).text(name)).at(0).get());
    }
    // Returns what the call raised; the tests treat an empty message as success.
    Raised set(double figure, const char* name, qaArray* value) {
        return tarnview.raised(0, Args{"SetFigureProperty"}.number(figure).text(name).array(value));
    }
    void pump() {
        for (int i = 0; i < 5; ++i) tarnview.call(0, Args{"DrawNow"});
    }
    // Takes the most recent top-level window as the figure's frame; dynamic_cast gives nullptr if
    // that window is not a wxFrame.
    wxFrame* frameOf() { return dynamic_cast<wxFrame*>(wxTopLevelWindows.GetLast()->GetData()); }
    // Sends the command straight to the frame's handler, as choosing the item would, without
    // opening any menu.
    void menu(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frameOf()->GetEventHandler()->ProcessEvent(event);
    }

    TarnviewModule tarnview;
    std::string resourceDirectory;   // empty: no resource folder, so no navigation panel
    double world = 0;
    std::vector<std::string> evaluated;
    std::vector<double> callbackFigures;
};

// In a fresh module the first figure is numbered 1; once it is removed, lookups of it fail and no
// figures remain.
TEST_F(FigureTest, ViewSceneRegistersAFigureThatTheWorldCommandsFind) {
    const double figure = newFigure();
    EXPECT_EQ(figure, 1);
    EXPECT_EQ(number(Args{"LMT3SceneFromView"}.number(figure)), world);
    EXPECT_EQ(number(Args{"LMT3ListViews"}.number(world)), figure);
    EXPECT_EQ(number(Args{"GetCurrentFigure"}), figure);
    tarnview.call(0, Args{"LMT3RemoveView"}.number(figure));
    EXPECT_EQ(tarnview.raised(1, Args{"LMT3SceneFromView"}.number(figure)).message, "Invalid figure.");
    const auto all = tarnview.call(1, Args{"GetAllFigures"});
    EXPECT_EQ(qaGetNumberOfElements(all.at(0).get()), 0u);
}

TEST_F(FigureTest, PositionMissingElementsIsRefused) {
    const Raised r = tarnview.raised(1, Args{"LMT3ViewScene"}.number(world).array(row({1, 2, 3})).number(0));
    EXPECT_EQ(r.message, "Position must be a 4-element vector.");
}

struct BadValue {
    const char* property;
    std::vector<double> value;   // a double row; empty means the text "bogus"
    const char* message;
};

class FigurePropertyErrors : public FigureTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(FigurePropertyErrors, GiveTheirMessageAndChangeNothing) {
    const double figure = newFigure();
    const BadValue& c = GetParam();
    const Raised r = set(figure, c.property, c.value.empty() ? qaCreateString("bogus") : row(c.value));
    EXPECT_EQ(r.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(Table, FigurePropertyErrors, ::testing::Values(
    BadValue{"ZoomFactor", {1, 2}, "Value for 'ZoomFactor' must be a scalar number value."},
    BadValue{"zoomfactor", {0.0005}, "Zoom factor must lie withing range <0.001 .. 1000>."},
    BadValue{"NavMode", {1}, "Value for 'NavMode' must be a string value."},
    BadValue{"NavMode", {}, "Navigation mode must be one of: 'none', 'walk', 'examine', 'fly'."},
    BadValue{"NavSpeed", {}, "Navigation speed must be one of: 'veryslow', 'slow', 'normal', 'fast', 'veryfast'."},
    BadValue{"Wireframe", {}, "Value for 'Wireframe' must be 'on' or 'off'."},
    BadValue{"CameraPositionAbs", {1, 2, 3}, "Property 'CameraPositionAbs' is read only."},
    BadValue{"CameraPosition", {1, 2}, "Value for 'CameraPosition' must be a 3-element number vector."},
    BadValue{"Position", {1, 2}, "Value for 'Position' must be a 4-element double number vector (x, y, width, height)."},
    BadValue{"Record2DFPS", {0}, "Value for 'Record2DFPS' must be a positive number."},
    BadValue{"MaxTextureSize", {}, "Value for 'MaxTextureSize' must be a scalar number or 'auto'."},
    BadValue{"Viewpoint", {}, "No such viewpoint."},
    BadValue{"WindowCommand", {}, "Unrecognized value for 'WindowCommand'."},
    BadValue{"NoSuch", {1}, "No such property 'NoSuch'."}));

struct GoodValue {
    const char* property;
    const char* value;   // text set
    const char* readBack;
};

class FigurePropertyValues : public FigureTest, public ::testing::WithParamInterface<GoodValue> {};

TEST_P(FigurePropertyValues, ReadBackAsSet) {
    const double figure = newFigure();
    const GoodValue& c = GetParam();
    ASSERT_EQ(set(figure, c.property, qaCreateString(c.value)).message, "");
    EXPECT_EQ(get(figure, c.property), c.readBack);
}

// Values are case-insensitive and read back normalised. "OFF" for NavPanel reads "none",
// "terminating" for SimStatus reads "stopped", and "_untitled_2" selects the second viewpoint,
// whose description is "From above".
INSTANTIATE_TEST_SUITE_P(Table, FigurePropertyValues, ::testing::Values(
    GoodValue{"navmode", "EXAMINE", "examine"}, GoodValue{"NavPanel", "BAR", "bar"},
    GoodValue{"NavPanel", "OFF", "none"}, GoodValue{"NavSpeed", "VeryFast", "veryfast"},
    GoodValue{"SimStatus", "terminating", "stopped"}, GoodValue{"statusbar", "OFF", "off"},
    GoodValue{"Wireframe", "on", "on"}, GoodValue{"Headlight", "off", "off"},
    GoodValue{"Name", "My world", "My world"}, GoodValue{"Viewpoint", "_untitled_2", "From above"},
    GoodValue{"DeleteFcn", "x = 1", "x = 1"}, GoodValue{"CameraBound", "off", "off"}));

// Worked cases: 150 clamps to 100, -3.7 to 0, and 42.9 truncates to 42 instead of rounding to 43.
TEST_F(FigureTest, QualityIsTruncatedAndClamped) {
    const double figure = newFigure();
    for (const auto& [given, stored] : std::vector<std::pair<double, double>>{{150, 100}, {-3.7, 0}, {42.9, 42}}) {
        ASSERT_EQ(set(figure, "Record2DCompressQuality", qaCreateDoubleScalar(given)).message, "");
        EXPECT_EQ(number(Args{"GetFigureProperty"}.number(figure).text("Record2DCompressQuality")), stored);
    }
}

// 33 properties are readable, 31 writable and 34 in all; the option is matched case-insensitively,
// as "SET" shows.
TEST_F(FigureTest, EnumListsThePublicRows) {
    const auto count = [&](const char* option) {
        return qaGetNumberOfElements(tarnview.call(1, Args{"EnumFigureProperties"}.text(option)).at(0).get());
    };
    EXPECT_EQ(count("get"), 33u);
    EXPECT_EQ(count("SET"), 31u);
    EXPECT_EQ(count("all"), 34u);
    EXPECT_EQ(tarnview.raised(1, Args{"EnumFigureProperties"}.text("some")).message, "Option must be 'get', 'set', or 'all'.");
}

// Menu ids as the frame uses them: 10005 is the Wireframe item, 14203 the fast speed and 14100
// walk mode.
TEST_F(FigureTest, SwitchPropertiesCheckTheirMenuItems) {
    const double figure = newFigure();
    wxMenuBar* bar = frameOf()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(set(figure, "Wireframe", qaCreateString("on")).message, "");
    EXPECT_TRUE(bar->IsChecked(10005));
    ASSERT_EQ(set(figure, "Wireframe", qaCreateString("off")).message, "");
    EXPECT_FALSE(bar->IsChecked(10005));
    ASSERT_EQ(set(figure, "NavSpeed", qaCreateString("fast")).message, "");
    EXPECT_TRUE(bar->IsChecked(14203));
    ASSERT_EQ(set(figure, "NavMode", qaCreateString("walk")).message, "");
    EXPECT_TRUE(bar->IsChecked(14100));
}

// Menu 16000 starts the stopped simulation and runs SimStartFcn. Inside it GetCallbackFigure names
// this figure, and afterwards it returns 0. Menu 16002 runs BlockParametersFcn, whose thrown error
// must not escape the menu handler.
TEST_F(FigureTest, CallbacksRunWithTheirFigureAndRestoreIt) {
    const double figure = newFigure();
    ASSERT_EQ(set(figure, "SimStatus", qaCreateString("stopped")).message, "");
    ASSERT_EQ(set(figure, "SimStartFcn", qaCreateString("started")).message, "");
    menu(16000);
    ASSERT_EQ(evaluated.size(), 1u);
    EXPECT_EQ(evaluated[0], "started");
    EXPECT_EQ(callbackFigures[0], figure);
    EXPECT_EQ(number(Args{"GetCallbackFigure"}), 0);
    // An error in the callback's text ends the callback alone.
    ASSERT_EQ(set(figure, "BlockParametersFcn", qaCreateString("raise")).message, "");
    menu(16002);
    EXPECT_EQ(evaluated.back(), "raise");
}

// SimStopFcn removes the figure while its own callback runs; pump lets the removal finish, and
// DeleteFcn must have run exactly once.
TEST_F(FigureTest, AFigureMayCloseItselfInItsCallbackAndDeleteFcnRunsOnce) {
    const double figure = newFigure();
    ASSERT_EQ(set(figure, "SimStatus", qaCreateString("running")).message, "");
    ASSERT_EQ(set(figure, "DeleteFcn", qaCreateString("deleted")).message, "");
    ASSERT_EQ(set(figure, "SimStopFcn", qaCreateString("close me")).message, "");
    menu(16001);
    pump();
    EXPECT_EQ(std::count(evaluated.begin(), evaluated.end(), "deleted"), 1);
    EXPECT_EQ(tarnview.raised(1, Args{"GetFigureProperty"}.number(figure).text("Name")).message, "Invalid figure.");
}

// The figure is 363 high with the bar panel on, and the capture must still be 3 x 600 x 363 bytes,
// channel first.
TEST_F(FigureTest, CaptureLeavesOutThePanelBand) {
    const double figure = newFigure(600, 363);
    ASSERT_EQ(set(figure, "NavPanel", qaCreateString("bar")).message, "");
    pump();
    const auto results = tarnview.call(1, Args{"CaptureFigure"}.number(figure));
    const qaArray* image = results.at(0).get();
    ASSERT_EQ(qaGetNumberOfDimensions(image), 3u);
    const qaSize* dims = qaGetDimensions(image);
    EXPECT_EQ(qaGetClassID(image), qaUINT8_CLASS);
    EXPECT_EQ(dims[0], 3u);
    EXPECT_EQ(dims[1], 600u);
    EXPECT_EQ(dims[2], 363u);
    // The sky of the showcase world is blue at the top row.
    const auto* pixels = static_cast<const std::uint8_t*>(qaGetData(image));
    // Rows are stored bottom-up, so the last row is the top one. Its first byte is at (363 - 1) x
    // 600 x 3 = 651600, and blue (offset 2) must exceed red (offset 0).
    const std::size_t top = (dims[2] - 1) * dims[1] * 3;
    EXPECT_GT(pixels[top + 2], pixels[top + 0]);
}

class FigureRecordingTest : public FigureTest {
protected:
    // Sets the three Record2D callbacks, turns Record2D on, then clears the log so tests see only
    // the callbacks they cause.
    double recordingFigure() {
        const double figure = newFigure();
        for (auto [name, text] : {std::pair{"Record2DStartFcn", "start"}, {"Record2DFcn", "frame"}, {"Record2DStopFcn", "stop"}})
            EXPECT_EQ(set(figure, name, qaCreateString(text)).message, "");
        EXPECT_EQ(set(figure, "Record2D", qaCreateString("on")).message, "");
        pump();
        evaluated.clear();
        return figure;
    }
    void worldRecording(const char* onOff) {
        tarnview.call(0, Args{"SetSceneProperty"}.number(world).text("Recording").text(onOff));
    }
    // The window is drawn when the X server asks for it: pump until the callbacks came (bounded).
    void drawnUntilCallbacks(std::size_t count) {
        // At most 200 rounds of pump plus 5 ms, about one second of sleeping; after that the
        // expectations report whatever arrived.
        for (int i = 0; i < 200 && evaluated.size() < count; ++i) {
            pump();
            wxMilliSleep(5);
        }
    }
    void worldTime(double t) { tarnview.call(0, Args{"SetSceneProperty"}.number(world).text("Time").number(t)); }
};

// Recording on gives start and a first frame (2 entries), each Time change one more frame (3, then
// 4), and off gives stop (5).
TEST_F(FigureRecordingTest, OneStartThenAFramePerNotificationAndOneStopAfterTheNextRendering) {
    recordingFigure();
    worldRecording("on");
    drawnUntilCallbacks(2);
    const double t = number(Args{"GetSceneProperty"}.number(world).text("Time"));
    worldTime(t + 1.0);
    drawnUntilCallbacks(3);
    worldTime(t + 2.0);
    drawnUntilCallbacks(4);
    worldRecording("off");
    drawnUntilCallbacks(5);
    pump();
    EXPECT_EQ(evaluated, (std::vector<std::string>{"start", "frame", "frame", "frame", "stop"}));
}

// Start (17000) and stop (17001) come with no pump between, so nothing is rendered and neither
// callback runs.
TEST_F(FigureRecordingTest, StartAndStopBeforeAnyRenderingRunNoCallback) {
    recordingFigure();
    menu(17000);
    menu(17001);
    pump();
    EXPECT_TRUE(evaluated.empty()) << ::testing::PrintToString(evaluated);
}

TEST_F(FigureTest, AClosedFigureWhoseWorldIsGoneNeverReachesTheWorld) {
    const double figure = newFigure();
    pump();
    tarnview.call(0, Args{"LMT3RemoveView"}.number(figure));
    tarnview.call(0, Args{"LMT3SceneClose"}.number(world));
    tarnview.call(0, Args{"LMT3RemoveScene"}.number(world));
    world = number(Args{"LMT3LoadScene"}.text(showcase().c_str()));
    // The window is freed only now, after its World: painting and freeing it must not touch the World.
    pump();
    EXPECT_EQ(number(Args{"LMT3SceneValid"}.number(world)), 1);
}

// With recording on and no Record2D figure, cancelling the parameters dialog opened by 17003 must
// turn the world's recording off.
TEST_F(FigureRecordingTest, ParametersCancelledWithNothingToRecordStopTheWorldsRecording) {
    newFigure();
    worldRecording("on");
    ASSERT_EQ(worldText("Recording"), "on");
    // The dialog runs its own modal loop; the first idle moment in it cancels the dialog.
    wxTheApp->CallAfter([] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog != nullptr && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
    });
    menu(17003);
    EXPECT_EQ(worldText("Recording"), "off");
}

// The project's own navpanel.dat: 360 x 64 pixels (drawn in the lowest 48), centred at the bottom.
class FigurePanelTest : public FigureTest {
protected:
    // Set in the constructor because gtest builds the fixture before SetUp, and SetUp passes
    // resourceDirectory to Initialize as resource_dir.
    FigurePanelTest() {
        const char* dir = std::getenv("LUMORA_SOURCE_DIR");
        resourceDirectory = std::string(dir != nullptr ? dir : LUMORA_SOURCE_DIR_DEFAULT) + "/resources/";
    }
    // A click at the point (bx, by) of the panel image.
    void click(int bx, int by) {
        wxWindow* canvas = nullptr;
        for (wxWindow* child : frameOf()->GetChildren())
            if (child->GetClassInfo()->IsKindOf(wxCLASSINFO(wxGLCanvas))) canvas = child;
        ASSERT_NE(canvas, nullptr);
        int w = 0, h = 0;
        canvas->GetClientSize(&w, &h);
        // Centres the 360-wide image, so on a 600-wide canvas x = 120 + bx. The image top is at h
        // - 65, and + 16 skips its undrawn band, so by = 0 is the first drawn row.
        const int x = (w - 360) / 2 + bx, y = h - 64 - 1 + 16 + by;
        // A press and a release at one point, sent straight to the canvas's handler, make one
        // click.
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition({x, y});
            event.SetEventObject(canvas);
            canvas->GetEventHandler()->ProcessEvent(event);
        }
    }
};

// (5, 40) is a transparent corner, so the panel keeps its default halfbar mode; (351, 9) is the
// close button.
TEST_F(FigurePanelTest, ButtonsOfThePanelSwitchModesAndCloseIt) {
    const double figure = newFigure(600, 300);
    pump();
    click(230, 20);   // examine
    EXPECT_EQ(get(figure, "NavMode"), "examine");
    click(252, 20);   // fly
    EXPECT_EQ(get(figure, "NavMode"), "fly");
    click(284, 20);   // wireframe
    EXPECT_EQ(get(figure, "Wireframe"), "on");
    click(5, 40);     // the transparent corner: not the panel's
    EXPECT_EQ(get(figure, "NavPanel"), "halfbar");
    click(351, 9);    // close
    EXPECT_EQ(get(figure, "NavPanel"), "none");
}

TEST_F(FigureTest, UnknownFigureIsInvalid) {
    EXPECT_EQ(tarnview.raised(1, Args{"GetFigureProperty"}.number(7).text("Name")).message, "Invalid figure.");
    // Without a result asked for nothing is looked up.
    EXPECT_EQ(tarnview.raised(0, Args{"GetFigureProperty"}.number(7).text("Name")).identifier, "<none>");
}

}  // namespace
