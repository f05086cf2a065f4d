// Initialize, Cleanup, DrawNow and the background timer of tarnview as the host sees them:
// wxWidgets started and stopped inside the process, preferences read into the module state, passes
// run only while events are pumped, and an unload that cleans up what is still running.
//
// Tests that start wxWidgets need an X display (the suite runs under xvfb-run); without DISPLAY
// they are skipped, while the tests of a missing display run either way.
#include "TarnviewTestSupport.h"
#include "state/test/MainContextPump.h"

#include <arpa/inet.h>
#include <glib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using tarnviewtest::Args;
using tarnviewtest::makeStruct;
using tarnviewtest::Raised;
using tarnviewtest::TarnviewModule;

using tarnview::test::pumpFor;
using tarnview::test::pumpUntil;

namespace {

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

#define REQUIRE_DISPLAY() \
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)"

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

qaArray* text(const char* s) { return qaCreateString(s); }
qaArray* number(double v) { return qaCreateDoubleScalar(v); }

class LifecycleTest : public ::testing::Test {
protected:
    void initialize(qaArray* settings) {
        const Raised raised = tarnview.raised(0, Args{"Initialize"}.array(settings));
        ASSERT_EQ(raised.identifier, "<none>") << raised.message;
    }
    void cleanup() {
        const Raised raised = tarnview.raised(0, Args{"Cleanup"});
        ASSERT_EQ(raised.identifier, "<none>") << raised.message;
    }
    static TarnviewStateSnapshot state() { return TarnviewModule::snapshot(); }

    TarnviewModule tarnview;
};

TEST_F(LifecycleTest, FreshModuleHasTheDefaults) {
    const auto s = state();
    EXPECT_FALSE(s.logicalAsChar || s.int32AsDouble || s.singleAsDouble || s.deployed || s.verbose);
    EXPECT_EQ(s.httpPort, 8123);
    EXPECT_EQ(s.vrPort, 8124);
    EXPECT_EQ(s.transportTimeoutSeconds, 10);
    EXPECT_STREQ(s.mainPageDirectory, "");
    EXPECT_STREQ(s.resourceDirectory, "");
    EXPECT_EQ(s.callbackFigure, 0u);
    EXPECT_EQ(s.worldCount + s.figureCount + s.watchCount, 0u);
    EXPECT_FALSE(s.httpServerRunning || s.vrpServerRunning || s.windowingLibraryStarted || s.updateTimerArmed);
}

TEST_F(LifecycleTest, WithoutADisplayInitializeFailsAndWindowlessCommandsWork) {
    const WithoutDisplay noDisplay;
    const Raised raised = tarnview.raised(
        0, Args{"Initialize"}.array(makeStruct({{"preferences", makeStruct({{"HttpPort", number(9999)}})},
                                                {"isdeployed", qaCreateLogicalScalar(true)}})));
    EXPECT_EQ(raised.identifier, "VR:cantinitialize");
    EXPECT_EQ(raised.message, "Cannot initialize wxWidgets library.");
    const auto s = state();
    EXPECT_EQ(s.httpPort, 8123);  // nothing was read
    EXPECT_FALSE(s.deployed);
    EXPECT_FALSE(s.windowingLibraryStarted);
    EXPECT_FALSE(s.updateTimerArmed);
    EXPECT_EQ(wxApp::GetInstance(), nullptr);

    EXPECT_EQ(qaGetScalar(tarnview.call(1, Args{"GetCallbackFigure"})[0].get()), 0.0);
    EXPECT_EQ(qaGetM(tarnview.call(1, Args{"GetAllFigures"})[0].get()), 0u);
    EXPECT_EQ(tarnview.raised(0, Args{"DrawNow"}).identifier, "<none>");
    EXPECT_EQ(tarnview.raised(0, Args{"Cleanup"}).identifier, "<none>");
}

TEST_F(LifecycleTest, DrawNowDispatchesPendingEvents) {
    // Runs with or without Initialize: the pass pumps the main context the host's windows use.
    int dispatched = 0;
    g_idle_add(
        [](gpointer count) -> gboolean {
            ++*static_cast<int*>(count);
            return G_SOURCE_REMOVE;
        },
        &dispatched);
    EXPECT_EQ(tarnview.raised(0, Args{"DrawNow"}.number(1).text("ignored")).identifier, "<none>");
    EXPECT_EQ(dispatched, 1);
}

TEST_F(LifecycleTest, InitializeCleanupInitialize) {
    REQUIRE_DISPLAY();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        initialize(qaCreateStructMatrix(1, 1, 0, nullptr));
        auto s = state();
        EXPECT_TRUE(s.windowingLibraryStarted);
        EXPECT_TRUE(s.updateTimerArmed);
        ASSERT_NE(wxApp::GetInstance(), nullptr);

        // wxWidgets really runs: a frame can be made, and a pass deletes it once destroyed.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "probe");
        frame->Destroy();
        EXPECT_EQ(tarnview.raised(0, Args{"DrawNow"}).identifier, "<none>");

        cleanup();
        s = state();
        EXPECT_FALSE(s.windowingLibraryStarted);
        EXPECT_FALSE(s.updateTimerArmed);
        EXPECT_EQ(wxApp::GetInstance(), nullptr);
    }
}

