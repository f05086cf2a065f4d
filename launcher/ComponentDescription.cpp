#include "ComponentDescription.hpp"

#include "ComponentKeys.hpp"  // made by the build: its public key, session key and identifier digits

namespace talmen {
namespace {

// Where the component's Python modules are found, relative to the launcher's folder: the
// application's own files, then the Lumora package the packer put beside them.
const char* const searchPaths[] = {"component/", "toolbox/lumora/"};
const char* const libraryPaths[] = {"toolbox/lumora/modules/"};
const char* const warningStates[] = {"off:Lumora:dispatcher:nameConflict"};

char componentDirectory[QCL_PATH_BUFFER] = "";

qclComponentDescription description = {
    QCL_BUILD_PUBLIC_KEY,
    "TALMENv1",
    "",
    QCL_BUILD_SESSION_KEY,
    searchPaths, sizeof searchPaths / sizeof *searchPaths,
    nullptr, 0,
    libraryPaths, sizeof libraryPaths / sizeof *libraryPaths,
    nullptr, 0,
    nullptr, 0,
    "TALMENv1_" QCL_BUILD_IDENTIFIER_DIGITS,
    warningStates, sizeof warningStates / sizeof *warningStates,
    componentDirectory,
};

}  // namespace

qclComponentDescription& componentDescription() { return description; }

}  // namespace talmen
