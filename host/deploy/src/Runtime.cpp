// The qcl operations: the launcher's view of the deployment runtime.
#include "qcl.h"

#include "ComponentVerifier.hpp"
#include "PythonSession.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Created only after the component folder has been verified. entry is the module named by the
// signed manifest, and handlers are passed on to PythonSession::activate.
struct qclInstance {
    std::string componentDirectory;
    std::string entry;
    qcl::OutputHandlers handlers;
};

namespace {

namespace fs = std::filesystem;

// A null array gives an empty list, and null entries are skipped, so the result can be shorter
// than count.
std::vector<std::string> listOf(const char* const* items, std::size_t count) {
    std::vector<std::string> out;
    if (!items) return out;
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i]) out.emplace_back(items[i]);
    }
    return out;
}

std::string textOf(const char* text) { return text ? text : ""; }

// Every message gets the prefix. A handler receives it without a line feed, while the stderr
// fallback adds one.
void report(qclOutputHandler handler, const std::string& text) {
    std::string line = "TALMENv1: " + text;
    if (handler) {
        handler(line.c_str());
    } else {
        line += "\n";
        qclWrite(2, line.data(), line.size());
    }
}

// The search folders that exist, as absolute paths, in the record's order.
std::vector<std::string> modulePaths(const fs::path& directory, const std::vector<std::string>& searchPaths) {
    std::vector<std::string> out;
    for (const std::string& entry : searchPaths) {
        std::error_code error;
        fs::path path = directory / entry;
        if (fs::is_directory(path, error)) out.push_back(fs::absolute(path, error).lexically_normal().string());
    }
    return out;
}

// Host modules shipped with the component come before the installed ones.
void addModuleFolders(const fs::path& directory, const std::vector<std::string>& libraryPaths) {
    std::string folders;
    for (const std::string& entry : libraryPaths) {
        std::error_code error;
        fs::path path = directory / entry;
        if (!fs::is_directory(path, error)) continue;
        if (!folders.empty()) folders += ':';
        folders += fs::absolute(path, error).lexically_normal().string();
    }
    if (folders.empty()) return;
    if (const char* existing = std::getenv("LUMORA_MODULE_DIR"); existing && *existing) folders += std::string(":") + existing;
    setenv("LUMORA_MODULE_DIR", folders.c_str(), 1);
}

}  // namespace

extern "C" {

// No option is supported: the first one given is reported and initialization fails.
bool qclInitializeApplication(const char** options, size_t count) {
    for (std::size_t i = 0; options && i < count; ++i) {
        report(nullptr, std::string("unknown runtime option '") + textOf(options[i]) + "'");
        return false;
    }
    // Applications run on the interpreter the runtime was built for (or the one the environment
    // names); without it nothing can run.
    std::string interpreter = qcl::PythonSession::interpreter();
    // Checks only that the interpreter file is executable by this process, which allows a clear
    // message before the interpreter is started.
    if (::access(interpreter.c_str(), X_OK) != 0) {
        report(nullptr, "the Python interpreter " + interpreter + " cannot be run: " + std::strerror(errno));
        return false;
    }
    return true;
}

int qclRunMain(qclRunFunction run, int argc, const char** argv) {
    if (!run) return -1;
    return run(argc, argv);
}

// Writes the directory part of path, truncated to size-1 characters and terminated. For example,
// "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
void separatePathName(const char* path, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    std::string text = textOf(path);
    std::size_t slash = text.rfind('/');
    std::string directory = slash == std::string::npos ? std::string(".") : text.substr(0, slash == 0 ? 1 : slash);
    std::size_t length = std::min(directory.size(), size - 1);
    std::memcpy(buffer, directory.data(), length);
    buffer[length] = '\0';
}

bool qclqcrInitialize(void) {
    std::string error;
    if (qcl::PythonSession::start(error)) return true;
    report(nullptr, error);
    return false;
}

bool qclInitializeComponentInstance(qclInstance** instance, const qclComponentDescription* description, int standalone,
                                    int flags, int reserved, qclOutputHandler errorOutput, qclOutputHandler printOutput) {
    (void)standalone;
    (void)flags;
    (void)reserved;
    if (!instance || !description) {
        report(errorOutput, "no component was described");
        return false;
    }
    if (!qcl::PythonSession::running()) {
        report(errorOutput, "the runtime is not started");
        return false;
    }
    // A null or empty directory means the current folder.
    fs::path directory = description->componentDirectory && *description->componentDirectory
                             ? fs::path(description->componentDirectory)
                             : fs::path(".");
    std::vector<std::string> searchPaths = listOf(description->searchPaths, description->searchPathCount);
    qcl::ComponentKeys keys{textOf(description->componentName), textOf(description->publicKey),
                            textOf(description->sessionKey), textOf(description->componentIdentifier)};
    // Verification comes before anything is activated; a component that fails it never reaches the
    // interpreter.
    qcl::ManifestResult verified = qcl::verifyComponent(directory, keys, searchPaths);
    if (!verified.manifest) {
        report(errorOutput, "refusing to start: " + verified.error);
        return false;
    }
    auto created = std::make_unique<qclInstance>();
    created->componentDirectory = directory.string();
    created->entry = verified.manifest->entry;
    created->handlers = {errorOutput, printOutput};
    addModuleFolders(directory, listOf(description->libraryPaths, description->libraryPathCount));
    // If activation fails, the error has already been reported through the handlers, *instance is
    // left untouched, and the unique_ptr frees the new instance.
    if (!qcl::PythonSession::activate(modulePaths(directory, searchPaths),
                                      listOf(description->warningStates, description->warningStateCount),
                                      created->handlers)) {
        return false;
    }
    *instance = created.release();
    return true;
}

int qclMain(qclInstance* instance, int argc, const char** argv, const char* function, int resultCount) {
    (void)resultCount;
    if (!instance || !function) return 1;
    std::vector<std::string> args;
    // Null argv or null entries become empty strings, so argc positions are preserved.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv && argv[i] ? argv[i] : "");
    return qcl::PythonSession::runMain(instance->entry, function, args);
}

bool qclWaitForFiguresToDie(qclInstance* instance) {
    (void)instance;
    // Without a running interpreter, no figure can be open, so there is nothing to wait for.
    if (!qcl::PythonSession::running()) return true;
    return qcl::PythonSession::waitForFigures();
}

void qclTerminateInstance(qclInstance** instance) {
    if (!instance || !*instance) return;
    // The caller's pointer is cleared first; the instance is freed when owned goes out of scope
    // after deactivate.
    std::unique_ptr<qclInstance> owned(*instance);
    *instance = nullptr;
    if (qcl::PythonSession::running()) qcl::PythonSession::deactivate();
}

void qclTerminateApplication(void) { qcl::PythonSession::stop(); }

// Only fds 1 and 2 are accepted. Writes retry on EINTR and stop at any other error or a zero-byte
// write. The result is the byte count written so far, which can be short.
int qclWrite(int stream, const char* text, size_t length) {
    if ((stream != 1 && stream != 2) || (!text && length > 0)) return -1;
    std::size_t written = 0;
    while (written < length) {
        ssize_t n = ::write(stream, text + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    return static_cast<int>(written);
}

}  // extern "C"