TEST_F(LifecycleTest, SecondInitializeKeepsTheRunningLibrary) {
    REQUIRE_DISPLAY();
    initialize(qaCreateStructMatrix(1, 1, 0, nullptr));
    const wxAppConsole* app = wxApp::GetInstance();
    initialize(makeStruct({{"preferences", makeStruct({{"VrPort", number(9000)}})}}));
    EXPECT_EQ(wxApp::GetInstance(), app);
    EXPECT_EQ(state().vrPort, 9000);
    EXPECT_TRUE(state().updateTimerArmed);
    cleanup();
    EXPECT_EQ(wxApp::GetInstance(), nullptr);
}

TEST_F(LifecycleTest, PreferencesAndSettingsAreRead) {
    REQUIRE_DISPLAY();
    // Round 1: every key given.
    qaArray* timeout = qaCreateNumericMatrix(1, 1, qaINT32_CLASS, qaREAL);
    *static_cast<std::int32_t*>(qaGetData(timeout)) = 5;
    initialize(makeStruct({
        {"preferences", makeStruct({{"DataTypeBool", text("CHAR")},
                                    {"DataTypeInt32", text("Double")},
                                    {"DataTypeFloat", text("double")},
                                    {"HttpPort", number(8000.9)},
                                    {"VrPort", number(-3.7)},
                                    {"TransportTimeout", timeout},
                                    {"Verbose", text("ON")}})},
        {"mainpage_dir", text("/srv/pages/")},
        {"resource_dir", text("/opt/lumora/resources/")},
        {"isdeployed", qaCreateLogicalScalar(true)},
    }));
    auto s = state();
    EXPECT_TRUE(s.logicalAsChar);
    EXPECT_TRUE(s.int32AsDouble);
    EXPECT_TRUE(s.singleAsDouble);
    EXPECT_EQ(s.httpPort, 8000);  // truncated toward zero
    EXPECT_EQ(s.vrPort, -3);
    EXPECT_EQ(s.transportTimeoutSeconds, 5);
    EXPECT_TRUE(s.verbose);
    EXPECT_STREQ(s.mainPageDirectory, "/srv/pages/");
    EXPECT_STREQ(s.resourceDirectory, "/opt/lumora/resources/");
    EXPECT_TRUE(s.deployed);
    EXPECT_FALSE(s.httpServerRunning || s.vrpServerRunning);
    cleanup();

    // Round 2: texts of 8 characters or more and values that are not text leave their flags; other
    // words clear them; numbers no 32-bit integer holds are ignored; long directories are cut.
    const std::string longDirectory(2000, 'd');
    initialize(makeStruct({
        {"preferences", makeStruct({{"DataTypeBool", text("character")},
                                    {"DataTypeInt32", text("dbl")},
                                    {"DataTypeFloat", qaCreateLogicalScalar(true)},
                                    {"HttpPort", number(std::nan(""))},
                                    {"VrPort", number(1e12)},
                                    {"Verbose", text("yes")}})},
        {"mainpage_dir", number(7)},
        {"resource_dir", text(longDirectory.c_str())},
    }));
    s = state();
    EXPECT_TRUE(s.logicalAsChar);
    EXPECT_FALSE(s.int32AsDouble);
    EXPECT_TRUE(s.singleAsDouble);
    EXPECT_EQ(s.httpPort, 8000);
    EXPECT_EQ(s.vrPort, -3);
    EXPECT_EQ(s.transportTimeoutSeconds, 5);  // missing: unchanged
    EXPECT_FALSE(s.verbose);
    EXPECT_STREQ(s.mainPageDirectory, "/srv/pages/");
    EXPECT_EQ(std::string(s.resourceDirectory), longDirectory.substr(0, 1023));
    EXPECT_FALSE(s.deployed);  // only a true logical scalar sets it
    cleanup();

    // Round 3: the word "logical" clears DataTypeBool; a true number is not a deployed flag;
    // settings without preferences change no preference.
    initialize(makeStruct({{"preferences", makeStruct({{"DataTypeBool", text("logical")}, {"Verbose", text("on")}})},
                           {"isdeployed", number(1)}}));
    s = state();
    EXPECT_FALSE(s.logicalAsChar);
    EXPECT_TRUE(s.verbose);
    EXPECT_FALSE(s.deployed);
    cleanup();
    initialize(qaCreateDoubleScalar(0));  // not even a structure
    s = state();
    EXPECT_TRUE(s.verbose);
    EXPECT_TRUE(s.singleAsDouble);
    EXPECT_EQ(s.httpPort, 8000);
    cleanup();
}

TEST_F(LifecycleTest, TimerPassesRunOnlyWhileEventsArePumped) {
    REQUIRE_DISPLAY();
    initialize(qaCreateStructMatrix(1, 1, 0, nullptr));
    const auto before = state().timerPassesRun;
    std::this_thread::sleep_for(std::chrono::milliseconds(80));  // due, but the host does not pump
    EXPECT_EQ(state().timerPassesRun, before);
    ASSERT_TRUE(pumpUntil([&] { return state().timerPassesRun >= before + 2; }));
    EXPECT_TRUE(state().updateTimerArmed);

    cleanup();
    const auto stopped = state().timerPassesRun;
    pumpFor(std::chrono::milliseconds(80));
    EXPECT_EQ(state().timerPassesRun, stopped);
    EXPECT_FALSE(state().updateTimerArmed);
}

