// Parser: every field type's syntax, DEF/USE, PROTO/IS, EXTERNPROTO, ROUTE, Script declarations,
// Inline, unknown node types, and the messages for bad text.
#include "../support/CapturingSystem.h"
#include "../support/GzipText.h"
#include "../support/TempWorld.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeInline.h"
#include "vrml/VrmlNodeProto.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlSField.h"
#include "vrml/VrmlScene.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// A world file in its own folder, opened; warnings and errors are captured.
struct World {
    // The initializer list writes the text into the folder before the scene is built, and the body
    // opens it at once, so a world that fails to parse throws out of this constructor. The
    // initializer relies on the folder already existing, which holds only because folder is
    // declared before file and scene.
    explicit World(const std::string& text, const std::string& name = "world.wrl") : file(folder.write(name, text)), scene(file)
    {
        scene.open();
    }
    // A name the scene does not know records a non-fatal expectation failure naming it, and
    // findNode's result is still returned as it is.
    VrmlNodePtr node(const std::string& name) const
    {
        VrmlNodePtr n = scene.findNode(name);
        EXPECT_TRUE(n) << "no node " << name;
        return n;
    }
    // The top-level nodes of the world, in file order, taken from the root's children list.
    const std::vector<VrmlNodePtr>& top() { return scene.getRoot()->children().get(); }

    // Members are constructed in declaration order: the message capture first, then the folder,
    // then the path written into it, then the scene that reads that path. Reordering them would
    // let the initializer list use a folder that is not built yet.
    CapturingSystem messages;
    TempFolder folder;
    std::string file;
    VrmlScene scene;
};

// Puts the header line in front of the body, because the parser requires it on the first line (see
// the NoHeader case below).
std::string header(const std::string& body)
{
    return "#VRML V2.0 utf8\n" + body;
}

// The static_cast is unchecked, so F must be the field's actual type. A missing field is reported
// by EXPECT_NE under the field's name.
template <typename F>
const F& fieldOf(const VrmlNodePtr& node, const char* name)
{
    const VrmlField* f = node->getField(name);
    EXPECT_NE(f, nullptr) << name;
    return static_cast<const F&>(*f);
}

