// Where SaveScene writes: through a symbolic link into the file it points to (the link stays), only
// over a regular file (never a device or a FIFO), keeping the permission bits of the file it replaces.
// File names with a NUL character in them are refused by every command that takes one.
#include "SceneTestSupport.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

using namespace scenetest;
namespace fs = std::filesystem;

namespace {

// A 1 x n char array holding exactly these bytes, NUL characters included.
qaArray* bytesText(std::string_view bytes) {
    // The dimensions are 1 x size, so the array holds every byte, embedded NUL characters
    // included. A text built from a C string would stop at the first NUL.
    const qaSize dims[] = {1, bytes.size()};
    qaArray* text = qlx::createCharArray(dims);
    std::memcpy(qaGetData(text), bytes.data(), bytes.size());
    return text;
}

// Counts the entries directly in dir, without descending into subfolders. The tests use it to show
// that no temporary or stray file was left behind.
std::size_t entriesIn(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// stat follows symbolic links, so on a link this reads the mode of the file the link points to.
// The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits. A failed stat is reported, but the function still returns.
mode_t permissionsOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
}

// Uses rfind at position 0 as a starts-with check for the VRML header. A file that still contains
// "previous", the word the old text carries, counts as not rewritten.
bool isSavedWorld(const std::string& name) {
    const std::string text = readFile(name);
    return text.rfind("#VRML V2.0 utf8", 0) == 0 && text.find("previous") == std::string::npos;
}

class SaveTargetTest : public ::testing::Test {
protected:
    void SetUp() override { world = tv.open(fixture("every_field_type.wrl")); }
    Raised save(const std::string& name) { return tv.raisedBy(0, Args{"SaveScene"}.number(world).text(name.c_str())); }

