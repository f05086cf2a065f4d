// Every standard node type's interface — names, access, types, defaults — against the table in
// vrml97_interfaces.txt.
#include "vrml/VrmlNodeType.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One interface line of the table: the access word, the type name and the entry name, then the
// rest of the line as the default's VRML text, kept with its leading blank, which words() later
// drops.
struct Row {
    std::string access, type, name, defaultText;
};
using Table = std::map<std::string, std::vector<Row>>;

// Reads the table next to this source file, found through __FILE__, so the source tree must be
// present when the tests run. A line ending in '{' starts a type named by its first word, and
// table[current] creates that entry so a type without rows still counts. Blank lines, '#' lines
// and '}' are skipped, and every other line becomes a Row of the current type in file order. A
// missing file gives an empty table, which the count of 54 below then fails on.
Table readTable() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "vrml97_interfaces.txt";
    std::ifstream in(path);
    Table table;
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.back() == '{') {
            current = line.substr(0, line.find(' '));
            table[current];
            continue;
        }
        if (line == "}") continue;
        std::istringstream s(line);
        Row r;
        s >> r.access >> r.type >> r.name;
        std::getline(s, r.defaultText);
        table[current].push_back(r);
    }
    return table;
}

// Words of a value in VRML text, brackets and commas dropped, quotes kept.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false;
    // The quote toggles before the separator test and is itself appended, so blanks inside a
    // string stay in one word: `[ "a b", c ]` gives `"a b"` and `c`.
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ' ' || c == ',' || c == '[' || c == ']' || c == '\n' || c == '\t')) {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// Same value: numbers compared as numbers (0.785398 and 0.785398 from a float), other words exactly.
bool sameWord(const std::string& expected, const std::string& actual) {
    // The comparison is numeric only when both words start with a number and the expected word is
    // wholly a number; TRUE or a quoted string falls through to exact comparison. The tolerance is
    // 1e-6 of the expected value, with a floor of 1: expected 100 allows a difference up to 1e-4,
    // and expected 0.5 allows 1e-6.
    double a = 0, b = 0;
    const auto ra = std::from_chars(expected.data(), expected.data() + expected.size(), a);
    const auto rb = std::from_chars(actual.data(), actual.data() + actual.size(), b);
    if (ra.ec == std::errc() && rb.ec == std::errc() && ra.ptr == expected.data() + expected.size())
        return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
    return expected == actual;
}

// Parsed once on first use and shared by every test here, including typeNames() when the suite is
// instantiated.
const Table& table() {
    static const Table t = readTable();
    return t;
}

TEST(NodeInterfaces, RegistryHoldsExactlyTheStandardTypes) {
    const auto& all = VrmlNodeTypeRegistry::builtins().all();
    // With equal sizes and every registry name found in the table, the registry holds no type
    // outside the table.
    EXPECT_EQ(table().size(), 54u);
    EXPECT_EQ(all.size(), table().size());
    for (const auto& type : all) EXPECT_TRUE(table().count(type->getName())) << type->getName();
}

class NodeInterface : public ::testing::TestWithParam<std::string> {};

TEST_P(NodeInterface, MatchesTheStandard) {
    const std::string& name = GetParam();
    const VrmlNodeTypePtr* type = VrmlNodeTypeRegistry::builtins().find(name);
    ASSERT_NE(type, nullptr) << name;
    const auto& expected = table().at(name);
    // Entries are compared by position, so each type's rows must be in the order the type declares
    // its entries.
    const auto& entries = (*type)->entries();
    ASSERT_EQ(entries.size(), expected.size()) << name;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const Row& r = expected[i];
        SCOPED_TRACE(name + "." + r.name);
        EXPECT_EQ(e.name, r.name);
        EXPECT_EQ(VrmlNodeType::accessName(e.access), r.access);
        EXPECT_STREQ(VrmlField::getTypeName(e.type), r.type.c_str());
        // Only field and exposedField entries carry a default, and eventIn and eventOut entries
        // must have none; the ASSERT ends this type's checks at the first mismatch.
        const bool hasValue = r.access == "field" || r.access == "exposedField";
        ASSERT_EQ(e.defaultValue != nullptr, hasValue);
        // Node-valued defaults are not compared as text.
        if (!hasValue || e.type == VrmlField::SFNODE || e.type == VrmlField::MFNODE) continue;
        std::ostringstream printed;
        e.defaultValue->print(printed);
        std::vector<std::string> want = words(r.defaultText), got = words(printed.str());
        // For SFImage the printed default must be the three words 0 0 0, whatever the table's text
        // says.
        if (e.type == VrmlField::SFIMAGE) want = {"0", "0", "0"};
        ASSERT_EQ(got.size(), want.size()) << printed.str();
        for (std::size_t w = 0; w < want.size(); ++w) EXPECT_TRUE(sameWord(want[w], got[w])) << want[w] << " vs " << got[w];
    }
}

std::vector<std::string> typeNames() {
    std::vector<std::string> names;
    for (const auto& [name, rows] : table()) names.push_back(name);
    return names;
}

// Each instance is named after its type, for example
// AllTypes/NodeInterface.MatchesTheStandard/Transform.
INSTANTIATE_TEST_SUITE_P(AllTypes, NodeInterface, ::testing::ValuesIn(typeNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The three lists the host sees and the name forms events accept.
TEST(NodeInterfaces, ListsAndEventNameForms) {
    const VrmlNodeType& t = **VrmlNodeTypeRegistry::builtins().find("Transform");
    // Each exposedField is also counted as an eventIn and an eventOut, and fields() includes them:
    // the 6 exposedFields plus bboxCenter and bboxSize make 8.
    EXPECT_EQ(t.eventIns().size(), 2u + 6u);   // addChildren, removeChildren + 6 exposedFields
    EXPECT_EQ(t.fields().size(), 8u);
    EXPECT_EQ(t.eventOuts().size(), 6u);
    // An exposedField answers as an eventIn both with set_ and by its bare name, and as an
    // eventOut both with _changed and bare.
    EXPECT_EQ(t.hasEventIn("set_translation"), VrmlField::SFVEC3F);
    EXPECT_EQ(t.hasEventIn("translation"), VrmlField::SFVEC3F);
    EXPECT_EQ(t.hasEventOut("translation_changed"), VrmlField::SFVEC3F);
    EXPECT_EQ(t.hasEventOut("translation"), VrmlField::SFVEC3F);
    EXPECT_EQ(t.hasEventIn("set_bboxSize"), 0);        // a plain field takes no events
    EXPECT_EQ(t.hasEventOut("bboxSize_changed"), 0);
    EXPECT_EQ(t.hasField("addChildren"), 0);
    EXPECT_EQ(t.hasExposedField("children"), VrmlField::MFNODE);
    EXPECT_EQ(t.hasExposedField("bboxCenter"), 0);
    const VrmlNodeType& ts = **VrmlNodeTypeRegistry::builtins().find("TimeSensor");
    // For a real eventOut only its declared name matches: the bare "fraction" is not accepted, and
    // set_ is not added to an eventOut's name.
    EXPECT_EQ(ts.hasEventOut("fraction_changed"), VrmlField::SFFLOAT);
    EXPECT_EQ(ts.hasEventOut("fraction"), 0);
    EXPECT_EQ(ts.hasEventIn("set_fraction_changed"), 0);
}

}  // namespace
