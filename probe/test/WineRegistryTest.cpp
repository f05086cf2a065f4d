// The four registry operations over a Wine prefix, with their Windows semantics.
#include "WineRegistry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace winereg {
namespace {

// In this raw literal a single backslash is written, so the text carries the doubled separators as
// Wine writes them. It holds one value of each type under Values, and keys both in and out of
// Wow6432Node for the fallback tests.
const char* const systemReg = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Classes\\.wrl] 1797080253
#time=1dd8a385af82482
@="Cortona.Client.1"
"Content Type"="model/vrml"

[Software\\Classes\\.wrl\\Machine Only] 1797080253
[Software\\Classes\\.wrl\\Shared] 1797080253
"Where"="machine"

[Software\\blaxxun interactive\\blaxxun Contact\\5.104] 1797080261
#time=1dd8a385f6102be
@=""

[Software\\Values] 1797080261
"Text"="caf\x00e9"
"Expand"=str(2):"%TEMP%"
"HexText"=hex(1):41,00,42,00,00,00
"Number"=dword:0000002a
"Blob"=hex:00,01,02
"Odd"=hex(1):41,00,42

[Software\\Wow6432Node\\Only32] 1797080261
"Bits"="32"

[Software\\Wow6432Node\\Both] 1797080261
"Bits"="32"

[Software\\Both] 1797080261
"Bits"="64"
)";

// The user hive: its .wrl entries are meant to overlay the machine's when read through
// classesRoot.
const char* const userReg = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\Classes\\.wrl] 1797080280
"Content Type"="x-world/x-vrml"

[Software\\Classes\\.wrl\\Shared] 1797080280
"Where"="user"

[Software\\Classes\\.wrl\\User Only] 1797080280
)";

// Each test gets a fresh registry built straight from the two texts, with no files involved.
class WineRegistryTest : public ::testing::Test {
protected:
    WineRegistry registry = WineRegistry::fromText(systemReg, userReg);

    // size is the caller's buffer size. A status other than success comes back as "<number>", so
    // "<2>" below is what a missing value gives and "<234>" what a too-small buffer gives; "<no
    // key>" means the open failed.
    std::string queryText(RootKey root, std::string_view path, std::string_view name, std::size_t size = 256) {
        const auto key = registry.openKey(root, path);
        if (!key) return "<no key>";
        const auto result = registry.queryValue(*key, name, size);
        return result.status == RegStatus::success ? result.data : "<" + std::to_string(long(result.status)) + ">";
    }

    // Enumerates from index 0 and stops only on noMoreItems, so the names come out in the
    // registry's index order.
    std::vector<std::string> subkeysOf(RootKey root, std::string_view path) {
        std::vector<std::string> names;
        const auto key = registry.openKey(root, path);
        if (!key) return names;
        for (std::size_t i = 0;; ++i) {
            const auto entry = registry.enumKey(*key, i, 256);
            if (entry.status == RegStatus::noMoreItems) break;
            names.push_back(entry.name);
        }
        return names;
    }
};

// Opening ignores case. An empty path opens the root. "5.1" does not match "5.104", because names
// must be equal, not prefixes. The user root does not see machine keys, and a path may be opened
// relative to an open key.
TEST_F(WineRegistryTest, OpenFindsKeysWithoutRegardToCase) {
    EXPECT_TRUE(registry.openKey(RootKey::localMachine, "SOFTWARE\\BLAXXUN INTERACTIVE\\blaxxun contact\\5.104"));
    EXPECT_TRUE(registry.openKey(RootKey::localMachine, ""));
    EXPECT_FALSE(registry.openKey(RootKey::localMachine, "Software\\blaxxun interactive\\blaxxun Contact\\5.1"));
    EXPECT_FALSE(registry.openKey(RootKey::currentUser, "Software\\blaxxun interactive"));
    const auto parent = registry.openKey(RootKey::localMachine, "software\\BLAXXUN interactive");
    ASSERT_TRUE(parent);
    EXPECT_TRUE(registry.openKey(*parent, "Blaxxun Contact\\5.104"));
    EXPECT_FALSE(registry.openKey(*parent, "Nothing"));
}

// String values come back as narrow text. "caf\x00e9" becomes UTF-8 "caf\xc3\xa9" plus a
// terminator, 6 bytes, and hex(1) "AB" in UTF-16 becomes "AB\0". In "Odd" the lone last byte is
// dropped, giving "A" with no terminator. DWORD and binary values come back as raw bytes.
TEST_F(WineRegistryTest, QueriesGiveAnsiTextOrRawBytes) {
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"Text", std::string("caf\xc3\xa9\0", 6)},
        {"text", std::string("caf\xc3\xa9\0", 6)},
        {"Expand", std::string("%TEMP%\0", 7)},
        {"HexText", std::string("AB\0", 3)},
        {"Odd", std::string("A")},
        {"Number", std::string("\x2a\0\0\0", 4)},
        {"Blob", std::string("\0\x01\x02", 3)},
        {"Missing", "<2>"},
    };
    for (const Case& c : cases) EXPECT_EQ(queryText(RootKey::localMachine, "Software\\Values", c.name), c.expected) << c.name;
}

