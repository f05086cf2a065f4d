// Doc2: url parts, resolution of relative urls and local file names.
#include "vrml/Doc2.h"

#include <gtest/gtest.h>

namespace {

// One row: the referring document's address, the address written in it, and the address expected
// once resolved.
struct ResolveCase {
    const char* base;
    const char* url;
    const char* expected;
};

class Doc2Resolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Doc2Resolve, ResolvesAgainstTheReferringDocument)
{
    const ResolveCase& c = GetParam();
    Doc2 base(c.base);
    // The second argument is the referring document that a relative address is resolved against.
    Doc2 doc(c.url, &base);
    EXPECT_EQ(doc.url(), c.expected);
}

// Traced: "worlds/castle.wrl" with "../textures/a.png" keeps the folder "worlds/", whose ".." then
// cancels it, giving "textures/a.png"; with no folder to cancel, the ".." stays; above the root,
// as "/a.wrl" with "../../b.wrl", it is dropped, giving "/b.wrl". A bare "#Door" keeps the
// referring file but replaces its fragment "#vp", and addresses that have a scheme come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(Table, Doc2Resolve, ::testing::Values(
    ResolveCase{"worlds/castle.wrl", "tower.wrl", "worlds/tower.wrl"},
    ResolveCase{"worlds/castle.wrl", "../textures/a.png", "textures/a.png"},
    ResolveCase{"castle.wrl", "../textures/a.png", "../textures/a.png"},
    ResolveCase{"../a/b/c.wrl", "../../d.wrl", "../d.wrl"},
    ResolveCase{"/home/u/w/castle.wrl", "./inc/x.wrl", "/home/u/w/inc/x.wrl"},
    ResolveCase{"/home/u/w/castle.wrl", "/abs/y.wrl", "/abs/y.wrl"},
    ResolveCase{"/a.wrl", "../../b.wrl", "/b.wrl"},
    ResolveCase{"worlds/castle.wrl", "protos.wrl#Door", "worlds/protos.wrl#Door"},
    ResolveCase{"worlds/castle.wrl#vp", "#Door", "worlds/castle.wrl#Door"},
    ResolveCase{"http://example.org/w/castle.wrl", "t/tower.wrl", "http://example.org/w/t/tower.wrl"},
    ResolveCase{"http://example.org/w/castle.wrl", "/root.wrl", "http://example.org/root.wrl"},
    ResolveCase{"http://example.org:8080/w/x/castle.wrl", "../up.wrl", "http://example.org:8080/w/up.wrl"},
    ResolveCase{"file:///home/u/castle.wrl", "tower.wrl", "file:///home/u/tower.wrl"},
    ResolveCase{"worlds/castle.wrl", "urn:web3d:vrml97:node:Shape", "urn:web3d:vrml97:node:Shape"},
    ResolveCase{"worlds/castle.wrl", "http://other/x.wrl", "http://other/x.wrl"}));

// Without a referring document nothing is normalised: the ".." and the drive prefix stay as
// written.
TEST(Doc2, KeepsTheGivenUrlExactlyWhenNothingIsResolved)
{
    Doc2 doc("C:/data/../worlds/castle.wrl");
    EXPECT_EQ(doc.url(), "C:/data/../worlds/castle.wrl");
    Doc2 empty;
    EXPECT_EQ(empty.url(), "");
}

struct PartsCase {
    const char* url;
    const char* path;
    const char* base;
    const char* ext;
    const char* protocol;
    const char* modifier;
    const char* localName;
};

class Doc2Parts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(Doc2Parts, SplitsTheUrl)
{
    const PartsCase& c = GetParam();
    Doc2 doc(c.url);
    EXPECT_EQ(doc.urlPath(), c.path);
    EXPECT_EQ(doc.urlBase(), c.base);
    EXPECT_EQ(doc.urlExt(), c.ext);
    EXPECT_EQ(doc.urlProtocol(), c.protocol);
    EXPECT_EQ(doc.urlModifier(), c.modifier);
    EXPECT_EQ(doc.localName(), c.localName);
}

// Only the last suffix is the extension ("castle.wrl.gz" gives base "castle" and ext "gz"); a
// plain path reports protocol "file", and a scheme is lower-cased. localName decodes %20 and drops
// the fragment, but is empty for another host or a scheme other than file.
INSTANTIATE_TEST_SUITE_P(Table, Doc2Parts, ::testing::Values(
    PartsCase{"worlds/castle.wrl", "worlds/", "castle", "wrl", "file", "", "worlds/castle.wrl"},
    PartsCase{"castle.wrl.gz", "", "castle", "gz", "file", "", "castle.wrl.gz"},
    PartsCase{"/abs/dir/x.wrl#Proto", "/abs/dir/", "x", "wrl", "file", "Proto", "/abs/dir/x.wrl"},
    PartsCase{"file:///home/u/my%20world.wrl", "file:///home/u/", "my%20world", "wrl", "file", "", "/home/u/my world.wrl"},
    PartsCase{"file://localhost/tmp/a.wrl", "file://localhost/tmp/", "a", "wrl", "file", "", "/tmp/a.wrl"},
    PartsCase{"file://otherhost/tmp/a.wrl", "file://otherhost/tmp/", "a", "wrl", "file", "", ""},
    PartsCase{"HTTP://example.org/w/castle.wrl?x=1", "HTTP://example.org/w/", "castle", "wrl", "http", "", ""},
    PartsCase{"urn:web3d:vrml97:node:Shape", "urn:", "web3d:vrml97:node:Shape", "", "urn", "", ""}));

// A single letter before the colon counts as a drive, a leading digit is refused, and '+' may
// follow the first letter.
TEST(Doc2, RecognisesSchemesButNotDriveLetters)
{
    EXPECT_TRUE(Doc2::hasScheme("http://x"));
    EXPECT_TRUE(Doc2::hasScheme("urn:a:b"));
    EXPECT_TRUE(Doc2::hasScheme("svn+ssh://x"));
    EXPECT_FALSE(Doc2::hasScheme("c:/x.wrl"));
    EXPECT_FALSE(Doc2::hasScheme("relative/x.wrl"));
    EXPECT_FALSE(Doc2::hasScheme("1abc:x"));
    EXPECT_FALSE(Doc2::hasScheme(""));
}

}  // namespace
