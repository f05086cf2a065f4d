// Writing a World or its record file must never destroy the file it replaces: a write that fails
// part way (a full disk, here a file size limit) or cannot start leaves the previous file as it was,
// leaves no partial file behind, and the command reports the failure.
#include "SceneTestSupport.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using namespace scenetest;

namespace {

// How a call ended, as a child process reports it through its exit status.
enum ChildOutcome { failedAsExpected = 0, succeeded = 1, failedOtherwise = 2, childCrashed = 3 };

// Runs a call in a child process whose files may grow to at most limitBytes, as on a full disk.
ChildOutcome callWithFileSizeLimit(Tarnview& tv, rlim_t limitBytes, const std::function<Args()>& args,
                                   const std::string& message) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // an oversized write then fails with EFBIG instead of killing
        rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        const Raised raised = tv.raisedBy(0, args());
        if (raised.identifier == "<none>") _exit(succeeded);
        _exit(raised.identifier == "VR:errorwritingfile" && raised.message == message ? failedAsExpected : failedOtherwise);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<ChildOutcome>(WEXITSTATUS(status)) : childCrashed;
}

std::size_t entriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

class SaveFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = tv.open(fixture("every_field_type.wrl"));
        target = dir.file("world.wrl");
        writeFile(target, previous);
    }

    Tarnview tv;
    TemporaryDirectory dir;
    double world = 0;
    std::string target;
    const std::string previous = "#VRML V2.0 utf8\n# the previous version, which must survive\n";
};

TEST_F(SaveFailureTest, SaveSceneFailingPartWayKeepsThePreviousFile) {
    const auto save = [&] { return Args{"SaveScene"}.number(world).text(target.c_str()); };
    EXPECT_EQ(callWithFileSizeLimit(tv, 200, save, "Error writing VRML file."), failedAsExpected);
    EXPECT_EQ(readFile(target), previous);
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "no partial file is left beside the target";

    // With room enough the same save replaces the file.
    tv.run(save());
    EXPECT_NE(readFile(target), previous);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST_F(SaveFailureTest, SaveSceneThatCannotStartWritingFails) {
    std::filesystem::create_directory(dir.file("taken"));
    writeFile(dir.file("taken/inside.txt"), "kept");
    for (const std::string& bad : {dir.file("taken"), dir.file("missing/world.wrl"), std::string("")}) {
        SCOPED_TRACE(bad);
        const Raised raised = tv.raisedBy(0, Args{"SaveScene"}.number(world).text(bad.c_str()));
        EXPECT_EQ(raised.identifier, "VR:errorwritingfile");
        EXPECT_EQ(raised.message, "Error writing VRML file.");
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken")));
    EXPECT_EQ(readFile(dir.file("taken/inside.txt")), "kept");
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

TEST_F(SaveFailureTest, RecordFileFailingPartWayKeepsThePreviousFile) {
    tv.setProperty(world, "Record3DFileName", qaCreateString(target.c_str()));
    tv.setProperty(world, "Recording", qaCreateString("on"));
    for (int step = 1; step <= 3; ++step) {
        tv.setProperty(world, "Time", qaCreateDoubleScalar(step));
        tv.set(world, "Mover", "translation", numeric(qaDOUBLE_CLASS, 1, 3, {double(step), 0, 0}));
    }
    tv.setProperty(world, "Recording", qaCreateString("off"));
    writeFile(target, previous);  // stopping may already have written the record; start from the old file

    const auto saveRecord = [&] { return Args{"SaveSceneRecord"}.number(world); };
    EXPECT_EQ(callWithFileSizeLimit(tv, 200, saveRecord, "Can't open file for writing."), failedAsExpected);
    EXPECT_EQ(readFile(target), previous);
    EXPECT_EQ(entriesIn(dir.path()), 1u);

    tv.run(saveRecord());
    EXPECT_NE(readFile(target), previous);
}

TEST_F(SaveFailureTest, RecordFileThatCannotStartWritingFails) {
    std::filesystem::create_directory(dir.file("taken"));
    for (const std::string& bad : {dir.file("taken"), dir.file("missing/record.wrl")}) {
        SCOPED_TRACE(bad);
        tv.setProperty(world, "Record3DFileName", qaCreateString(bad.c_str()));
        const Raised raised = tv.raisedBy(0, Args{"SaveSceneRecord"}.number(world));
        EXPECT_EQ(raised.identifier, "VR:errorwritingfile");
        EXPECT_EQ(raised.message, "Can't open file for writing.");
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken")));
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

}  // namespace
