// The component description reader: what a packer writes reads back, and every malformed
// description is refused with a message instead of being half-read.
#include "ComponentManifest.hpp"
#include "Crypto.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// 64 lowercase hex digits, the form the parser accepts as a SHA-256.
const std::string kDigest(64, 'a');

// The second path contains a space, which checks that a file's path is the rest of its line.
std::string good() {
    return "lumora-component 1\nidentifier TALMENv1_00\nsession 11\nname App\nentry app\nfile " + kDigest +
           " component/app.py\nfile " + kDigest + " component/data dir/w.wrl\n";
}

TEST(ComponentManifest, ReadsWhatThePackerWrites) {
    qcl::ManifestResult result = qcl::parseManifest(good());
    ASSERT_TRUE(result.manifest) << result.error;
    EXPECT_EQ(result.manifest->identifier, "TALMENv1_00");
    EXPECT_EQ(result.manifest->session, "11");
    EXPECT_EQ(result.manifest->name, "App");
    EXPECT_EQ(result.manifest->entry, "app");
    ASSERT_EQ(result.manifest->files.size(), 2u);
    EXPECT_EQ(result.manifest->files[1].path, "component/data dir/w.wrl");
}

// what becomes the test name, and messagePart must appear somewhere in the parser's error text.
struct BadCase {
    const char* what;
    std::string text;
    const char* messagePart;
};

class BadManifest : public testing::TestWithParam<BadCase> {};

TEST_P(BadManifest, IsRefusedWithAMessage) {
    qcl::ManifestResult result = qcl::parseManifest(GetParam().text);
    EXPECT_FALSE(result.manifest);
    EXPECT_NE(result.error.find(GetParam().messagePart), std::string::npos) << result.error;
}

// Replaces the first match only. from must be present, or std::string::replace throws
// std::out_of_range on the npos position.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Each case changes exactly one thing in good(), so a refusal points to that change alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadManifest,
    testing::Values(BadCase{"empty", "", "empty"}, BadCase{"other header", "component 1\n", "not a Lumora"},
                    BadCase{"no final line feed", good().substr(0, good().size() - 1), "no line feed"},
                    BadCase{"no entry", replaced(good(), "entry app\n", ""), "lacks"},
                    BadCase{"entry twice", replaced(good(), "entry app\n", "entry app\nentry b\n"), "twice"},
                    BadCase{"entry not a module", replaced(good(), "entry app", "entry ../x"), "module name"},
                    BadCase{"short digest", replaced(good(), kDigest, "abc"), "SHA-256"},
                    BadCase{"upper-case digest", replaced(good(), kDigest, std::string(64, 'A')), "SHA-256"},
                    BadCase{"absolute path", replaced(good(), "component/app.py", "/etc/passwd"), "unsafe"},
                    BadCase{"parent path", replaced(good(), "component/app.py", "component/../../x"), "unsafe"},
                    BadCase{"empty part", replaced(good(), "component/app.py", "component//app.py"), "unsafe"},
                    BadCase{"file twice", good() + "file " + kDigest + " component/app.py\n", "twice"},
                    BadCase{"unknown key", good() + "exec rm\n", "unknown key"},
                    BadCase{"key without value", good() + "identifier\n", "without a value"},
                    BadCase{"oversized", std::string(qcl::kMaxManifestBytes + 1, 'x'), "larger"}),
    [](const testing::TestParamInfo<BadCase>& info) {
        // Test names may hold only letters, digits and underscores, so "no final line feed"
        // becomes "no_final_line_feed".
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(Hex, DecodesBothCasesAndRefusesOddOrForeignDigits) {
    // Mixed case decodes; "abc" fails on odd length and "zz" on non-hex digits.
    ASSERT_TRUE(qcl::decodeHex("00fFa1"));
    EXPECT_EQ(*qcl::decodeHex("00fFa1"), (qcl::Bytes{0x00, 0xff, 0xa1}));
    EXPECT_FALSE(qcl::decodeHex("abc"));
    EXPECT_FALSE(qcl::decodeHex("zz"));
    const unsigned char bytes[] = {0x0f, 0xa0};
    EXPECT_EQ(qcl::encodeHex(bytes, 2), "0fa0");
}

// Neither buffer parses as an Ed25519 key, so false comes from the key check before the signature
// is looked at.
TEST(Signature, ABadKeyOrSignatureNeverVerifies) {
    EXPECT_FALSE(qcl::verifySignature(qcl::Bytes{}, "text", qcl::Bytes(64, 0)));
    EXPECT_FALSE(qcl::verifySignature(qcl::Bytes(44, 0x30), "text", qcl::Bytes(64, 0)));
}

}  // namespace