    Tarnview tv;
    TemporaryDirectory dir;
    double world = 0;
    const std::string previous = "#VRML V2.0 utf8\n# the previous version\n";
};

TEST_F(SaveTargetTest, ThroughSymbolicLinksTheFileTheyPointToIsReplacedInItsOwnFolder) {
    fs::create_directory(dir.file("real"));
    fs::create_directory(dir.file("links"));
    // A relative link target is resolved from the folder that holds the link, so links/world.wrl
    // points to real/world.wrl.
    fs::create_symlink("../real/world.wrl", dir.file("links/world.wrl"));  // relative: from the link's folder
    fs::create_symlink(dir.file("links/world.wrl"), dir.file("chain.wrl"));  // a link to a link
    for (const std::string& name : {dir.file("links/world.wrl"), dir.file("chain.wrl")}) {
        SCOPED_TRACE(name);
        // The old content is written again on each pass, so each name's save is checked against a
        // fresh previous file.
        writeFile(dir.file("real/world.wrl"), previous);
        EXPECT_EQ(save(name).identifier, "<none>");
        EXPECT_TRUE(fs::is_symlink(dir.file("links/world.wrl")));
        EXPECT_TRUE(fs::is_symlink(dir.file("chain.wrl")));
        EXPECT_TRUE(isSavedWorld(dir.file("real/world.wrl")));
        EXPECT_EQ(entriesIn(dir.file("real")), 1u) << "no temporary file is left beside the target";
        EXPECT_EQ(entriesIn(dir.file("links")), 1u) << "nothing is written beside the link";
    }
}

// The link points to a file that does not exist yet. The save creates real/new.wrl and leaves the
// link itself in place.
TEST_F(SaveTargetTest, ThroughALinkToNoFileTheFileIsMadeWhereItPoints) {
    fs::create_directory(dir.file("real"));
    fs::create_symlink("real/new.wrl", dir.file("new.wrl"));
    EXPECT_EQ(save(dir.file("new.wrl")).identifier, "<none>");
    EXPECT_TRUE(fs::is_symlink(dir.file("new.wrl")));
    EXPECT_TRUE(isSavedWorld(dir.file("real/new.wrl")));
}

// a.wrl and b.wrl point to each other, so the name never resolves. The save must fail and create
// nothing, leaving the two links as the only two entries.
TEST_F(SaveTargetTest, ALinkLoopIsAnError) {
    fs::create_symlink("b.wrl", dir.file("a.wrl"));
    fs::create_symlink("a.wrl", dir.file("b.wrl"));
    const Raised raised = save(dir.file("a.wrl"));
    EXPECT_EQ(raised.identifier, "VR:errorwritingfile");
    EXPECT_TRUE(fs::is_symlink(dir.file("a.wrl")));
    EXPECT_EQ(entriesIn(dir.path().string()), 2u);
}

// A special file of the kind named, or false when this process may not make one.
struct SpecialFile {
    const char* kind;
    std::function<bool(const std::string&)> make;
    std::function<bool(const fs::path&)> stillThere;
};

std::ostream& operator<<(std::ostream& os, const SpecialFile& c) { return os << c.kind; }

class SaveOntoSpecialFile : public SaveTargetTest, public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(SaveOntoSpecialFile, IsRefusedAndTheFileStays) {
    const std::string special = dir.file("special");
    if (!GetParam().make(special)) GTEST_SKIP() << "cannot make a " << GetParam().kind << ": " << std::strerror(errno);
    // A link to the special file checks that refusing such targets also holds when the target is
    // reached through a link.
    fs::create_symlink("special", dir.file("link.wrl"));
    for (const std::string& name : {special, dir.file("link.wrl")}) {
        SCOPED_TRACE(name);
        const Raised raised = save(name);
        EXPECT_EQ(raised.identifier, "VR:errorwritingfile");
        EXPECT_EQ(raised.message, "Error writing VRML file.");
        EXPECT_TRUE(GetParam().stillThere(special));
        EXPECT_TRUE(fs::is_symlink(dir.file("link.wrl")));
        // The two entries are the special file and the link.
        EXPECT_EQ(entriesIn(dir.path().string()), 2u) << "no temporary file is left";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveOntoSpecialFile, ::testing::Values(
    SpecialFile{"fifo", [](const std::string& name) { return ::mkfifo(name.c_str(), 0644) == 0; },
                [](const fs::path& p) { return fs::is_fifo(p); }},
    // The same device as /dev/null, made here so that a failing test cannot replace the real one.
    SpecialFile{"chardevice", [](const std::string& name) { return ::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
                [](const fs::path& p) { return fs::is_character_file(p); }},
    SpecialFile{"folder", [](const std::string& name) { return ::mkdir(name.c_str(), 0755) == 0; },
                [](const fs::path& p) { return fs::is_directory(p); }}),
    [](const ::testing::TestParamInfo<SpecialFile>& info) { return std::string(info.param.kind); });

TEST_F(SaveTargetTest, TheReplacedFileKeepsItsPermissionBits) {
    const std::string target = dir.file("world.wrl");
    fs::create_symlink("world.wrl", dir.file("link.wrl"));
    // 0755 also checks that execute bits carry over to the replacing file, not only read and write
    // bits.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        writeFile(target, previous);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        EXPECT_EQ(save(target).identifier, "<none>");
        EXPECT_EQ(permissionsOf(target), mode);
        // The mode is set again before the save through the link, so that save starts from a known
        // mode even if the first save changed it.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        EXPECT_EQ(save(dir.file("link.wrl")).identifier, "<none>");
        EXPECT_EQ(permissionsOf(target), mode);
        EXPECT_TRUE(isSavedWorld(target));
    }
}

TEST_F(SaveTargetTest, ANewFileGetsThePermissionBitsTheUmaskAllows) {
    // umask 027 clears the group write bit and all bits for others. A file created with 0666
    // therefore ends up 0640, which is the value expected below.
    const mode_t before = ::umask(027);
    // The umask is restored right after the save so it cannot affect later steps or tests in the
    // same process.
    const Raised raised = save(dir.file("new.wrl"));
    ::umask(before);
    EXPECT_EQ(raised.identifier, "<none>");
    EXPECT_EQ(permissionsOf(dir.file("new.wrl")), mode_t(0640));
}

// Every command that takes a file name from the host: a char array may hold a NUL character, which
// would end the name early and make the command read or write another file.
struct NulNameCase {
    const char* name;
    // The number of outputs the command is asked for: 1 for the two loading commands, 0 for the
    // others.
    int results;
    std::function<Args(double world, qaArray* fileName)> args;
    const char* identifier;
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const NulNameCase& c) { return os << c.name; }

class FileNameWithNul : public SaveTargetTest, public ::testing::WithParamInterface<NulNameCase> {};

TEST_P(FileNameWithNul, IsRefused) {
    fs::create_directory(dir.file("out"));
    // The NUL is added with std::string(1, '\0'), because a string literal containing "\0" would
    // end at it.
    const std::string name = dir.file("out/abc") + std::string(1, '\0') + "def.wrl";
    // out/abc is the name that remains if the name is cut at the NUL. After the command, its
    // content and the single entry in out show that it was neither read over nor rewritten.
    writeFile(dir.file("out/abc"), previous);  // what the name would denote if cut at the NUL
    const Raised raised = tv.raisedBy(GetParam().results, GetParam().args(world, bytesText(name)));
    EXPECT_EQ(raised.identifier, GetParam().identifier);
    EXPECT_EQ(raised.message, GetParam().message);
    EXPECT_EQ(readFile(dir.file("out/abc")), previous);
    EXPECT_EQ(entriesIn(dir.file("out")), 1u);
}

// Argument numbers count the command name as argument #1. SaveScene gets the command name, the
// world and then the file name, so the name is #3; LoadScene gets only the command name and the
// file name, so the name is #2.
INSTANTIATE_TEST_SUITE_P(Commands, FileNameWithNul, ::testing::Values(
    NulNameCase{"SaveScene", 0, [](double world, qaArray* name) { return Args{"SaveScene"}.number(world).array(name); },
                "VR:invalidinarg", "Argument #3 must be a file name without NUL characters."},
    NulNameCase{"LoadScene", 1, [](double, qaArray* name) { return Args{"LMT3LoadScene"}.array(name); },
                "VR:invalidinarg", "Argument #2 must be a file name without NUL characters."},
    NulNameCase{"SceneByFilename", 1, [](double, qaArray* name) { return Args{"LMT3SceneByFilename"}.array(name); },
                "VR:invalidinarg", "Argument #2 must be a file name without NUL characters."},
    NulNameCase{"RecordFile", 0, [](double world, qaArray* name) {
                    // The file name here arrives as a property value, so the refusal comes with
                    // VR:badpropval and a property message instead of VR:invalidinarg.
                    return Args{"SetSceneProperty"}.number(world).text("Record3DFileName").array(name); },
                "VR:badpropval", "Value for 'RecordFile' must be a file name without NUL characters."}),
    [](const ::testing::TestParamInfo<NulNameCase>& info) { return std::string(info.param.name); });

}  // namespace
