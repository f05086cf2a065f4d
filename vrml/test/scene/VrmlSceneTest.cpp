// VrmlScene: counted opening, reload, viewpoints and bindables, viewers and their notifications,
// time, node removal, atomic saving and the simple-chain text.
#include "../support/CapturingSystem.h"
#include "../support/TempWorld.h"
#include "../../src/writer/SceneEquality.h"
#include "vrml/Viewer.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeInline.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlSField.h"
#include "vrml/VrmlScene.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>

namespace {

// Three viewpoints in file order Front, Side (inside Arm) and Top, one bindable of each other
// kind, and eight top-level nodes; the 10 s looping clock drives Mover, so in the first cycle
// Arm's x equals the time: at t = 2.5 the fraction is 0.25 and x is 2.5.
const char* kWorld = R"(#VRML V2.0 utf8
DEF Nav NavigationInfo { headlight FALSE }
DEF Front Viewpoint { position 0 0 10 description "Front view" }
DEF Arm Transform {
  children [
    DEF Side Viewpoint { position 10 0 0 description "Side view" }
    DEF Ball Shape { geometry Sphere { } }
  ]
}
DEF Top Viewpoint { position 0 10 0 description "Top view" }
DEF Sky Background { skyColor 0 0 1 }
DEF Mist Fog { visibilityRange 10 }
DEF Clock TimeSensor { cycleInterval 10 loop TRUE }
DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 10 0 0 ] }
ROUTE Clock.fraction_changed TO Mover.set_fraction
ROUTE Mover.value_changed TO Arm.set_translation
)";

// A viewer that writes down what the scene tells it.
class RecordingViewer : public Viewer {
public:
    using Viewer::Viewer;
    // Labels of the notifications received, in order.
    std::vector<std::string> heard;
    void onViewpointsChanged(bool boundGone) override { heard.push_back(boundGone ? "viewpoints(gone)" : "viewpoints"); }
    void onWorldReloadComplete() override { heard.push_back("reloaded"); }
    void onRecordingStarted() override { heard.push_back("recording started"); }
    void onRecordingStopped() override { heard.push_back("recording stopped"); }
    void onRecordFrame() override { heard.push_back("frame"); }
    // The time is cut to an integer for the label: 2.5 is heard as "time 2".
    void onTimeChanged(double t) override { heard.push_back("time " + std::to_string(static_cast<int>(t))); }
    void requestRedraw() override { heard.push_back("redraw"); }
    // Counts exact matches of one label.
    int count(const std::string& what) const { return static_cast<int>(std::count(heard.begin(), heard.end(), what)); }
};

struct OpenWorld {
    // Members start in declaration order: messages capture before the scene opens, folder exists
    // before file is written into it, and file before scene reads it.
    OpenWorld(const std::string& text = kWorld) : file(folder.write("world.wrl", text)), scene(file) { scene.open(); }
    CapturingSystem messages;
    TempFolder folder;
    std::string file;
    VrmlScene scene;
};

TEST(VrmlScene, OpenReadsOnceAndCountsCloseNeverBelowZero)
{
    OpenWorld w;
    // The first open reads the file and counts one; url() gives the address the scene was made
    // with.
    EXPECT_EQ(w.scene.openCount(), 1);
    EXPECT_EQ(w.scene.urlDoc()->url(), w.file);
    const VrmlNodePtr arm = w.scene.findNode("Arm");
    w.scene.open();
    EXPECT_EQ(w.scene.openCount(), 2);
    EXPECT_EQ(w.scene.findNode("Arm"), arm);  // not read again
    w.scene.close();
    w.scene.close();
    w.scene.close();
    // Three closes after two opens leave the count at zero, not below.
    EXPECT_EQ(w.scene.openCount(), 0);
    w.scene.open();
    // Opening again after the count reached zero keeps the nodes already read.
    EXPECT_EQ(w.scene.findNode("Arm"), arm);
}