// Each VRML97 field type is declared once on a Script, with mixed spellings: hex integers, a
// leading-dot float, signed values, bare single values for MF fields, an empty list and commas
// between tuples. For SFImage "2 1 3 0xFF8000 0x0000FF", the width is 2, the height is 1 and there
// are 3 components, and each pixel value splits high byte first into FF 80 00 and then 00 00 FF.
TEST(Parser, EveryFieldTypeSyntax)
{
    World w(header(R"(
DEF S Script {
  field SFBool b TRUE
  field SFColor c 1 0.5 .25
  field SFFloat f -1.5e2
  field SFImage img 2 1 3 0xFF8000 0x0000FF
  field SFInt32 i 0x7FFFFFFF
  field SFNode n DEF Inner Group { }
  field SFRotation r 0 1 0 3.14159
  field SFString s "a \"quoted\" \\ text"
  field SFTime t 1e9
  field SFVec2f v2 1 2
  field SFVec3f v3 +1 -2 3
  field MFColor mc [ 1 0 0, 0 1 0 ]
  field MFFloat mf 7
  field MFInt32 mi [ 1, 2, -3 ]
  field MFNode mn [ USE Inner Group { } ]
  field MFRotation mr [ 0 0 1 0 1 0 0 1 ]
  field MFString ms "single"
  field MFTime mt [ ]
  field MFVec2f m2 [ 0 0 1 1 ]
  field MFVec3f m3 1 2 3
}
)"));
    VrmlNodeScript* s = w.node("S")->toScript();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(static_cast<const VrmlSFBool*>(s->scriptValue("b"))->get());
    EXPECT_EQ(static_cast<const VrmlSFColor*>(s->scriptValue("c"))->value(), (std::array<float, 3>{1, 0.5f, 0.25f}));
    // -1.5e2 is read as -150, so exponents with a sign on the mantissa are accepted.
    EXPECT_EQ(static_cast<const VrmlSFFloat*>(s->scriptValue("f"))->get(), -150.0f);
    const auto* img = static_cast<const VrmlSFImage*>(s->scriptValue("img"));
    EXPECT_EQ(img->width(), 2);
    EXPECT_EQ(img->components(), 3);
    EXPECT_EQ(img->pixels(), (std::vector<unsigned char>{0xFF, 0x80, 0x00, 0x00, 0x00, 0xFF}));
    // 0x7FFFFFFF is the largest 32-bit signed value, 2147483647; a value past it is rejected, as
    // the IntRange case shows.
    EXPECT_EQ(static_cast<const VrmlSFInt32*>(s->scriptValue("i"))->get(), 2147483647);
    EXPECT_EQ(static_cast<const VrmlSFNode*>(s->scriptValue("n"))->get(), w.node("Inner"));
    EXPECT_FLOAT_EQ(static_cast<const VrmlSFRotation*>(s->scriptValue("r"))->value()[3], 3.14159f);
    EXPECT_EQ(static_cast<const VrmlSFString*>(s->scriptValue("s"))->get(), "a \"quoted\" \\ text");
    EXPECT_EQ(static_cast<const VrmlSFTime*>(s->scriptValue("t"))->get(), 1e9);
    EXPECT_EQ(static_cast<const VrmlSFVec2f*>(s->scriptValue("v2"))->value(), (std::array<float, 2>{1, 2}));
    EXPECT_EQ(static_cast<const VrmlSFVec3f*>(s->scriptValue("v3"))->value(), (std::array<float, 3>{1, -2, 3}));
    EXPECT_EQ(static_cast<const VrmlMFColor*>(s->scriptValue("mc"))->data(), (std::vector<float>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(static_cast<const VrmlMFFloat*>(s->scriptValue("mf"))->data(), (std::vector<float>{7}));
    EXPECT_EQ(static_cast<const VrmlMFInt32*>(s->scriptValue("mi"))->data(), (std::vector<std::int32_t>{1, 2, -3}));
    // mn holds USE Inner, the same node that field n defined, followed by a fresh Group that only
    // looks like it. That is why there are two entries and only the first is identical to Inner.
    const auto* mn = static_cast<const VrmlMFNode*>(s->scriptValue("mn"));
    ASSERT_EQ(mn->size(), 2u);
    EXPECT_EQ((*mn)[0], w.node("Inner"));
    EXPECT_NE((*mn)[1], w.node("Inner"));
    // mr lists eight numbers, which is two rotations of four numbers each.
    EXPECT_EQ(static_cast<const VrmlMFRotation*>(s->scriptValue("mr"))->size(), 2u);
    EXPECT_EQ(static_cast<const VrmlMFString*>(s->scriptValue("ms"))->get(), (std::vector<std::string>{"single"}));
    EXPECT_EQ(static_cast<const VrmlMFTime*>(s->scriptValue("mt"))->size(), 0u);
    // Four numbers in m2 make two SFVec2f values.
    EXPECT_EQ(static_cast<const VrmlMFVec2f*>(s->scriptValue("m2"))->size(), 2u);
    EXPECT_EQ(static_cast<const VrmlMFVec3f*>(s->scriptValue("m3"))->data(), (std::vector<float>{1, 2, 3}));
    // None of these spellings is worth a warning.
    EXPECT_TRUE(w.messages.warnings.empty());
}

// Old-style text ends its lines with CR alone: the header comment must end at the first CR, or it
// would swallow the whole world.
TEST(Parser, WorldWithCrOnlyLineEndsKeepsItsNodes)
{
    // Every line ends in a bare CR. This includes the header and the "# why" comment after the
    // translation values, so each comment must stop at its own CR.
    World w("#VRML V2.0 utf8\r# a comment\rDEF T Transform {\r  translation 1 2 3 # why\r}\rDEF G Group {}\r");
    EXPECT_TRUE(w.messages.errors.empty());
    // The two nodes are T and G. A comment that ran past its CR would leave fewer nodes here.
    ASSERT_EQ(w.top().size(), 2u);
    EXPECT_EQ(fieldOf<VrmlSFVec3f>(w.node("T"), "translation").value(), (std::array<float, 3>{1, 2, 3}));
    EXPECT_TRUE(w.node("G"));
}

// Each USE binds to the most recent DEF of the name at the point where it appears. The first Shape
// therefore gets the red Material and the second gets the green one. Afterwards, findNode returns
// the later definition.
TEST(Parser, DefUseSharesOneNodeAndLaterDefsWin)
{
    World w(header(R"(
DEF M Material { diffuseColor 1 0 0 }
Shape { appearance Appearance { material USE M } }
DEF M Material { diffuseColor 0 1 0 }
Shape { appearance Appearance { material USE M } }
)"));
    // The four top-level entries are Material, Shape, Material and Shape, in file order.
    const auto& top = w.top();
    ASSERT_EQ(top.size(), 4u);
    // Follows Shape.appearance to the Appearance node and then Appearance.material to the node it
    // holds.
    auto materialOf = [](const VrmlNodePtr& shape) {
        auto app = static_cast<const VrmlSFNode*>(shape->getField("appearance"))->get();
        return static_cast<const VrmlSFNode*>(app->getField("material"))->get();
    };
    EXPECT_EQ(materialOf(top[1]), top[0]);
    EXPECT_EQ(materialOf(top[3]), top[2]);
    EXPECT_EQ(w.scene.findNode("M"), top[2]);
}

// A is built only from the interface defaults. B overrides colour (0 0 1) and size (3), and the
// expected values show that these reach the instance's own fields.
TEST(Parser, ProtoWithIsAndDefaults)
{
    World w(header(R"(
PROTO Lamp [
  exposedField SFColor colour 1 1 0
  field SFFloat size 2
  eventIn SFBool set_on
  eventOut SFBool on_changed
] {
  Group { children [
    Shape { appearance Appearance { material DEF Paint Material { diffuseColor IS colour } } geometry Sphere { radius IS size } }
    DEF Light PointLight { on IS set_on }
  ] }
  ROUTE Light.on_changed TO Paint.set_transparency
}
DEF A Lamp { }
DEF B Lamp { colour 0 0 1 size 3 }
)"));
    VrmlNodePtr a = w.node("A");
    VrmlNodePtr b = w.node("B");
    ASSERT_TRUE(a->toProto());
    EXPECT_EQ(a->nodeType().getName(), "Lamp");
    EXPECT_EQ(fieldOf<VrmlSFColor>(a, "colour").value(), (std::array<float, 3>{1, 1, 0}));
    EXPECT_EQ(fieldOf<VrmlSFColor>(b, "colour").value(), (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(fieldOf<VrmlSFFloat>(b, "size").get(), 3.0f);
    EXPECT_TRUE(a->hasEventIn("set_on"));
    EXPECT_TRUE(a->hasEventOut("on_changed"));
    // Each instance has a body of its own, built from the definition.
    ASSERT_TRUE(a->toProto()->hasBody());
    // Two instances never share a body. Their primary nodes, the first node of each body, are
    // distinct objects.
    EXPECT_NE(a->toProto()->primaryNode(), b->toProto()->primaryNode());
    EXPECT_EQ(a->toProto()->primaryNode()->nodeType().getName(), "Group");
    // The route inside the body is a type mismatch (SFBool to SFFloat): reported, not added.
    EXPECT_TRUE(CapturingSystem::contains(w.messages.warnings, "ROUTE Light.on_changed TO Paint.set_transparency"));
}

// Ball tries "nowhere.wrl#Ball" first and then "../lib/shapes.wrl#Ball", which is resolved from
// worlds/ to lib/. First has no "#name", and its Group body (checked below) shows that it takes
// the file's first PROTO, Other. Cube's URN maps onto the built-in Box. Far has only a remote
// address and an unknown URN.
TEST(Parser, ExternProtoFromRelativeFilesUrnsAndUnreachableAddresses)
{
    CapturingSystem messages;
    TempFolder folder;
    folder.write("lib/shapes.wrl", header(R"(
PROTO Other [ ] { Group { } }
PROTO Ball [ exposedField SFFloat r 4 field SFColor tint 1 0 0 ] {
  Shape { appearance Appearance { material Material { diffuseColor IS tint } } geometry Sphere { radius IS r } }
}
)"));
    const std::string file = folder.write("worlds/main.wrl", header(R"(
EXTERNPROTO Ball [ exposedField SFFloat r field SFColor tint ] [ "nowhere.wrl#Ball" "../lib/shapes.wrl#Ball" ]
EXTERNPROTO First [ ] "../lib/shapes.wrl"
EXTERNPROTO Cube [ exposedField SFVec3f size ] "urn:web3d:vrml97:node:Box"
EXTERNPROTO Far [ exposedField SFFloat speed eventIn SFBool go ] [ "http://example.org/far.wrl#Far" "urn:x:y" ]
DEF B Ball { }
DEF C Cube { size 1 2 3 }
DEF F Far { speed 5 }
DEF G First { }
)"));
    VrmlScene scene(file);
    scene.open();
    VrmlNodePtr ball = scene.findNode("B");
    ASSERT_TRUE(ball && ball->toProto());
    // Defaults come from the PROTO the file holds.
    EXPECT_EQ(static_cast<const VrmlSFFloat*>(ball->getField("r"))->get(), 4.0f);
    EXPECT_TRUE(ball->toProto()->hasBody());
    // The Group comes from Other, the first PROTO in shapes.wrl. Ball would have given a Shape.
    EXPECT_EQ(scene.findNode("G")->toProto()->primaryNode()->nodeType().getName(), "Group");
    VrmlNodePtr cube = scene.findNode("C");
    ASSERT_TRUE(cube->toProto()->hasBody());
    // The instance's size 1 2 3 is passed on to the Box that stands in for the URN.
    EXPECT_EQ(cube->toProto()->primaryNode()->nodeType().getName(), "Box");
    EXPECT_EQ(static_cast<const VrmlSFVec3f*>(cube->toProto()->primaryNode()->getField("size"))->value(),
              (std::array<float, 3>{1, 2, 3}));
    // Unreachable: a warning naming each address; the instance keeps its declared interface.
    VrmlNodePtr far = scene.findNode("F");
    EXPECT_FALSE(far->toProto()->hasBody());
    EXPECT_EQ(static_cast<const VrmlSFFloat*>(far->getField("speed"))->get(), 5.0f);
    // An instance without a body still stores values for the fields it declared, so scenes that
    // set them keep working.
    EXPECT_TRUE(far->setField("speed", VrmlSFFloat(7)));
    EXPECT_EQ(static_cast<const VrmlSFFloat*>(far->getField("speed"))->get(), 7.0f);
    EXPECT_TRUE(far->hasEventIn("go"));
    // A single summary warning is given per EXTERNPROTO that has no usable address, together with
    // one reason for each address.
    ASSERT_EQ(CapturingSystem::count(messages.warnings, "EXTERNPROTO 'Far' could not be loaded"), 1);
    EXPECT_TRUE(CapturingSystem::contains(messages.warnings, "'http://example.org/far.wrl#Far' is remote"));
    EXPECT_TRUE(CapturingSystem::contains(messages.warnings, "'urn:x:y' is a urn"));
    // Ball loaded from its second address, so the failed first address produces no warning naming
    // Ball at all.
    EXPECT_EQ(CapturingSystem::count(messages.warnings, "EXTERNPROTO 'Ball'"), 0);
    EXPECT_TRUE(messages.errors.empty());
}

// Of the five ROUTEs, only the first two are valid. The others name a missing eventOut, a type
// mismatch (SFFloat into SFRotation) and an unknown node. Each bad route gives a warning and is
// left out of the routes list.
TEST(Parser, RoutesAreAddedAndBadOnesReported)
{
    World w(header(R"(
DEF T TimeSensor { }
DEF P PositionInterpolator { }
DEF X Transform { }
ROUTE T.fraction_changed TO P.set_fraction
ROUTE P.value_changed TO X.translation
ROUTE T.nothing TO P.set_fraction
ROUTE T.fraction_changed TO X.set_rotation
ROUTE Nobody.x TO P.set_fraction
)"));
    VrmlNodePtr t = w.node("T");
    VrmlNodePtr p = w.node("P");
    // T has one route, because both of its bad routes were dropped.
    ASSERT_EQ(t->routes().size(), 1u);
    EXPECT_EQ(t->routes()[0].toNode.lock(), p);
    EXPECT_EQ(t->routes()[0].toEventIn, "set_fraction");
    ASSERT_EQ(p->routes().size(), 1u);
    // The route targets the exposedField by its plain name, and that name is stored as it was
    // written, without a set_ prefix.
    EXPECT_EQ(p->routes()[0].toEventIn, "translation");
    EXPECT_TRUE(CapturingSystem::contains(w.messages.warnings, "has no eventOut 'nothing'"));
    EXPECT_TRUE(CapturingSystem::contains(w.messages.warnings, "connects SFFloat to SFRotation"));
    EXPECT_TRUE(CapturingSystem::contains(w.messages.warnings, "no node named 'Nobody'"));
}

// Plain lists its three interface entries in declaration order. Inside Counter, the Script's
// fields connect through IS to the PROTO interface, so the instance's start 10 shows up as the
// body Script's n.
TEST(Parser, ScriptDeclarationsAndIsInsideProtos)
{
    World w(header(R"(
PROTO Counter [ field SFInt32 start 3 eventIn SFTime tick eventOut SFInt32 count ] {
  DEF S Script {
    field SFInt32 n IS start
    eventIn SFTime tick IS tick
    eventOut SFInt32 count IS count
    url "javascript: function tick() { count = ++n; }"
  }
}
DEF C Counter { start 10 }
DEF Plain Script { eventIn SFFloat x eventOut SFFloat y field MFString notes [ "a" "b" ] }
)"));
    VrmlNodeScript* plain = w.node("Plain")->toScript();
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->scriptInterface().size(), 3u);
    EXPECT_EQ(plain->scriptInterface()[0].access, VrmlNodeType::Access::EventIn);
    EXPECT_EQ(plain->scriptInterface()[1].access, VrmlNodeType::Access::EventOut);
    EXPECT_EQ(static_cast<const VrmlMFString*>(plain->scriptValue("notes"))->size(), 2u);
    VrmlNodeProto* counter = w.node("C")->toProto();
    ASSERT_TRUE(counter && counter->hasBody());
    VrmlNodeScript* body = counter->primaryNode()->toScript();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(static_cast<const VrmlSFInt32*>(body->scriptValue("n"))->get(), 10);
    EXPECT_TRUE(w.messages.warnings.empty()) << w.messages.warnings.front();
}

// An unknown node type is reported once, however often it occurs: Teapot occurs twice. Everything
// inside a skipped node is dropped without a word, including TextureCoordinateGenerator and the
// ROUTE from Pr. Unknown fields on a known node are reported once per name, even though mirror
// appears on two Materials.
TEST(Parser, UnknownNodeTypesAreReportedOnceAndSkippedWithTheirSubtree)
{
    World w(header(R"(
DEF Sh Shape { geometry Teapot { size 2 texCoord TextureCoordinateGenerator { mode "SPHERE" } } }
Group { children [
  DEF Pr ProgramShader { parts [ ShaderPart { url "x.glsl" } ] }
  Transform { children Shape { geometry Box { } } }
  Teapot { }
  KeySensor { }
] }
DEF After Transform { }
ROUTE Pr.isSelected TO After.set_scale
Material { normalTexture ImageTexture { url "n.png" } mirror 0.5 }
Material { mirror 1 }
)"));
    EXPECT_EQ(CapturingSystem::count(w.messages.warnings, "'Teapot' is not VRML97"), 1);
    EXPECT_EQ(CapturingSystem::count(w.messages.warnings, "'ProgramShader' is not VRML97"), 1);
    EXPECT_EQ(CapturingSystem::count(w.messages.warnings, "'KeySensor' is not VRML97"), 1);
    EXPECT_EQ(CapturingSystem::count(w.messages.warnings, "TextureCoordinateGenerator"), 0);  // inside a skipped node
    EXPECT_EQ(CapturingSystem::count(w.messages.warnings, "no field 'mirror'"), 1);
    EXPECT_EQ(CapturingSystem::count(w.messages.warnings, "no field 'normalTexture'"), 1);
    EXPECT_EQ(CapturingSystem::count(w.messages.warnings, "ROUTE"), 0);  // routes of skipped nodes go quietly
    // Sh keeps its place, but its geometry stays empty because the Teapot in it was skipped.
    EXPECT_FALSE(static_cast<const VrmlSFNode*>(w.node("Sh")->getField("geometry"))->get());
    // The five top-level nodes are Sh, the Group, After and the two Materials.
    ASSERT_EQ(w.top().size(), 5u);
    // Only the Transform is left among the Group's children. ProgramShader, Teapot and KeySensor
    // were skipped.
    EXPECT_EQ(static_cast<const VrmlMFNode*>(w.top()[1]->getField("children"))->size(), 1u);
    EXPECT_TRUE(w.scene.findNode("After"));
    EXPECT_TRUE(w.messages.errors.empty());
}

TEST(Parser, ByteOrderMarkAndNullInNodeListsAreTolerated)
{
    // EF BB BF is the UTF-8 byte order mark, and it comes before the header. The two NULL entries
    // are dropped, so the list keeps only the Shape.
    World w("\xEF\xBB\xBF#VRML V2.0 utf8\nDEF G Group { children [ NULL Shape { } NULL ] }\n");
    EXPECT_EQ(static_cast<const VrmlMFNode*>(w.node("G")->getField("children"))->size(), 1u);
    EXPECT_TRUE(w.messages.warnings.empty());
}

TEST(Parser, WarningsCarryFileLineAndColumn)
{
    World w(header("Group {\n  children [\n    Teapot { }\n  ]\n}\n"));
    ASSERT_EQ(w.messages.warnings.size(), 1u);
    EXPECT_EQ(w.messages.warnings[0].rfind(w.file + ":4:5: Node type 'Teapot'", 0), 0u) << w.messages.warnings[0];
}

// Chair skips "missing.wrl" and loads parts/chair.wrl. That file's own Inline of "legs.wrl" is
// resolved against parts/. The other three Inlines fail: a missing path, a remote address, and
// loop.wrl, which would inline itself. Each failure gives a warning, and none of them is an error.
TEST(Parser, InlinesLoadRelativeFilesAndReportMissingOnes)
{
    CapturingSystem messages;
    TempFolder folder;
    folder.write("parts/chair.wrl", header("DEF Seat Shape { geometry Box { size 1 0.1 1 } }\nInline { url \"legs.wrl\" }\n"));
    folder.write("parts/legs.wrl", header("Shape { geometry Cylinder { } }\n"));
    folder.write("loop.wrl", header("Inline { url \"loop.wrl\" }\n"));
    const std::string file = folder.write("room.wrl", header(R"(
DEF Chair Inline { url [ "missing.wrl" "parts/chair.wrl" ] }
DEF Gone Inline { url "nothing/here.wrl" }
DEF Remote Inline { url "http://example.org/x.wrl" }
DEF Loop Inline { url "loop.wrl" }
)"));
    VrmlScene scene(file);
    scene.open();
    VrmlNodeInline* chair = scene.findNode("Chair")->toInline();
    ASSERT_TRUE(chair && chair->isLoaded());
    // The two loaded children are Seat and the nested Inline of legs.wrl.
    ASSERT_EQ(chair->loadedChildren().size(), 2u);
    EXPECT_EQ(chair->loadedChildren()[0]->name(), "Seat");
    // Names inside an inlined file stay there.
    EXPECT_FALSE(scene.findNode("Seat"));
    VrmlNodeInline* legs = chair->loadedChildren()[1]->toInline();
    ASSERT_TRUE(legs && legs->isLoaded());
    EXPECT_EQ(legs->loadedChildren().size(), 1u);
    EXPECT_FALSE(scene.findNode("Gone")->toInline()->isLoaded());
    EXPECT_TRUE(CapturingSystem::contains(messages.warnings, "'nothing/here.wrl' does not exist"));
    EXPECT_TRUE(CapturingSystem::contains(messages.warnings, "'http://example.org/x.wrl' is remote"));
    // loop.wrl names itself, and this is detected rather than loaded again and again.
    EXPECT_TRUE(CapturingSystem::contains(messages.warnings, "would inline itself"));
    EXPECT_TRUE(messages.errors.empty());
}

// Relative URLs in an inlined file are relative to that file, not to the world: its Inlines (also
// ones loaded later), its EXTERNPROTOs and the URL fields of its nodes (textures).
TEST(Parser, RelativeUrlsInInlinedFilesResolveAgainstTheirFile)
{
    CapturingSystem messages;
    TempFolder folder;
    folder.write("parts/chair.wrl", header(R"(
EXTERNPROTO Leg [ field SFFloat height ] "protos/leg.wrl#Leg"
DEF Seat Shape { appearance Appearance { texture DEF Wood ImageTexture { url "wood.png" } } }
DEF Legs Leg { height 2 }
DEF More Inline { url "legs.wrl" }
)"));
    folder.write("parts/protos/leg.wrl", header("PROTO Leg [ field SFFloat height 1 ] { Group { } }\n"));
    folder.write("parts/legs.wrl", header("Shape { geometry Cylinder { } }\n"));
    folder.write("parts/stool.wrl", header("Shape { geometry Box { } }\n"));
    const std::string file = folder.write("room.wrl", header("DEF Chair Inline { url \"parts/chair.wrl\" }\n"));
    VrmlScene scene(file);
    scene.open();
    VrmlNodeInline* chair = scene.findNode("Chair")->toInline();
    ASSERT_TRUE(chair && chair->isLoaded());
    // The three loaded children are Seat, the Leg instance and the More Inline, in file order.
    ASSERT_EQ(chair->loadedChildren().size(), 3u);
    const VrmlNodePtr& seat = chair->loadedChildren()[0];
    // Nodes read from chair.wrl carry that file's path as their base for relative URLs. The
    // world's root keeps the world's own path.
    EXPECT_EQ(seat->relativeUrl(), folder.path() + "/parts/chair.wrl");
    VrmlNodePtr wood;
    // The Shape's only child is its Appearance, and the Appearance's only child is the
    // ImageTexture. So wood ends up as the texture.
    seat->forEachChild([&](const VrmlNodePtr& appearance) { appearance->forEachChild([&](const VrmlNodePtr& t) { wood = t; }); });
    ASSERT_TRUE(wood);
    EXPECT_EQ(wood->relativeUrl(), folder.path() + "/parts/chair.wrl");
    EXPECT_EQ(scene.getRoot()->relativeUrl(), file);
    VrmlNodeProto* legs = chair->loadedChildren()[1]->toProto();
    // The EXTERNPROTO path "protos/leg.wrl" works only if it is resolved from parts/.
    ASSERT_TRUE(legs && legs->hasBody()) << (messages.warnings.empty() ? "" : messages.warnings.front());
    VrmlNodeInline* more = chair->loadedChildren()[2]->toInline();
    ASSERT_TRUE(more && more->isLoaded());
    // A new url on the inlined Inline loads from the inlined file's folder.
    more->eventIn(1.0, "url", VrmlMFString({"stool.wrl"}));
    ASSERT_FALSE(more->isLoaded());
    EXPECT_TRUE(scene.loadInline(*more)) << (messages.warnings.empty() ? "" : messages.warnings.back());
    EXPECT_TRUE(messages.warnings.empty()) << messages.warnings.front();
}

// Duplicate names in a Script's interface are each warned about, and the later declaration is
// ignored. That leaves two entries, the eventOut stays first, and n keeps 4 rather than 9.
TEST(Parser, RepeatedScriptEntriesKeepTheFirstDeclaration)
{
    World w(header(R"(
DEF S Script {
  eventOut SFNode createFromString
  field SFInt32 n 4
  eventOut SFNode createFromString
  field SFInt32 n 9
  url "javascript: function initialize() { }"
}
)"));
    VrmlNodeScript* s = w.node("S")->toScript();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->scriptInterface().size(), 2u);
    EXPECT_EQ(s->scriptInterface()[0].access, VrmlNodeType::Access::EventOut);
    EXPECT_EQ(static_cast<const VrmlSFInt32*>(s->scriptValue("n"))->get(), 4);
    EXPECT_EQ(CapturingSystem::count(w.messages.warnings, "already has an entry named"), 2);
    EXPECT_TRUE(w.messages.errors.empty());
}

// The file ends in .gz and holds gzip data, and it is read the same as plain text. Cutting the
// last 6 bytes damages the 8-byte gzip trailer, and opening then throws an error that says the
// file is truncated.
TEST(Parser, GzipWorldsLoadAndTruncatedOnesFail)
{
    const std::string text = header("DEF Z Sphere { radius 2 }\n");
    const std::string packed = vrml::test::gzipText(text);

    CapturingSystem messages;
    TempFolder folder;
    VrmlScene good(folder.write("z.wrl.gz", packed));
    good.open();
    EXPECT_EQ(static_cast<const VrmlSFFloat*>(good.findNode("Z")->getField("radius"))->get(), 2.0f);

    VrmlScene cut(folder.write("cut.wrl.gz", packed.substr(0, packed.size() - 6)));
    try {
        cut.open();
        FAIL() << "a truncated file opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
    }
    // A failed open is not counted.
    EXPECT_EQ(cut.openCount(), 0);
}

// One bad-text case. name becomes the test name suffix. line and column give the 1-based position
// the error must start with. message is a substring the error must contain.
struct BadText {
    const char* name;
    const char* text;
    int line;
    int column;
    const char* message;
};

class ParserErrors : public ::testing::TestWithParam<BadText> {};

// Each bad text must make open throw a runtime_error whose text starts with "file:line:column: "
// and contains the case's sentence. Exactly one error must be captured, with the same prefix, and
// the failed open must not count.
TEST_P(ParserErrors, ReportFileLineColumnAndASentence)
{
    const BadText& c = GetParam();
    CapturingSystem messages;
    TempFolder folder;
    const std::string file = folder.write("bad.wrl", c.text);
    VrmlScene scene(file);
    const std::string expectedStart = file + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    try {
        scene.open();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind(expectedStart, 0), 0u) << what;
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0].rfind(expectedStart, 0), 0u) << messages.errors[0];
    EXPECT_EQ(scene.openCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ParserErrors, ::testing::Values(
    BadText{"NoHeader", "Shape { }", 1, 1, "its first line must be '#VRML V2.0 utf8'"},
    BadText{"Vrml1", "#VRML V1.0 ascii\nSeparator { }", 1, 1, "is a VRML 1.0 file"},
    BadText{"X3d", "#X3D V3.0 utf8\nShape { }", 1, 1, "is an X3D file"},
    BadText{"BadNumber", "#VRML V2.0 utf8\nSphere {\n  radius abc\n}", 3, 10, "Expected a number for field 'radius' of Sphere, found 'abc'."},
    BadText{"UnclosedBody", "#VRML V2.0 utf8\nGroup {\n  children [ ]\n", 2, 7, "The body of this Group node is never closed."},
    BadText{"UnclosedList", "#VRML V2.0 utf8\nGroup { children [ Shape { }\n", 2, 18, "This '[' of a node list is never closed."},
    BadText{"Vec3Groups", "#VRML V2.0 utf8\nCoordinate { point [ 1 2 3 4 ] }", 2, 20, "groups of 3"},
    BadText{"BadBool", "#VRML V2.0 utf8\nBox { }\nSphere { }\nIndexedFaceSet { solid yes }", 4, 24, "Expected TRUE or FALSE for field 'solid'"},
    BadText{"IntRange", "#VRML V2.0 utf8\nSwitch { whichChoice 3000000000 }", 2, 22, "out of the 32-bit range"},
    BadText{"StrayBrace", "#VRML V2.0 utf8\nGroup { }\n}", 3, 1, "Expected a node, PROTO, EXTERNPROTO or ROUTE, found '}'."},
    BadText{"UseItself", "#VRML V2.0 utf8\nDEF A Group { children USE A }", 2, 28, "USE 'A' inside the node it names"},
    BadText{"ProtoRecursion", "#VRML V2.0 utf8\nPROTO R [ ] { Group { children R { } } }\nR { }", 2, 32, "PROTO 'R' cannot contain an instance of itself."},
    BadText{"IsOutsideProto", "#VRML V2.0 utf8\nSphere { radius IS r }", 2, 10, "'IS' can only be used inside a PROTO body."},
    BadText{"BadUtf8", "#VRML V2.0 utf8\nWorldInfo { title \"caf\xC3\" }", 2, 19, "is not valid UTF-8"},
    BadText{"ImageTooLarge", "#VRML V2.0 utf8\nPixelTexture { image 100000 100000 3 0xFF }", 2, 22, "more than the rest of the file holds"},
    BadText{"ImageComponents", "#VRML V2.0 utf8\nPixelTexture { image 1 1 5 0xFF }", 2, 22, "1 to 4 components"},
    BadText{"UnknownFieldType", "#VRML V2.0 utf8\nPROTO P [ field SFVec4f x 0 0 0 0 ] { }", 2, 17, "'SFVec4f' is not a VRML97 field type."},
    BadText{"RouteWithoutTo", "#VRML V2.0 utf8\nDEF A TimeSensor { }\nROUTE A.time FROM A.time", 3, 14, "Expected 'TO'"}),
    [](const ::testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

// The text nests 5001 Groups, each inside the children field of the one before. Opening must stop
// with a depth error, so the limit lies below that depth.
TEST(ParserLimits, DeepNestingIsAnErrorNotACrash)
{
    std::string text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 5000; ++i) text += "Group { children ";
    text += "Group { }";
    for (int i = 0; i < 5000; ++i) text += " }";
    CapturingSystem messages;
    TempFolder folder;
    VrmlScene scene(folder.write("deep.wrl", text));
    try {
        scene.open();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("nested more than"), std::string::npos) << e.what();
    }
}

TEST(ParserLimits, ExponentialProtoExpansionIsRefused)
{
    // Each level holds ten instances of the level below: 10^8 nodes from a few hundred bytes.
    std::string text = "#VRML V2.0 utf8\nPROTO L0 [ ] { Group { } }\n";
    for (int level = 1; level <= 8; ++level) {
        text += "PROTO L" + std::to_string(level) + " [ ] { Group { children [";
        for (int k = 0; k < 10; ++k) text += " L" + std::to_string(level - 1) + " { }";
        text += " ] } }\n";
    }
    // Instantiating L8 would expand to 10^8 nodes. The size check has to refuse it before the
    // nodes are built.
    text += "L8 { }\n";
    CapturingSystem messages;
    TempFolder folder;
    VrmlScene scene(folder.write("bomb.wrl", text));
    try {
        scene.open();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("would hold more than"), std::string::npos) << e.what();
    }
}

// Loading A needs B from b.wrl, which needs A from a.wrl, which is still being read. The cycle is
// cut with a warning, and instance X is still created.
TEST(ParserLimits, ExternProtoCyclesAreUnresolvedNotEndless)
{
    CapturingSystem messages;
    TempFolder folder;
    folder.write("a.wrl", header("EXTERNPROTO B [ ] \"b.wrl#B\"\nPROTO A [ ] { B { } }\n"));
    folder.write("b.wrl", header("EXTERNPROTO A [ ] \"a.wrl#A\"\nPROTO B [ ] { A { } }\n"));
    VrmlScene scene(folder.write("main.wrl", header("EXTERNPROTO A [ ] \"a.wrl#A\"\nDEF X A { }\n")));
    scene.open();
    EXPECT_TRUE(scene.findNode("X"));
    EXPECT_TRUE(CapturingSystem::contains(messages.warnings, "refers back to a file being read"));
}

}  // namespace
