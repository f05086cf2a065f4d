// The plug-in detector over fixture prefixes: each row of the browser table and each version reader.
#include "PluginDetector.hpp"

#include <gtest/gtest.h>

#include <string>

namespace plugprobe {
namespace {

// One fixture prefix and the report detectPlugin must give for it. In the rows below, an
// unregistered prefix always expects an empty name and an empty version.
struct Case {
    const char* prefix;  // folder under fixtures/
    bool registered;
    const char* name;
    const char* version;
};

// gtest prints a parameter with this when an assertion fails, so a failing row is named by its
// fixture folder alone.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.prefix;
}

class PluginDetectorTest : public ::testing::TestWithParam<Case> {};

// The prefix path is built under PLUGPROBE_FIXTURE_DIR and need not exist, as the no_prefix_here
// row shows. The three fields are checked separately, so a wrong version is still reported when
// the name matches.
TEST_P(PluginDetectorTest, ReportsThePlugInAndItsVersion) {
    const Case& c = GetParam();
    const auto registry = winereg::WineRegistry::fromPrefix(std::string(PLUGPROBE_FIXTURE_DIR) + "/" + c.prefix);
    const PluginReport report = detectPlugin(registry);
    EXPECT_EQ(report.registered, c.registered);
    EXPECT_EQ(report.name, c.name);
    EXPECT_EQ(report.version, c.version);
}

// The name generator turns each prefix into the test's name, so every prefix must be unique and
// use only characters gtest accepts. user_overlay expects user.reg's .wrl to win over
// system.reg's. wow64_cosmoplayer expects the same answer as cosmoplayer, with its keys in the
// 32-bit view.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PluginDetectorTest,
    ::testing::Values(Case{"no_prefix_here", false, "", ""},           // no such folder
                      Case{"no_wrl", false, "", ""},                   // only .html and .wrlx
                      Case{"wrl_empty", false, "", ""},                // .wrl with an empty default value
                      Case{"vrml_world_other_clsid", true, "Unknown", ""},
                      Case{"vrml_world_blaxxun", true, "blaxxun Contact", "4.4"},  // identifier in lower case
                      Case{"cortona", true, "Cortona", ""},
                      Case{"blaxxun_subkeys", true, "blaxxun Contact", "5.104"},  // 4.1, 5.104, Settings
                      Case{"cosmoplayer", true, "CosmoPlayer", "2.1.5"},
                      Case{"microsoft", true, "Microsoft VRML Viewer", ""},
                      Case{"user_overlay", true, "Cortona", ""},        // user.reg's .wrl over system.reg's
                      Case{"damaged_lines", true, "CosmoPlayer", "2.2"},
                      Case{"wow64_cosmoplayer", true, "CosmoPlayer", "2.1.5"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.prefix); });

// Registry texts for the version readers' limits.
struct TextCase {
    // what is streamed with every failed expectation; system becomes the text of system.reg, and
    // user.reg is given as empty at the call below.
    const char* what;
    std::string system;
    bool registered;
    std::string name;
    std::string version;
};

// Prepends the header the parser requires; without its first line the hive comes out empty. The
// doubled backslashes are the separators .reg files use inside key paths.
std::string reg(const std::string& body) {
    return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n" + body;
}

// .wrl registrations that the cases extend with further keys, spelt with the trailing number Wine
// writes after a key.
const std::string blaxxun = "[Software\\\\Classes\\\\.wrl] 1\n@=\"blaxxunCC3D.blaxxunCC3D\"\n";
const std::string cosmo = "[Software\\\\Classes\\\\.wrl] 1\n@=\"SGI.CosmoPlayer.1\"\n";