TEST(VrmlScene, AFailedOpenThrowsAndLeavesTheSceneClosed)
{
    CapturingSystem messages;
    VrmlScene missing("/nonexistent/world.wrl");
    // Before any open there is no name scope.
    EXPECT_EQ(missing.scope(), nullptr);
    try {
        missing.open();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open '/nonexistent/world.wrl'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(missing.openCount(), 0);
    EXPECT_FALSE(missing.isLoaded());
    // The root exists even when nothing loaded, and it is empty.
    ASSERT_NE(missing.getRoot(), nullptr);
    EXPECT_EQ(missing.getRoot()->children().size(), 0u);
    // An address that is not a local file also fails to open.
    VrmlScene remote("urn:example:world");
    EXPECT_THROW(remote.open(), std::runtime_error);
}

TEST(VrmlScene, LocalCopyIsReadButUrlsResolveAgainstTheUrl)
{
    CapturingSystem messages;
    TempFolder folder;
    folder.write("site/part.wrl", "#VRML V2.0 utf8\nDEF P Group { }\n");
    const std::string copy = folder.write("downloads/copy.wrl", "#VRML V2.0 utf8\nDEF I Inline { url \"part.wrl\" }\n");
    // The second argument is the local copy to read; the Inline's relative part.wrl resolves
    // against site/world.wrl, where it exists, not against downloads/, so no warning appears.
    VrmlScene scene(folder.file("site/world.wrl"), copy.c_str());
    scene.open();
    EXPECT_EQ(scene.urlDoc()->url(), folder.file("site/world.wrl"));
    EXPECT_TRUE(messages.warnings.empty()) << messages.warnings.front();
}

TEST(VrmlScene, ReloadKeepsTheOldSceneOnFailureAndTellsViewersOnSuccess)
{
    OpenWorld w;
    RecordingViewer viewer(&w.scene);
    w.scene.setTime(5);
    const VrmlNodePtr oldArm = w.scene.findNode("Arm");
    w.folder.write("world.wrl", "#VRML V2.0 utf8\nGroup { children [ Sphere { radius oops } ] }\n");
    // The new text does not parse: reload returns false and the old nodes, viewpoints and viewers
    // stay, with no reloaded notice.
    EXPECT_FALSE(w.scene.reload());
    EXPECT_EQ(w.scene.findNode("Arm"), oldArm);
    EXPECT_EQ(viewer.count("reloaded"), 0);
    EXPECT_EQ(w.scene.nViewpoints(), 3);

    w.folder.write("world.wrl", "#VRML V2.0 utf8\nDEF Only Viewpoint { description \"Only\" }\nDEF Arm Group { }\n");
    ASSERT_TRUE(w.scene.reload());
    EXPECT_NE(w.scene.findNode("Arm"), oldArm);
    EXPECT_EQ(w.scene.findNode("Arm")->nodeType().getName(), "Group");
    EXPECT_FALSE(w.scene.findNode("Front"));
    EXPECT_EQ(w.scene.nViewpoints(), 1);
    EXPECT_EQ(w.scene.bindableViewpointTop(), w.scene.findNode("Only").get());
    EXPECT_EQ(viewer.count("reloaded"), 1);
    // A successful reload replaces the nodes but keeps the scene time of 5 and the registered
    // viewer.
    EXPECT_EQ(w.scene.getTime(), 5.0);
    EXPECT_EQ(w.scene.getViewerCount(), 1);
    // Without a NavigationInfo the headlight is on; before, Nav turned it off.
    EXPECT_TRUE(w.scene.headlightOn());  // no NavigationInfo any more
}

TEST(VrmlScene, ViewpointQueriesFollowFileOrder)
{
    OpenWorld w;
    ASSERT_EQ(w.scene.nViewpoints(), 3);
    const std::vector<std::string> order = {"Front", "Side", "Top"};
    for (int i = 0; i < 3; ++i) {
        // Indexes follow file order, so Side, nested in Arm, is 1, between Front and Top.
        VrmlNodeViewpoint* vp = w.scene.findViewpointByIndex(i);
        ASSERT_NE(vp, nullptr);
        EXPECT_EQ(vp->name(), order[static_cast<std::size_t>(i)]);
        EXPECT_EQ(w.scene.getViewpointIndex(vp), i);
    }
    EXPECT_EQ(w.scene.findViewpointByIndex(3), nullptr);
    EXPECT_EQ(w.scene.findViewpointByIndex(-1), nullptr);
    EXPECT_EQ(w.scene.findViewpointByName("Side"), w.scene.findViewpointByIndex(1));
    // Only viewpoints are found by name: Arm is a Transform.
    EXPECT_EQ(w.scene.findViewpointByName("Arm"), nullptr);
    EXPECT_EQ(w.scene.findViewpointByDescription("Top view"), w.scene.findViewpointByIndex(2));
    EXPECT_EQ(w.scene.findViewpointByDescription("nope"), nullptr);
    EXPECT_EQ(w.scene.getViewpointIndex(nullptr), -1);
}

TEST(VrmlScene, TheFirstBindableOfEachKindIsBound)
{
    OpenWorld w;
    EXPECT_EQ(w.scene.bindableViewpointTop(), w.scene.findNode("Front").get());
    EXPECT_EQ(w.scene.bindableNavigationInfoTop(), w.scene.findNode("Nav").get());
    EXPECT_EQ(w.scene.bindableBackgroundTop(), w.scene.findNode("Sky").get());
    EXPECT_EQ(w.scene.bindableFogTop(), w.scene.findNode("Mist").get());
    // headlightOn follows the bound NavigationInfo, whose headlight is FALSE.
    EXPECT_FALSE(w.scene.headlightOn());
}

TEST(VrmlScene, ViewerBookkeeping)
{
    OpenWorld w;
    EXPECT_EQ(w.scene.getViewerCount(), 0);
    EXPECT_EQ(w.scene.getAnyOtherViewer(nullptr), nullptr);
    auto first = std::make_unique<RecordingViewer>(&w.scene);
    RecordingViewer second(&w.scene);
    EXPECT_EQ(w.scene.getViewerCount(), 2);
    // The primary viewer is set explicitly; getAnyOtherViewer returns a registered viewer other
    // than the one given.
    w.scene.setPrimaryViewer(first.get());
    EXPECT_EQ(w.scene.getPrimaryViewer(), first.get());
    EXPECT_EQ(w.scene.getAnyOtherViewer(first.get()), &second);
    EXPECT_EQ(w.scene.getAnyOtherViewer(&second), first.get());
    first.reset();  // a viewer that goes away leaves the scene
    EXPECT_EQ(w.scene.getViewerCount(), 1);
    // Destroying a viewer unregisters it and clears the primary slot it held.
    EXPECT_EQ(w.scene.getPrimaryViewer(), nullptr);
    EXPECT_EQ(w.scene.getAnyOtherViewer(&second), nullptr);
    {
        OpenWorld other;
        // setScene moves the viewer: the old scene loses it and the new one gains it.
        second.setScene(&other.scene);
        EXPECT_EQ(w.scene.getViewerCount(), 0);
        EXPECT_EQ(other.scene.getViewerCount(), 1);
    }
    // The scene went first: the viewer no longer refers to it.
    EXPECT_EQ(second.scene(), nullptr);
}

TEST(VrmlScene, TimeUpdateAndTheirNotifications)
{
    OpenWorld w;
    RecordingViewer viewer(&w.scene);
    // A first update runs before the record is cleared, so only what the steps below cause is
    // counted.
    w.scene.update();
    viewer.heard.clear();
    w.scene.setTime(2.5);
    EXPECT_EQ(w.scene.getTime(), 2.5);
    EXPECT_EQ(viewer.heard, (std::vector<std::string>{"time 2"}));
    w.scene.setTime(2.5);  // no move, no news
    EXPECT_EQ(viewer.heard.size(), 1u);
    // update returns true when something drawn changed and asks the viewer for one redraw; at 2.5
    // s of a 10 s cycle Arm is at x 2.5.
    EXPECT_TRUE(w.scene.update());  // the clock moved the arm
    EXPECT_EQ(viewer.count("redraw"), 1);
    const auto* t = static_cast<const VrmlSFVec3f*>(w.scene.findNode("Arm")->getField("translation"));
    EXPECT_NEAR(t->value()[0], 2.5f, 1e-4);
    // With the clock stopped nothing drawn changes any more.
    w.scene.findNode("Clock")->eventIn(w.scene.getTime(), "set_enabled", VrmlSFBool(false));
    // This update takes in the disabled clock; the next finds nothing to change and returns false
    // without a redraw.
    w.scene.update();
    viewer.heard.clear();
    EXPECT_FALSE(w.scene.update());
    EXPECT_EQ(viewer.count("redraw"), 0);
}

TEST(VrmlScene, FreeRunningTimeFollowsTheWallClockFromWhereItWas)
{
    // Overriding time() puts the wall clock under the test's control.
    struct ManualClock : CapturingSystem {
        double now = 1000;
        double time() override { return now; }
    } clock;
    TempFolder folder;
    VrmlScene scene(folder.write("w.wrl", kWorld));
    scene.open();
    scene.setTime(3);
    scene.setRealTimeSynced(true);
    EXPECT_TRUE(scene.isRealTimeSynced());
    clock.now = 1001.5;
    scene.update();
    // Free-running time adds the wall time passed since syncing: 3 + (1001.5 - 1000) = 4.5.
    EXPECT_DOUBLE_EQ(scene.getTime(), 4.5);
    scene.setTime(10);  // setting it while free-running continues from there
    clock.now = 1002.5;
    scene.update();
    // setTime(10) at wall 1001.5 restarts the count from there: 10 + (1002.5 - 1001.5) = 11.
    EXPECT_DOUBLE_EQ(scene.getTime(), 11.0);
    scene.setRealTimeSynced(false);
    clock.now = 2000;
    scene.update();
    // Once unsynced, wall time no longer moves the scene time.
    EXPECT_DOUBLE_EQ(scene.getTime(), 11.0);
}

TEST(VrmlScene, RemoveNodeTakesItOutOfFieldsNamesAndRoutes)
{
    OpenWorld w;
    RecordingViewer viewer(&w.scene);
    const VrmlNodePtr mover = w.scene.findNode("Mover");
    const VrmlNodePtr ball = w.scene.findNode("Ball");
    // Removing Ball takes it out of Arm's children (2 to 1) and its DEF name out of the scope.
    w.scene.removeNode(ball);
    EXPECT_FALSE(w.scene.findNode("Ball"));
    EXPECT_EQ(static_cast<const VrmlMFNode*>(w.scene.findNode("Arm")->getField("children"))->size(), 1u);
    w.scene.removeNode(mover);
    // Removing Mover drops the route from Clock that led to it; the root's eight children become
    // seven.
    EXPECT_TRUE(w.scene.findNode("Clock")->routes().empty());
    EXPECT_EQ(w.scene.getRoot()->children().size(), 7u);
    // The bound viewpoint leaves: viewers hear that it is gone.
    const VrmlNodePtr front = w.scene.findNode("Front");
    ASSERT_EQ(w.scene.bindableViewpointTop(), front.get());
    w.scene.removeNode(front);
    EXPECT_EQ(w.scene.nViewpoints(), 2);
    // The bound Front leaves: viewers hear the boundGone form, and Front is no longer on top.
    EXPECT_GE(viewer.count("viewpoints(gone)"), 1);
    EXPECT_NE(w.scene.bindableViewpointTop(), front.get());
    w.scene.removeNode(nullptr);
    w.scene.removeNode(w.scene.rootNode());
    // A null node and the scene's own root are ignored; the six left are the seven minus Front.
    EXPECT_EQ(w.scene.getRoot()->children().size(), 6u);
    EXPECT_TRUE(w.scene.update());
}

TEST(VrmlScene, InlinesAddedLaterAreLoadedOnRequest)
{
    OpenWorld w;
    w.folder.write("parts/cup.wrl", "#VRML V2.0 utf8\nDEF Cup Shape { geometry Cylinder { } }\n");
    const VrmlNodeTypePtr* type = VrmlNodeTypeRegistry::builtins().find("Inline");
    ASSERT_NE(type, nullptr);
    VrmlNodePtr node = (*type)->newNode(&w.scene);
    // Urls are tried in order: the missing first one is passed over and cup.wrl is loaded.
    ASSERT_TRUE(node->setField("url", VrmlMFString({"parts/missing.wrl", "parts/cup.wrl"})));
    w.scene.getRoot()->addChildren({node});
    VrmlNodeInline* in = node->toInline();
    ASSERT_TRUE(w.scene.loadInline(*in));
    ASSERT_EQ(in->loadedChildren().size(), 1u);
    EXPECT_EQ(in->loadedChildren()[0]->name(), "Cup");
    // Loaded nodes belong to the scene that loads them.
    EXPECT_EQ(in->loadedChildren()[0]->scene(), &w.scene);
    EXPECT_TRUE(w.scene.loadInline(*in));  // already there: nothing read again
    VrmlNodePtr other = (*type)->newNode(&w.scene);
    other->setField("url", VrmlMFString({"parts/none.wrl"}));
    // When no url exists the load returns false and warns with the address.
    EXPECT_FALSE(w.scene.loadInline(*other->toInline()));
    EXPECT_TRUE(CapturingSystem::contains(w.messages.warnings, "'parts/none.wrl' does not exist"));
}

TEST(VrmlScene, SaveWritesTextThatReadsBackEqual)
{
    OpenWorld w;
    const std::string out = w.folder.file("out/saved.wrl");
    std::filesystem::create_directories(w.folder.file("out"));
    ASSERT_TRUE(w.scene.save(out));
    VrmlScene again(out);
    again.open();
    EXPECT_EQ(vrml::detail::compareScenes(w.scene, again), "");
    std::ostringstream text;
    w.scene.save(text);
    // Saving to a file writes the same text as saving to a stream.
    EXPECT_EQ(readWholeFile(out), text.str());
    EXPECT_EQ(text.str().rfind("#VRML V2.0 utf8\n", 0), 0u);
    // Only the saved file is left in the folder: no temporary file stays behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(w.folder.file("out"))) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(VrmlScene, NamesThatAreNotVrmlNamesAreWrittenAsReadableOnes)
{
    OpenWorld w;
    VrmlNodePtr ball = w.scene.findNode("Ball");
    ball->setName("my ball", w.scene.scope());
    w.scene.findNode("Clock")->setName("ROUTE", w.scene.scope());
    w.scene.findNode("Top")->setName("3rd", w.scene.scope());
    std::ostringstream text;
    w.scene.save(text);
    VrmlScene again(w.file, w.folder.write("renamed.wrl", text.str()).c_str());
    again.open();
    auto named = [&](const std::string& prefix) -> VrmlNodePtr {
        for (const auto& n : again.scope()->nodes())
            if (n->name().rfind(prefix, 0) == 0) return n;
        return nullptr;
    };
    // Rewritten names are matched by prefix, since more follows it: the space became an
    // underscore, and the leading digit gained an underscore in front.
    ASSERT_TRUE(named("my_ball_")) << text.str();
    EXPECT_EQ(named("my_ball_")->nodeType().getName(), "Shape");
    ASSERT_TRUE(named("ROUTE_"));
    EXPECT_EQ(named("ROUTE_")->routes().size(), 1u);  // its ROUTE uses the new name
    ASSERT_TRUE(named("_3rd_"));
    EXPECT_EQ(named("_3rd_")->nodeType().getName(), "Viewpoint");
}

TEST(VrmlScene, AFailedSaveKeepsThePreviousFile)
{
    OpenWorld w;
    const std::string out = w.folder.write("keep/previous.wrl", "previous contents");
    // A file size limit below the world's text makes the write fail half-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored above, so going past the limit makes the write fail with an error instead
    // of ending the process; the old limit is kept to restore.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The tiny limit covers only this save; it is put back on the next line, before anything else
    // writes.
    const bool saved = w.scene.save(out);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    // The failed save leaves the earlier contents in place and, as the count below shows, no
    // partial file beside them.
    EXPECT_EQ(readWholeFile(out), "previous contents");
    EXPECT_TRUE(CapturingSystem::contains(w.messages.errors, "Cannot write"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(w.folder.file("keep"))) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // A folder that does not exist makes save return false rather than throw.
    EXPECT_FALSE(w.scene.save(w.folder.file("no/such/folder/x.wrl")));
}

TEST(VrmlScene, SimpleChainListsNodesFieldsAndRoutes)
{
    OpenWorld w(R"(#VRML V2.0 utf8
DEF T Transform { translation 1 2 3 children [ DEF S Shape { geometry Box { } } USE S ] }
DEF C TimeSensor { }
DEF I ScalarInterpolator { }
ROUTE C.fraction_changed TO I.set_fraction
)");
    std::ostringstream chain;
    // saveSimpleChain writes a line-based listing instead of VRML syntax.
    w.scene.saveSimpleChain(chain);
    const std::string text = chain.str();
    std::istringstream lines(text);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "SIMPLECHAIN 1");
    // Node lines read: number, type, DEF name or -, then a number that here matches the nesting
    // level (Transform 0, Shape 1, Box 2).
    EXPECT_NE(text.find("\nnode 1 Transform T 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nfield 1 translation SFVec3f 1 2 3\n"), std::string::npos);
    // children lists its count, 2, then the node numbers; USE S repeats number 2 rather than
    // making a new node.
    EXPECT_NE(text.find("\nfield 1 children MFNode 2 2 2\n"), std::string::npos);
    EXPECT_NE(text.find("\nnode 2 Shape S 1\n"), std::string::npos);
    EXPECT_NE(text.find("\nfield 2 geometry SFNode 3\n"), std::string::npos);
    EXPECT_NE(text.find("\nnode 3 Box - 2\n"), std::string::npos);
    // Fields left at their defaults are listed too: Box's size 2 2 2, and key as an empty list
    // with count 0.
    EXPECT_NE(text.find("\nfield 3 size SFVec3f 2 2 2\n"), std::string::npos);
    EXPECT_NE(text.find("\nnode 4 TimeSensor C 0\n"), std::string::npos);
    EXPECT_NE(text.find("\nnode 5 ScalarInterpolator I 0\n"), std::string::npos);
    EXPECT_NE(text.find("\nfield 5 key MFFloat 0\n"), std::string::npos);
    // A route names the source node number and eventOut, then the target node number and eventIn.
    EXPECT_NE(text.find("\nroute 4 fraction_changed 5 set_fraction\n"), std::string::npos);
    // Five distinct nodes, so no sixth number.
    EXPECT_EQ(text.find("node 6"), std::string::npos);
}

}  // namespace
