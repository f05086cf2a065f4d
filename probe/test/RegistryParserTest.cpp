// The .reg reader: every value form Wine writes, escapes, key paths, and damaged input.
#include "RegistryParser.hpp"
#include "RegistryText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace winereg {
namespace {

// The header Wine writes; only its first line decides whether the text is read at all, as the test
// without it shows.
const std::string header = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n";

// Walks the path one name at a time and gives null as soon as a step is missing. An empty path
// gives the root itself.
const RegistryKey* keyAt(const RegistryKey& root, const std::vector<std::string>& path) {
    const RegistryKey* key = &root;
    for (const auto& name : path) {
        if (key == nullptr) return nullptr;
        key = key->findSubkey(name);
    }
    return key;
}

// String values are expected as UTF-16LE bytes with their terminator included, so the expectations
// below add u'\0' themselves.
std::string utf16le(std::u16string_view units) {
    return bytesFromUtf16(units);
}

struct ValueCase {
    const char* line;             // a value line under [K]
    std::uint32_t type;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const ValueCase& c) {
    return out << c.line;
}

class RegistryValueForms : public ::testing::TestWithParam<ValueCase> {};

// Each line sits under key K, after a Wine timestamp and a #time line, which must be skipped; K
// must end up with exactly one value.
TEST_P(RegistryValueForms, ReadAsWineWroteThem) {
    const ValueCase& c = GetParam();
    const auto root = parseRegistry(header + "[K] 1797080253\n#time=1dd8a385af82482\n" + c.line + "\n");
    const RegistryKey* key = keyAt(*root, {"K"});
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values().size(), 1u);
    const RegistryValue& value = key->values().begin()->second;
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.bytes, c.bytes);
}

// Traces from the cases. \x takes up to four hex digits, so \x00e9 is é. \101 is octal for A, \7
// is the bell, and an unknown escape such as \q keeps its letter. A byte that is not valid UTF-8,
// \xff, becomes U+00FF. A dword is stored as four little-endian bytes. Hex bytes take either case
// and one digit. A trailing backslash continues the bytes on the next line. hex(b) keeps type 0xb,
// and hex(2) stores its bytes as given, unconverted. Spaces around = are allowed.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, RegistryValueForms,
    ::testing::Values(
        ValueCase{"@=\"Cortona.Client.1\"", REG_SZ, utf16le(std::u16string(u"Cortona.Client.1") + u'\0')},
        ValueCase{"@=\"\"", REG_SZ, utf16le(std::u16string(1, u'\0'))},
        ValueCase{"\"Path\"=str:\"C:\\\\x\"", REG_SZ, utf16le(std::u16string(u"C:\\x") + u'\0')},
        ValueCase{"\"Path\"=str(2):\"%SystemRoot%\\\\x\"", REG_EXPAND_SZ,
                  utf16le(std::u16string(u"%SystemRoot%\\x") + u'\0')},
        ValueCase{"\"List\"=str(7):\"a\\0b\\0\"", REG_MULTI_SZ, utf16le(std::u16string(u"a\0b\0\0", 5))},
        ValueCase{"\"Escapes\"=\"\\\"q\\\"\\t\\n\\a\\e\\x41\\x00e9\\101\\7\\q\"", REG_SZ,
                  utf16le(std::u16string(u"\"q\"\t\n\a\x1b" u"A\u00e9A\aq") + u'\0')},
        ValueCase{"\"Wide\"=\"\\x263a\\xd83d\\xde00\"", REG_SZ, utf16le(std::u16string(u"\u263a\U0001F600") + u'\0')},
        ValueCase{"\"Utf8\"=\"caf\xc3\xa9 \xff\"", REG_SZ, utf16le(std::u16string(u"caf\u00e9 \u00ff") + u'\0')},
        ValueCase{"\"Count\"=dword:0000002a", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        ValueCase{"\"Big\"=dword:ffffffff", REG_DWORD, std::string("\xff\xff\xff\xff", 4)},
        ValueCase{"\"Bin\"=hex:01,ab,FF,0", REG_BINARY, std::string("\x01\xab\xff\x00", 4)},
        ValueCase{"\"Empty\"=hex:", REG_BINARY, std::string()},
        ValueCase{"\"Long\"=hex:01,02,\\\n  03,04,\\\n  05", REG_BINARY, std::string("\x01\x02\x03\x04\x05", 5)},
        ValueCase{"\"Q\"=hex(b):01,00,00,00,00,00,00,00", 0xb, std::string("\x01\0\0\0\0\0\0\0", 8)},
        ValueCase{"\"Sz\"=hex(2):41,00,00,00", REG_EXPAND_SZ, std::string("A\0\0\0", 4)},
        ValueCase{"\"Name \\\"x\\\"\" = \"spaced\"", REG_SZ, utf16le(std::u16string(u"spaced") + u'\0')}));