// The lengths trace the limits. A FileVersion of 63 characters is kept, but one of 64 is dropped
// in favour of the subkeys. Among "10.0", "9.1", the 64-nines name and "Z", "Z" is skipped as not
// digit-led. The greatest bytewise is the nines name, because '9' after '9' beats '.' after '9';
// it comes back cut to 63. "2.1." plus 59 digits makes 63 characters; at 60 digits the change
// number is left off. "Cortona.Client" is 14 characters, so adding 241 gives 255, which still
// matches, and adding 242 gives 256, which leaves nothing registered.
TEST(PluginDetectorLimitsTest, BuffersAndOrderHoldAtTheirEdges) {
    const std::string long63(63, '9');
    const std::string long64(64, '9');
    const std::string long300(300, 'x');
    const TextCase cases[] = {
        {"blaxxun key missing", reg(blaxxun), true, "blaxxun Contact", ""},
        {"FileVersion of 63 characters", reg(blaxxun + "[Software\\\\blaxxun interactive\\\\blaxxun Contact]\n\"FileVersion\"=\"" + long63 + "\"\n"),
         true, "blaxxun Contact", long63},
        {"FileVersion of 64 characters falls back to the subkeys",
         reg(blaxxun + "[Software\\\\blaxxun interactive\\\\blaxxun Contact]\n\"FileVersion\"=\"" + long64 +
             "\"\n[Software\\\\blaxxun interactive\\\\blaxxun Contact\\\\4.0]\n"),
         true, "blaxxun Contact", "4.0"},
        {"subkey names compared bytewise, cut to 63",
         reg(blaxxun + "[Software\\\\blaxxun interactive\\\\blaxxun Contact\\\\10.0]\n"
                       "[Software\\\\blaxxun interactive\\\\blaxxun Contact\\\\9.1]\n"
                       "[Software\\\\blaxxun interactive\\\\blaxxun Contact\\\\" + long64 + "]\n"
                       "[Software\\\\blaxxun interactive\\\\blaxxun Contact\\\\Z]\n"),
         true, "blaxxun Contact", long63},
        {"no digit-led subkey", reg(blaxxun + "[Software\\\\blaxxun interactive\\\\blaxxun Contact\\\\Settings]\n"), true,
         "blaxxun Contact", ""},
        {"CosmoPlayer without its change number",
         reg(cosmo + "[Software\\\\CosmoSoftware\\\\CosmoPlayer]\n\"CurrentVersion\"=\"2.1\"\n"
                     "[Software\\\\CosmoSoftware\\\\CosmoPlayer\\\\2.1]\n"),
         true, "CosmoPlayer", "2.1"},
        {"CosmoPlayer without a current version",
         reg(cosmo + "[Software\\\\CosmoSoftware\\\\CosmoPlayer]\n\"ChangeNumber\"=\"5\"\n"), true, "CosmoPlayer", ""},
        {"change number that does not fit the buffer",
         reg(cosmo + "[Software\\\\CosmoSoftware\\\\CosmoPlayer]\n\"CurrentVersion\"=\"2.1\"\n"
                     "[Software\\\\CosmoSoftware\\\\CosmoPlayer\\\\2.1]\n\"ChangeNumber\"=\"" + std::string(60, '7') + "\"\n"),
         true, "CosmoPlayer", "2.1"},
        {"change number that just fits",
         reg(cosmo + "[Software\\\\CosmoSoftware\\\\CosmoPlayer]\n\"CurrentVersion\"=\"2.1\"\n"
                     "[Software\\\\CosmoSoftware\\\\CosmoPlayer\\\\2.1]\n\"ChangeNumber\"=\"" + std::string(59, '7') + "\"\n"),
         true, "CosmoPlayer", "2.1." + std::string(59, '7')},
        {"registration name of 255 characters", reg("[Software\\\\Classes\\\\.wrl]\n@=\"Cortona.Client" + std::string(241, 'x') + "\"\n"),
         true, "Cortona", ""},
        {"registration name of 256 characters does not fit",
         reg("[Software\\\\Classes\\\\.wrl]\n@=\"Cortona.Client" + std::string(242, 'x') + "\"\n"), false, "", ""},
        {"substring match is case-sensitive", reg("[Software\\\\Classes\\\\.wrl]\n@=\"cortona.client.1\"\n"), true,
         "Unknown", ""},
        {"first matching row wins", reg("[Software\\\\Classes\\\\.wrl]\n@=\"SGI.CosmoPlayer+Cortona.Client\"\n"), true,
         "CosmoPlayer", ""},
        {"VRML.World without a CLSID key", reg("[Software\\\\Classes\\\\.wrl]\n@=\"VRML.World\"\n"), true, "Unknown", ""},
        {"default value of another type", reg("[Software\\\\Classes\\\\.wrl]\n@=hex:43,6f,72,74,6f,6e,61,2e,43,6c,69,65,6e,74\n"),
         true, "Cortona", ""},
        {"long names elsewhere", reg("[Software\\\\Classes\\\\.wrl\\\\" + long300 + "]\n"), false, "", ""},
    };
    // Each case reads only system text, and failures carry c.what so the loop goes on and names
    // every failing case.
    for (const TextCase& c : cases) {
        const PluginReport report = detectPlugin(winereg::WineRegistry::fromText(c.system, ""));
        EXPECT_EQ(report.registered, c.registered) << c.what;
        EXPECT_EQ(report.name, c.name) << c.what;
        EXPECT_EQ(report.version, c.version) << c.what;
    }
}

}  // namespace
}  // namespace plugprobe
