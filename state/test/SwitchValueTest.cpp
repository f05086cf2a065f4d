// On/off switch values: accepted spellings, rejected values and the strings given back.
#include "state/SwitchValue.h"

#include "TarnviewTestSupport.h"

#include <string>

using tarnview::switchResult;
using tarnview::switchValue;
using tarnviewtest::raisedBy;

namespace {

// Matching ignores ASCII case, so mixed spellings such as "oN" and "Off" are read too; each case's
// text goes into the failure message to show which spelling failed.
TEST(SwitchValueTest, OnAndOffInAnyCase) {
    struct Case {
        const char* text;
        bool on;
    };
    for (const Case c : {Case{"on", true}, Case{"ON", true}, Case{"oN", true}, Case{"off", false}, Case{"Off", false},
                         Case{"OFF", false}}) {
        const qlx::ArrayPtr value(qaCreateString(c.text));
        EXPECT_EQ(switchValue(value.get()), c.on) << c.text;
    }
}

// Near misses, a leading space, other words, arrays of other classes (double, logical, cell) and a
// null pointer all give the same identifier and message, so one error covers a wrong class as well
// as a wrong word.
TEST(SwitchValueTest, AnythingElseIsRejected) {
    const char* const texts[] = {"", "o", "of", "onn", "offf", " on", "yes", "1"};
    std::vector<qlx::ArrayPtr> values;
    for (const char* t : texts) values.emplace_back(qaCreateString(t));
    values.emplace_back(qaCreateDoubleScalar(1));
    values.emplace_back(qaCreateLogicalScalar(true));
    values.emplace_back(qaCreateCellMatrix(1, 1));
    values.emplace_back(nullptr);
    for (const auto& v : values) {
        // raisedBy runs the call and gives back the identifier and message of the error it raised.
        const auto raised = raisedBy([&] { switchValue(v.get()); });
        EXPECT_EQ(raised.identifier, "VR:badpropval");
        EXPECT_EQ(raised.message, "Values for switches must be 'on' or 'off'.");
    }
}

// The text is copied out through qaArrayToString and released with qaFree; the same result array
// is then read back by switchValue, which must give the original flag.
TEST(SwitchValueTest, ResultsAreTheLowerCaseWords) {
    for (const bool on : {true, false}) {
        const qlx::ArrayPtr result(switchResult(on));
        char* text = qaArrayToString(result.get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), on ? "on" : "off");
        qaFree(text);
        // What is given back is accepted again.
        EXPECT_EQ(switchValue(result.get()), on);
    }
}

}  // namespace
