// TALMENv1: runs the deployed application's main with the command-line arguments, waits until its
// figure windows are closed, and exits with its status. Errors are the runtime's to report.
#include "ComponentDescription.hpp"
#include "OutputHandlers.hpp"
#include "qcl.h"

namespace {

qclInstance* instance = nullptr;

int run(int argc, const char** argv) {
    qclComponentDescription& description = talmen::componentDescription();
    separatePathName(argc > 0 ? argv[0] : "", description.componentDirectory, QCL_PATH_BUFFER);
    if (!instance) {
        if (!qclqcrInitialize()) return -1;
        if (!qclInitializeComponentInstance(&instance, &description, 1, 0, 0, talmen::errorOutput,
                                            talmen::printOutput)) {
            return -1;
        }
    }
    int status = qclMain(instance, argc, argv, "main", 0);
    if (status == 0) qclWaitForFiguresToDie(nullptr);
    if (instance) qclTerminateInstance(&instance);
    qclTerminateApplication();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const char** args = const_cast<const char**>(argv);
    if (!qclInitializeApplication(nullptr, 0)) return 0;
    return qclRunMain(run, argc, args);
}