// @ is stored under the empty name. Escaped quotes and backslashes in names are unescaped, and
// lookup ignores case, so the lower-case query finds the name written in mixed case.
TEST(RegistryParserTest, ValueNamesAreUnescapedAndDefaultIsEmptyName) {
    const auto root = parseRegistry(header + "[K]\n@=\"d\"\n\"Name \\\"x\\\" \\\\ y\"=\"v\"\n");
    const RegistryKey* key = keyAt(*root, {"K"});
    ASSERT_NE(key, nullptr);
    EXPECT_NE(key->findValue(""), nullptr);
    EXPECT_NE(key->findValue("name \"X\" \\ Y"), nullptr);
}

// The three key lines name one key whatever their case. "\]" keeps ] inside a name, so Sub]Key is
// a single subkey. The root keeps one child, and the spelling first met is the one kept.
TEST(RegistryParserTest, KeyPathsNestAndMergeWithoutRegardToCase) {
    const auto root = parseRegistry(header +
                                    "[Software\\\\Classes\\\\.wrl] 1\n@=\"a\"\n"
                                    "[SOFTWARE\\\\classes\\\\.WRL\\\\Sub\\]Key] 2\n\"x\"=\"y\"\n"
                                    "[software\\\\Classes\\\\.wrl] 3\n\"More\"=\"m\"\n");
    const RegistryKey* wrl = keyAt(*root, {"software", "CLASSES", ".Wrl"});
    ASSERT_NE(wrl, nullptr);
    EXPECT_EQ(wrl->name(), ".wrl");  // spelt as first met
    EXPECT_EQ(wrl->values().size(), 2u);
    EXPECT_NE(keyAt(*wrl, {"sub]key"}), nullptr);
    EXPECT_EQ(root->subkeys().size(), 1u);
}

// [k] reopens K, and "V" replaces "v" outright, type included, instead of adding a second value.
TEST(RegistryParserTest, LaterValuesReplaceEarlierOnes) {
    const auto root = parseRegistry(header + "[K]\n\"v\"=\"one\"\n[k]\n\"V\"=dword:00000002\n");
    const RegistryValue* value = keyAt(*root, {"K"})->findValue("v");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, REG_DWORD);
}

// Names compare with letters folded to upper case: digits (0x30-0x39) come first, then "A", "B",
// "SETTINGS", and "_X" last, since '_' is 0x5F, just past 'Z' at 0x5A.
TEST(RegistryParserTest, SubkeysAreInWineIndexOrder) {
    const auto root = parseRegistry(header + "[K\\\\Settings]\n[K\\\\5.104]\n[K\\\\_x]\n[K\\\\a]\n[K\\\\4.1]\n[K\\\\B]\n");
    std::vector<std::string> names;
    for (const auto& [name, key] : keyAt(*root, {"K"})->subkeys()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"4.1", "5.104", "a", "B", "Settings", "_x"}));
}