// "Text" needs exactly 6 bytes, terminator included, so 5 gives moreData; even a 0-byte buffer
// reports moreData instead of failing.
TEST_F(WineRegistryTest, ValuesLargerThanTheBufferGiveMoreData) {
    EXPECT_EQ(queryText(RootKey::localMachine, "Software\\Values", "Text", 6), std::string("caf\xc3\xa9\0", 6));
    EXPECT_EQ(queryText(RootKey::localMachine, "Software\\Values", "Text", 5), "<234>");
    EXPECT_EQ(queryText(RootKey::localMachine, "Software\\Values", "Blob", 0), "<234>");
}

// An empty default value still yields its one terminator byte, while a key with no default gives
// the not-found status.
TEST_F(WineRegistryTest, DefaultValueIsTheEmptyName) {
    EXPECT_EQ(queryText(RootKey::localMachine, "Software\\Classes\\.wrl", ""), std::string("Cortona.Client.1\0", 17));
    EXPECT_EQ(queryText(RootKey::localMachine, "Software\\blaxxun interactive\\blaxxun Contact\\5.104", ""),
              std::string("\0", 1));
    EXPECT_EQ(queryText(RootKey::localMachine, "Software\\Values", ""), "<2>");
}

// "blaxxun interactive" comes first because with case folded "BL" sorts before "BO". Index 5 is
// one past the last and 1000 far past it, and both give noMoreItems. The size counts the
// terminator, so 19 gives moreData and 20 is enough.
TEST_F(WineRegistryTest, EnumerationFollowsIndexOrderAndEnds) {
    EXPECT_EQ(subkeysOf(RootKey::localMachine, "Software"),
              (std::vector<std::string>{"blaxxun interactive", "Both", "Classes", "Values", "Wow6432Node"}));
    const auto key = registry.openKey(RootKey::localMachine, "Software");
    EXPECT_EQ(registry.enumKey(*key, 5, 256).status, RegStatus::noMoreItems);
    EXPECT_EQ(registry.enumKey(*key, 1000, 256).status, RegStatus::noMoreItems);
    // "blaxxun interactive" and its terminator need 20 characters.
    EXPECT_EQ(registry.enumKey(*key, 0, 19).status, RegStatus::moreData);
    EXPECT_EQ(registry.enumKey(*key, 0, 20).name, "blaxxun interactive");
}

// For the same value name the user's hive wins, as in Content Type and Shared's Where, while the
// machine's default still shows through. Subkeys are the union of both hives in index order.
// Values lies outside Classes and is not reached.
TEST_F(WineRegistryTest, ClassesRootIsTheUsersClassesOverTheMachines) {
    EXPECT_EQ(queryText(RootKey::classesRoot, ".wrl", "Content Type"), std::string("x-world/x-vrml\0", 15));
    EXPECT_EQ(queryText(RootKey::classesRoot, ".WRL", ""), std::string("Cortona.Client.1\0", 17));
    EXPECT_EQ(queryText(RootKey::classesRoot, ".wrl\\shared", "Where"), std::string("user\0", 5));
    EXPECT_EQ(subkeysOf(RootKey::classesRoot, ".wrl"),
              (std::vector<std::string>{"Machine Only", "Shared", "User Only"}));
    EXPECT_EQ(queryText(RootKey::classesRoot, "Values", ""), "<no key>");
}

// Only local-machine Software falls back to Wow6432Node, and only when the 64-bit key is missing;
// Both reads "64", and the user root has no such fallback.
TEST_F(WineRegistryTest, MachineSoftwareFallsBackToTheThirtyTwoBitView) {
    EXPECT_EQ(queryText(RootKey::localMachine, "SOFTWARE\\Only32", "Bits"), std::string("32\0", 3));
    EXPECT_EQ(queryText(RootKey::localMachine, "SOFTWARE\\Both", "Bits"), std::string("64\0", 3));
    EXPECT_EQ(queryText(RootKey::currentUser, "Software\\Only32", "Bits"), "<no key>");
}

// After closeKey, a query gives fileNotFound and enumeration gives noMoreItems at once, with no
// error beyond these statuses.
TEST_F(WineRegistryTest, ClosedKeysReferToNothing) {
    auto key = registry.openKey(RootKey::localMachine, "Software\\Values");
    ASSERT_TRUE(key);
    registry.closeKey(*key);
    EXPECT_FALSE(key->isOpen());
    EXPECT_EQ(registry.queryValue(*key, "Text", 256).status, RegStatus::fileNotFound);
    EXPECT_EQ(registry.enumKey(*key, 0, 256).status, RegStatus::noMoreItems);
}

// A prefix that is missing, or whose files cannot be read as files, is an empty registry.
TEST(WineRegistryPrefixTest, MissingOrUnreadableFilesGiveEmptyHives) {
    // The folder name carries the process id so parallel runs do not share it. system.reg is made
    // a directory so it exists but cannot be read as a file. The machine hive comes out empty in
    // both prefixes, while user.reg is still read from base.
    const auto base = std::filesystem::temp_directory_path() / ("winereg-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "system.reg");  // a directory where the file should be
    std::ofstream(base / "user.reg") << userReg;
    for (const auto& prefix : {base, base / "missing"}) {
        const WineRegistry registry = WineRegistry::fromPrefix(prefix);
        EXPECT_FALSE(registry.openKey(RootKey::localMachine, "Software")) << prefix;
    }
    const WineRegistry registry = WineRegistry::fromPrefix(base);
    EXPECT_TRUE(registry.openKey(RootKey::classesRoot, ".wrl\\User Only"));
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace winereg
