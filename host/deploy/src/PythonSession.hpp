// PythonSession: the embedded interpreter components run in, and the calls into lumora.deployment.
#pragma once

#include "qcl.h"

#include <string>
#include <vector>

namespace qcl {

// The handlers the component's output goes through, as the interpreter reaches them.
struct OutputHandlers {
    qclOutputHandler error = nullptr;
    qclOutputHandler print = nullptr;
};

class PythonSession {
public:
    // Starts the interpreter; false (with the reason in error) when it cannot start.
    static bool start(std::string& error);
    // The interpreter applications run on: $LUMORA_DEPLOY_PYTHON, else the one of the build.
    static std::string interpreter();
    static void stop();
    static bool running();

    // Puts the component's folders first on the module path and switches lumora into deployed mode.
    static bool activate(const std::vector<std::string>& modulePaths, const std::vector<std::string>& warningStates,
                         const OutputHandlers& handlers);
    // Runs entry.function(*argv[1:]); the status of the Python side (errors already reported).
    static int runMain(const std::string& entry, const std::string& function, const std::vector<std::string>& argv);
    static bool waitForFigures();
    static void deactivate();
};

}  // namespace qcl
