// The loader's search-path rule.
#include "block/blockshim/SearchPath.h"

#include <gtest/gtest.h>

using blockshim::pathWithDirectory;

// One case: the PATH value before the call (nullptr when unset) and what pathWithDirectory should
// return with "/opt/lumora/lib" put first (nullptr when it should return no value).
struct PathCase {
    const char* what;
    const char* present;  // nullptr: "PATH" unset
    const char* expected; // nullptr: left as it is
};

class SearchPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SearchPathTest, Rule) {
    const PathCase& c = GetParam();
    const auto value = pathWithDirectory("/opt/lumora/lib", c.present);
    // The streamed *value is only evaluated when the check fails, that is, when a value came back
    // that was not expected.
    if (c.expected == nullptr)
        EXPECT_FALSE(value.has_value()) << *value;
    else
        EXPECT_EQ(value.value_or("<unchanged>"), c.expected);
}

// By these cases, an unset or empty PATH becomes the directory followed by a colon. The value is
// left as it is whenever the directory's text already occurs in it, even inside
// "/opt/lumora/lib64/x". A mere prefix of the directory, such as "/opt/lumora", does not count as
// present.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchPathTest,
    ::testing::Values(PathCase{"absent", "/usr/bin:/bin", "/opt/lumora/lib:/usr/bin:/bin"},
                      PathCase{"unset", nullptr, "/opt/lumora/lib:"},
                      PathCase{"empty", "", "/opt/lumora/lib:"},
                      PathCase{"present", "/usr/bin:/opt/lumora/lib:/bin", nullptr},
                      PathCase{"inside a longer entry", "/usr/bin:/opt/lumora/lib64/x", nullptr},
                      PathCase{"a prefix only", "/opt/lumora", "/opt/lumora/lib:/opt/lumora"}),
    [](const auto& info) {
        // Test names may not hold spaces, so "a prefix only" is shown as "a_prefix_only".
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// With 40000 characters the result reaches the buffer limit: "/d:" stays in front and the old
// value is what gets cut.
TEST(SearchPathLimitTest, TheOldValueIsCutToTheBuffer) {
    const std::string longPath(40000, 'x');
    const auto value = pathWithDirectory("/d", longPath.c_str());
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->size(), blockshim::kPathBufferSize - 1);
    EXPECT_EQ(value->substr(0, 3), "/d:");
}
