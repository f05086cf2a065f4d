// blockshim.qlx: loads tarnview on the first call and hands it every call unchanged.
#include "block/blockshim/SearchPath.h"
#include "qlx.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>

namespace {

// The loader's module-wide state.
struct Loader {
    // Becomes true only after Initialize has been sent to the module; qlxFunction checks it on
    // every call to decide whether to load.
    bool loaded = false;
    void* handle = nullptr;
    qlxFunctionPtr entry = nullptr;
    // Holds the text of the last open failure, which the error message formats.
    char systemText[1024] = {};
};

// A function-local static gives one Loader per loaded module, created on first use.
Loader& loader() {
    static Loader state;
    return state;
}

// The two deleters release host arrays and host-allocated strings when their owning pointer leaves
// scope.
struct ArrayDeleter {
    void operator()(qaArray* a) const noexcept { qaDestroyArray(a); }
};
using Owned = std::unique_ptr<qaArray, ArrayDeleter>;
struct TextDeleter {
    void operator()(char* text) const noexcept { qaFree(text); }
};
using Text = std::unique_ptr<char, TextDeleter>;

// Sends Cleanup to the entry, closes the library and resets every field, so a later call would
// load again. loadTarnview registers it with qlxAtExit.
void unloadTarnview() {
    Loader& l = loader();
    if (l.entry != nullptr) {
        Owned command(qaCreateString("Cleanup"));
        const qaArray* prhs[1] = {command.get()};
        qaArray* plhs[1] = {nullptr};
        l.entry(0, plhs, 1, prhs);
    }
    if (l.handle != nullptr) dlclose(l.handle);
    l.handle = nullptr;
    l.entry = nullptr;
    l.loaded = false;
}

void loadTarnview() {
    Loader& l = loader();
    qaArray* out[1] = {nullptr};
    // Asks tarnview_init for a description struct; its vistane_dir and tarnview_path fields steer
    // the load.
    qlxCallQuelix(1, out, 0, nullptr, "tarnview_init");
    const Owned description(out[0]);

    if (Text directory{qaArrayToString(qaGetField(description.get(), 0, "vistane_dir"))})
        blockshim::putDirectoryOnPath(directory.get());

    // A handle kept from an earlier attempt is reused rather than opened again.
    if (l.handle == nullptr) {
        Text path{qaArrayToString(qaGetField(description.get(), 0, "tarnview_path"))};
        // Calling dlerror first clears any earlier error, so the text read after dlopen belongs to
        // this open.
        dlerror();
        // RTLD_NOW resolves all symbols when the library opens; RTLD_LOCAL keeps its symbols out
        // of the global namespace. A missing path skips dlopen and leaves the handle null.
        l.handle = path ? dlopen(path.get(), RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (l.handle == nullptr) {
            const char* error = dlerror();
            // strncpy writes no terminator when the source fills the limit, so the last byte is
            // set explicitly.
            std::strncpy(l.systemText, error != nullptr ? error : "No module file was named.", sizeof l.systemText - 1);
            l.systemText[sizeof l.systemText - 1] = '\0';
        }
    }
    if (l.handle == nullptr) qlxErrMsgIdAndTxt("VR:cantinitialize", "Cannot load the VR client module.\n%s", l.systemText);
    l.entry = reinterpret_cast<qlxFunctionPtr>(dlsym(l.handle, "qlxFunction"));
    if (l.entry == nullptr) qlxErrMsgIdAndTxt("VR:cantinitialize", "The VR client module is invalid.");
    qlxAtExit(&unloadTarnview);

    Owned command(qaCreateString("Initialize"));
    const qaArray* prhs[2] = {command.get(), description.get()};
    qaArray* plhs[1] = {nullptr};
    // Initialize receives the same description struct as its second argument.
    l.entry(0, plhs, 2, prhs);
    l.loaded = true;
}

}  // namespace

extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    // Only the first call loads; that call and every later one go to the module's entry with their
    // arguments unchanged.
    if (!loader().loaded) loadTarnview();
    loader().entry(nlhs, plhs, nrhs, prhs);
}
