// qlxhost.hpp - the host side of libqlxhost: loading modules, calling them, host functions, handlers.
//
// The front end (Python) and the C++ tests use this header; modules use only qlx.h. Arrays made by
// the host outside any module call belong to whoever made them (ArrayPtr); arrays a module returns
// in plhs belong to the caller of Module::call.
#pragma once

#include "qlx.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qlx {

struct ArrayDeleter {
    void operator()(qaArray* a) const noexcept { qaDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<qaArray, ArrayDeleter>;

// A host error: what qlxErrMsgIdAndTxt raises and what reaches the caller of a module.
class QLX_API HostError : public std::runtime_error {
public:
    HostError(std::string identifier, std::string message);
    const std::string& identifier() const noexcept { return identifier_; }
    const std::string& message() const noexcept { return message_; }

private:
    std::string identifier_;
    std::string message_;
};

// ---- array operations beyond the plug-in API (the front end builds every class with them) ----
QLX_API qaArray* createSparse(qaSize m, qaSize n, qaSize nzmax);                   // real sparse double
QLX_API qaArray* createCharArray(std::span<const qaSize> dims);                     // zero-filled chars
QLX_API qaArray* createCellArray(std::span<const qaSize> dims);
QLX_API qaArray* createStructArray(std::span<const qaSize> dims, const std::vector<std::string>& fieldNames);
QLX_API int numberOfFields(const qaArray* s);                                      // 0 when not a struct
QLX_API const char* fieldName(const qaArray* s, int fieldNumber);                  // nullptr when out of range
QLX_API qaArray* getFieldByNumber(const qaArray* s, qaIndex index, int fieldNumber);
QLX_API qaArray* duplicateArray(const qaArray* a);                                 // deep copy
QLX_API std::size_t elementSize(qaClassID classid);                                // bytes; 0 for cell/struct
QLX_API const char* className(qaClassID classid);                                  // "double", "cell", ...

// ---- host functions: called by modules through qlxCallQuelix ----
// A host function fills out[0..nout) with new arrays (owned by the caller) and reports failure by
// throwing HostError.
using HostFunction = std::function<void(int nout, qaArray* out[], int nin, const qaArray* in[])>;
QLX_API void registerHostFunction(const std::string& name, HostFunction fn);
QLX_API void unregisterHostFunction(const std::string& name);

// ---- handlers the front end installs (defaults: warnings and prints to stderr/stdout) ----
using WarningHandler = std::function<void(const std::string& identifier, const std::string& message)>;
using PrintHandler = std::function<void(const std::string& text)>;
QLX_API void setWarningHandler(WarningHandler handler);
QLX_API void setPrintHandler(PrintHandler handler);

// ---- interrupts ----
// What qlxIsInterruptPending answers. The front end sets it from its SIGINT handler while a module
// call runs (it is async-signal-safe) and clears it when a call begins and ends.
QLX_API void setInterruptPending(bool pending) noexcept;

// ---- modules ----
class QLX_API Module {
public:
    // Loads a module by path (dlopen). Throws HostError "QLX:loadfailed" with dlerror's text.
    static std::shared_ptr<Module> load(const std::string& path);
    ~Module();  // runs the module's qlxAtExit handlers, then dlclose
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Calls qlxFunction in a fresh call frame. Returns max(nlhs, 1) results (a result slot the
    // module left empty is nullptr; with nlhs <= 0 the one slot is plhs[0], the module's "ans"). A host error, or any other exception thrown by the module, is thrown
    // as HostError after the frame released every temporary.
    std::vector<ArrayPtr> call(int nlhs, std::span<const qaArray* const> args);
    // The raw form: plhs must have room for max(nlhs, 1) results; the caller owns what is stored.
    // A block method call (nlhs < 0) passes the block's record in plhs[1], which is left alone.
    void callRaw(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

    const std::string& path() const noexcept { return path_; }

private:
    Module(std::string path, void* handle, qlxFunctionPtr entry);
    std::string path_;
    void* handle_;
    qlxFunctionPtr entry_;
    friend struct ModuleAccess;
};

// Number of live arrays and qaCalloc blocks the runtime tracks (for leak tests).
QLX_API std::size_t liveArrayCount();
QLX_API std::size_t liveBlockCount();

}  // namespace qlx