// CRLF endings, leading spaces and a hex continuation whose backslash is followed by \r must all
// read the same as plain LF text.
TEST(RegistryParserTest, CarriageReturnsAndIndentationAreAccepted) {
    const auto root = parseRegistry("WINE REGISTRY Version 2\r\n\r\n  [K] 1\r\n  @=\"v\"\r\n\"h\"=hex:01,\\\r\n   02\r\n");
    const RegistryKey* key = keyAt(*root, {"K"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->findValue("")->bytes, utf16le(std::u16string(u"v") + u'\0'));
    EXPECT_EQ(key->findValue("h")->bytes, std::string("\x01\x02", 2));
}

// Damaged lines lose what they concern and nothing else.
TEST(RegistryParserTest, DamagedLinesAreDroppedAlone) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> keptValues;  // of key K, which every case has
    };
    const Case cases[] = {
        {"unterminated string", "[K]\n\"a\"=\"open\n\"b\"=\"ok\"\n", {"b"}},
        {"unterminated name", "[K]\n\"a=\"x\"\n\"b\"=\"ok\"\n", {"b"}},
        {"missing =", "[K]\n\"a\" \"x\"\n\"b\"=\"ok\"\n", {"b"}},
        {"unknown type", "[K]\n\"a\"=float:1.0\n\"b\"=\"ok\"\n", {"b"}},
        {"str of unknown type", "[K]\n\"a\"=str(4):\"1\"\n\"b\"=\"ok\"\n", {"b"}},
        {"bad dword", "[K]\n\"a\"=dword:12345678z\n\"c\"=dword:123456789\n\"d\"=dword:\n\"b\"=\"ok\"\n", {"b"}},
        {"hex byte too big", "[K]\n\"a\"=hex:100\n\"b\"=\"ok\"\n", {"b"}},
        {"hex trailing garbage", "[K]\n\"a\"=hex:01,zz\n\"b\"=\"ok\"\n", {"b"}},
        {"hex continued into garbage", "[K]\n\"a\"=hex:01,\\\n  zz\n\"b\"=\"ok\"\n", {"b"}},
        {"hex continued past the end", "[K]\n\"b\"=\"ok\"\n\"a\"=hex:01,\\", {"b"}},
        {"bad hex type", "[K]\n\"a\"=hex(zz):01\n\"e\"=hex():01\n\"b\"=\"ok\"\n", {"b"}},
        {"backslash at the end", "[K]\n\"a\"=\"x\\\n\"b\"=\"ok\"\n", {"b"}},
        {"not a value", "[K]\nrandom words\n=\"x\"\n\"b\"=\"ok\"\n", {"b"}},
        {"values before any key", "@=\"lost\"\n[K]\n\"b\"=\"ok\"\n", {"b"}},
        {"values of a damaged key", "[K]\n\"b\"=\"ok\"\n[K\\\\X\n\"lost\"=\"x\"\n", {"b"}},
        {"empty key name part", "[K]\n\"b\"=\"ok\"\n[K\\\\\\\\X]\n\"lost\"=\"x\"\n[]\n\"lost2\"=\"x\"\n", {"b"}},
    };
    for (const Case& c : cases) {
        const auto root = parseRegistry(header + c.body);
        const RegistryKey* key = keyAt(*root, {"K"});
        ASSERT_NE(key, nullptr) << c.what;
        std::vector<std::string> names;
        for (const auto& [name, value] : key->values()) names.push_back(name);
        EXPECT_EQ(names, c.keptValues) << c.what;
        EXPECT_TRUE(key->subkeys().empty()) << c.what;
    }
}

// Only "WINE REGISTRY Version 2" is accepted as the first line; an empty text, a missing header,
// version 1 or REGEDIT4 all give an empty root.
TEST(RegistryParserTest, WithoutTheHeaderTheHiveIsEmpty) {
    for (const std::string& text : {std::string(""), std::string("[K]\n@=\"v\"\n"),
                                   std::string("WINE REGISTRY Version 1\n[K]\n@=\"v\"\n"),
                                   std::string("REGEDIT4\n[K]\n@=\"v\"\n")}) {
        const auto root = parseRegistry(text);
        EXPECT_TRUE(root->subkeys().empty()) << text;
    }
}

// 512 nested levels are kept and the 513th is not, so the walk stops at depth 512 on the key
// holding "deep". A 256-character name is refused while 255 characters fit.
TEST(RegistryParserTest, KeyLimitsOfWindowsHold) {
    std::string deep;
    for (int i = 0; i < 512; ++i) deep += (i ? "\\\\" : "") + std::string("k");
    const std::string longName(256, 'n');
    const auto root = parseRegistry(header + "[" + deep + "]\n@=\"deep\"\n[" + deep + "\\\\k]\n@=\"deeper\"\n[" +
                                    longName + "]\n@=\"long\"\n[" + longName.substr(1) + "]\n@=\"fits\"\n");
    const RegistryKey* key = root.get();
    int depth = 0;
    while (key->findSubkey("k") != nullptr) {
        key = key->findSubkey("k");
        ++depth;
    }
    EXPECT_EQ(depth, 512);
    EXPECT_NE(key->findValue(""), nullptr);
    EXPECT_EQ(root->findSubkey(longName), nullptr);
    EXPECT_NE(root->findSubkey(longName.substr(1)), nullptr);
}

}  // namespace
}  // namespace winereg
