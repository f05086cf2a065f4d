// The script binding's objects and methods: each snippet is an expression whose String() value the
// script sends out of an SFString eventOut.
#include "../nodes/NodeTestWorld.h"
#include "../support/CapturingSystem.h"

#include "vrml/VrmlNodeScript.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

using namespace vrml::test;

namespace {

// Checks the script binding's value types and Browser calls by running one JavaScript expression
// per case. evaluate splices the expression into the source of a one-function Script and opens
// that world. It sends a single go event, then reads back the SFString eventOut the function set.
// The world's v, list and box fields let snippets read script fields as bound objects. The
// parameterized test also requires that no warning was raised while the snippet ran.
struct Snippet {
    const char* expression;
    const char* expected;
};

// The value of String(expression) inside a running script, or "<none>" when nothing was sent.
std::string evaluate(const std::string& expression) {
    // The expression lands between String( and ), inside go's body, so any text that closes those
    // parentheses changes the script itself.
    const std::string world = R"(
DEF S Script {
  eventIn SFTime go
  eventOut SFString result
  field SFVec3f v 1 2 3
  field MFInt32 list [ 4 5 6 ]
  field SFNode box DEF BOX Box { size 1 2 3 }
  url "javascript:
    function go(value, time) { result = String()" + expression + R"(); }"
})";
    auto scene = openWorld(world);
    VrmlNode& s = nodeOf(*scene, "S");
    s.eventIn(1.0, "go", VrmlSFTime(1.0));
    const VrmlField* out = s.getEventOut("result");
    const auto* text = dynamic_cast<const VrmlSFString*>(out);
    return text ? text->get() : "<none>";
}

class ScriptBinding : public ::testing::TestWithParam<Snippet> {};

TEST_P(ScriptBinding, SnippetGivesExpectedText) {
    CapturingSystem system;
    EXPECT_EQ(evaluate(GetParam().expression), GetParam().expected) << GetParam().expression;
    EXPECT_TRUE(system.warnings.empty()) << (system.warnings.empty() ? "" : system.warnings.front());
}

// Worked values: the cross product of x and y is 0 0 1. The dot product is 4+10+18 = 32.
// Normalizing 3 0 4 divides by 5. The chain gives (0,1,2)*2 = (0,2,4), then negated. v.x + list[2]
// + list.length is 1+6+3 = 10. Rotating x onto y turns about z by pi/2, printed with six decimals.
// SFImage pixels print in hex, so 255 and 128 become 0xff and 0x80. Writing m[3] grows a
// two-element MFInt32 to length 4.
const Snippet kSnippets[] = {
    {"new SFVec3f(1, 2, 3)", "1 2 3"},
    {"new SFVec3f(1, 2, 3).add(new SFVec3f(1, 1, 1))", "2 3 4"},
    {"new SFVec3f(1, 0, 0).cross(new SFVec3f(0, 1, 0))", "0 0 1"},
    {"new SFVec3f(1, 2, 3).dot(new SFVec3f(4, 5, 6))", "32"},
    {"new SFVec3f(3, 0, 4).normalize()", "0.6 0 0.8"},
    {"new SFVec3f(3, 0, 4).length()", "5"},
    {"new SFVec3f(1, 2, 3).subtract(new SFVec3f(1, 1, 1)).multiply(2).negate()", "0 -2 -4"},
    {"new SFVec3f(1, 2, 3)[2]", "3"},
    {"new SFVec2f(1, 2).add(new SFVec2f(3, 4))", "4 6"},
    {"new SFRotation(0, 1, 0, 1.5).getAxis()", "0 1 0"},
    {"new SFRotation(0, 1, 0, 1.5).inverse()", "0 1 0 -1.5"},
    {"new SFRotation(0, 0, 1, Math.PI / 2).multVec(new SFVec3f(1, 0, 0))", "0 1 0"},
    {"new SFRotation(0, 0, 1, 0.5).multiply(new SFRotation(0, 0, 1, 0.25))", "0 0 1 0.75"},
    {"new SFRotation(0, 0, 1, 0).slerp(new SFRotation(0, 0, 1, 1), 0.5)", "0 0 1 0.5"},
    {"new SFRotation(new SFVec3f(1, 0, 0), new SFVec3f(0, 1, 0))", "0 0 1 1.570796"},
    {"new SFRotation(new SFVec3f(0, 0, 2), 0.5)", "0 0 2 0.5"},
    {"(function () { var c = new SFColor(0, 0, 0); c.setHSV(120, 1, 1); return c; })()", "0 1 0"},
    {"new SFColor(1, 0, 0).getHSV()", "0,1,1"},
    {"new SFColor(0.5, 0.25, 1).b", "1"},
    {"new SFImage(2, 1, 1, new MFInt32(255, 128))", "2 1 1 0xff 0x80"},
    {"new MFFloat(1, 2.5, 3).length", "3"},
    {"new MFFloat(1, 2.5, 3)[1]", "2.5"},
    {"new MFString('a', 'b c')", "[\"a\", \"b c\"]"},
    {"new MFVec3f(new SFVec3f(1, 2, 3), new SFVec3f(4, 5, 6))", "[1 2 3, 4 5 6]"},
    {"(function () { var m = new MFInt32(1, 2); m[3] = 7; return m.length; })()", "4"},
    {"v", "1 2 3"},
    {"v.x + list[2] + list.length", "10"},
    {"v instanceof SFVec3f", "true"},
    {"list instanceof MFInt32", "true"},
    {"box", "Box"},
    {"box.size", "1 2 3"},
    {"typeof Browser.getName()", "string"},
    {"Browser.createVrmlFromString('Group { } Transform { }').length", "2"},
    {"Browser.createVrmlFromString('Transform { translation 1 2 3 }')[0].translation", "1 2 3"},
};

INSTANTIATE_TEST_SUITE_P(Objects, ScriptBinding, ::testing::ValuesIn(kSnippets));

}  // namespace