TEST_F(LifecycleTest, UnloadCleansUpAndAReloadStartsAfresh) {
    REQUIRE_DISPLAY();
    initialize(makeStruct({{"preferences", makeStruct({{"HttpPort", number(8500)}})}}));
    ASSERT_NE(wxApp::GetInstance(), nullptr);
    tarnview.unload();
    EXPECT_EQ(wxApp::GetInstance(), nullptr);
    pumpFor(std::chrono::milliseconds(60));  // no timer of the unloaded module is left to fire

    TarnviewModule reloaded;
    EXPECT_EQ(reloaded.call(1, Args{"GetCallbackFigure"}).size(), 1u);
    auto s = TarnviewModule::snapshot();
    EXPECT_EQ(s.httpPort, 8123);
    EXPECT_FALSE(s.windowingLibraryStarted);
    EXPECT_EQ(s.timerPassesRun, 0u);
    EXPECT_EQ(reloaded.raised(0, Args{"Initialize"}.emptyStruct()).identifier, "<none>");
    EXPECT_NE(wxApp::GetInstance(), nullptr);
    EXPECT_EQ(reloaded.raised(0, Args{"Cleanup"}).identifier, "<none>");
    EXPECT_EQ(wxApp::GetInstance(), nullptr);
}

// Ports the system has just handed out and taken back: free, as far as this process can tell.
int freePort(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A socket that holds a port for as long as it lives.
struct HeldPort {
    explicit HeldPort(int type) : fd(::socket(AF_INET, type, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (type == SOCK_STREAM) ::listen(fd, 1);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~HeldPort() { ::close(fd); }
    int fd;
    int port = 0;
};

struct PortCase {
    const char* name;
    bool httpTaken;
    bool vrpTaken;
    const char* warning;  // identifier and message, "" when none
    bool httpRuns;
    bool vrpRuns;
};

std::ostream& operator<<(std::ostream& os, const PortCase& c) { return os << c.name; }

class ServerPorts : public LifecycleTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(ServerPorts, TakenPortsAreWarnedAbout) {
    REQUIRE_DISPLAY();
    const PortCase& c = GetParam();
    const HeldPort heldHttp(SOCK_STREAM);
    const HeldPort heldVrp(SOCK_DGRAM);
    const int httpPort = c.httpTaken ? heldHttp.port : freePort(SOCK_STREAM);
    const int vrPort = c.vrpTaken ? heldVrp.port : freePort(SOCK_DGRAM);
    std::vector<std::string> warnings;
    qlx::setWarningHandler([&](const std::string& id, const std::string& text) { warnings.push_back(id + " " + text); });
    initialize(makeStruct({{"preferences", makeStruct({{"HttpPort", number(httpPort)}, {"VrPort", number(vrPort)}})}}));
    qlx::setWarningHandler(nullptr);
    if (*c.warning == '\0') {
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    } else {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], c.warning);
    }
    const auto s = state();
    EXPECT_EQ(s.httpServerRunning, c.httpRuns);
    EXPECT_EQ(s.vrpServerRunning, c.vrpRuns);
    cleanup();
    EXPECT_FALSE(state().httpServerRunning || state().vrpServerRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerPorts,
    ::testing::Values(
        PortCase{"both_free", false, false, "", true, true},
        PortCase{"http_taken", true, false,
                 "VR:httperr Could not start Virtual Reality HTTP server: Could not bind socket to port.\nThere is "
                 "probably another server already running at the same port.",
                 false, false},
        PortCase{"vrp_taken", false, true,
                 "VR:vrperr Could not start Virtual Reality VRP server: Could not bind socket to port.", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, DeployedStartsNoServer) {
    REQUIRE_DISPLAY();
    initialize(makeStruct({{"preferences", makeStruct({{"HttpPort", number(freePort(SOCK_STREAM))}})},
                           {"isdeployed", qaCreateLogicalScalar(true)}}));
    EXPECT_FALSE(state().httpServerRunning || state().vrpServerRunning);
    cleanup();
}

// A host may end its process without Cleanup and without unloading the module: exit then must
// not tear down the module's state behind the libraries it uses.
TEST(LifecycleExitTest, ProcessExitWithoutCleanupIsClean) {
    REQUIRE_DISPLAY();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static auto kept = qlx::Module::load(tarnviewtest::tarnviewPath());  // never unloaded
            const Args settings = Args{"Initialize"}.emptyStruct();
            const auto view = settings.view();
            kept->call(0, view);
            const Args load = Args{"LMT3LoadScene"}.text("never-opened.wrl");
            const auto loadView = load.view();
            try {
                kept->call(0, loadView);  // a World to be left behind, where this build has worlds
            } catch (const qlx::HostError&) {
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
