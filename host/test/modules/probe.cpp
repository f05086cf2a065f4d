// A module that exercises the host runtime from the module side; the first argument names what
// it does, the rest are that command's arguments.
#include "qlx.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using Command = void (*)(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

// Shared by keepblock and freeblock across separate calls; null means no block is currently kept.
void* persistentBlock = nullptr;

// Arrays of every kind, a few blocks and a copied string: all of them temporaries of the call.
void makeTemporaries() {
    // None of these arrays or blocks are returned or stored anywhere the caller can reach, so the
    // call frame must release every one of them when the call ends.
    const qaSize dims[] = {2, 3, 4};
    qaCreateNumericArray(3, dims, qaINT16_CLASS, qaREAL);
    qaCreateDoubleMatrix(3, 3, qaCOMPLEX);
    // The string set into the cell belongs to the cell, and the logical set into the struct
    // belongs to the struct.
    qaArray* cell = qaCreateCellMatrix(1, 2);
    qaSetCell(cell, 0, qaCreateString("held by the cell"));
    const char* names[] = {"a", "b"};
    qaArray* s = qaCreateStructMatrix(1, 1, 2, names);
    qaSetField(s, 0, "a", qaCreateLogicalScalar(true));
    qaCalloc(100, 8);
    qaArrayToString(qaCreateString("a copied text"));
}

void scalar(int, qaArray* plhs[], int, const qaArray*[]) {
    plhs[0] = qaCreateDoubleScalar(42);
}

void temporaries(int, qaArray* plhs[], int, const qaArray*[]) {
    makeTemporaries();
    plhs[0] = qaCreateDoubleScalar(1);
}

void raiseError(int, qaArray* plhs[], int, const qaArray*[]) {
    makeTemporaries();
    plhs[0] = qaCreateDoubleScalar(1);  // stored, but the call never returns it
    qlxErrMsgIdAndTxt("Probe:failed", "Failed after %d temporaries in '%s'.", 7, "probe");
}

void raiseErrorText(int, qaArray*[], int, const qaArray*[]) {
    qlxErrMsgTxt("A failure without identifier.");
}

void raiseLongError(int, qaArray*[], int, const qaArray*[]) {
    const std::string text(20000, 'x');
    qlxErrMsgIdAndTxt("Probe:long", "%s|%d", text.c_str(), 5);
}

void throwBadAlloc(int, qaArray*[], int, const qaArray*[]) {
    makeTemporaries();
    throw std::bad_alloc();
}

void throwRuntimeError(int, qaArray*[], int, const qaArray*[]) {
    makeTemporaries();
    throw std::runtime_error("the probe gave up");
}

void throwInteger(int, qaArray*[], int, const qaArray*[]) {
    throw 42;
}

void keepBlock(int, qaArray* plhs[], int, const qaArray*[]) {
    // Sixteen bytes hold "kept" and its terminator. Without qlxMakeMemoryPersistent the block
    // would be released with this call, and freeblock would find nothing kept.
    persistentBlock = qaCalloc(16, 1);
    std::strcpy(static_cast<char*>(persistentBlock), "kept");
    qlxMakeMemoryPersistent(persistentBlock);
    plhs[0] = qaCreateString(static_cast<const char*>(persistentBlock));
}

void freeBlock(int, qaArray* plhs[], int, const qaArray*[]) {
    // A missing block yields an empty string. Freeing the block and resetting the pointer lets the
    // block count return to the baseline.
    plhs[0] = qaCreateString(persistentBlock == nullptr ? "" : static_cast<const char*>(persistentBlock));
    qaFree(persistentBlock);
    persistentBlock = nullptr;
}

// callhost NAME TRAP ARGS...: [status, first result or []] of host function NAME.
void callHost(int, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    char name[64];
    qaGetString(prhs[1], name, sizeof name);
    // The third argument sets the trap flag: 1 makes a failing host call come back as status 1
    // instead of ending this module call.
    qlxSetTrapFlag(static_cast<int>(qaGetScalar(prhs[2])));
    qaArray* in[8] = {};
    // At most 8 arguments are forwarded: for example, nrhs 5 gives nin 2, taken from prhs[3] and
    // prhs[4].
    const int nin = nrhs - 3 < 8 ? nrhs - 3 : 8;
    for (int i = 0; i < nin; ++i) in[i] = const_cast<qaArray*>(prhs[3 + i]);
    qaArray* out[1] = {};
    const int status = qlxCallQuelix(1, out, nin, in, name);
    plhs[0] = qaCreateDoubleScalar(status);
    // An empty matrix stands in when the host function left out[0] null, so the second result
    // always exists.
    plhs[1] = out[0] != nullptr ? out[0] : qaCreateDoubleMatrix(0, 0, qaREAL);
}

// trapnested FIRST SECOND: sets the trap flag, calls FIRST (which may call modules again), then
// SECOND; returns both statuses. SECOND failing while the flag is still set gives status 1.
void trapNested(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    char first[64];
    char second[64];
    qaGetString(prhs[1], first, sizeof first);
    qaGetString(prhs[2], second, sizeof second);
    qlxSetTrapFlag(1);
    qaArray* out[1] = {};
    // The first call may enter modules again. The second status shows whether the trap flag was
    // still set when that call returned.
    const int firstStatus = qlxCallQuelix(1, out, 0, nullptr, first);
    const int secondStatus = qlxCallQuelix(1, out, 0, nullptr, second);
    plhs[0] = qaCreateDoubleScalar(firstStatus);
    plhs[1] = qaCreateDoubleScalar(secondStatus);
}

void hostTemporaries(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    char name[64];
    qaGetString(prhs[1], name, sizeof name);
    qaArray* out[1] = {};
    qlxCallQuelix(1, out, 0, nullptr, name);
    // The result is a temporary of this call unless returned.
    plhs[0] = qaCreateDoubleScalar(out[0] != nullptr ? qaGetScalar(out[0]) : -1);
}

void exitHookOne() {
    qlxPrintf("exit hook %d\n", 1);
}

void exitHookTwo() {
    // This matrix is never stored, so it belongs to the hook's own frame and is released when the
    // hook ends.
    qaCreateDoubleMatrix(4, 4, qaREAL);  // a temporary of the hook itself
    qlxPrintf("exit hook %d\n", 2);
}

void registerExitHooks(int, qaArray* plhs[], int, const qaArray*[]) {
    const int first = qlxAtExit(exitHookOne);
    const int second = qlxAtExit(exitHookTwo);
    // Inside a call each registration returns 0, so the sum is 0 when both succeed.
    plhs[0] = qaCreateDoubleScalar(first + second);
}

void returnInput(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    plhs[0] = const_cast<qaArray*>(prhs[1]);
}

void destroyInput(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    // The caller's argument must survive this; the test reads it afterwards and still finds 6.
    qaDestroyArray(const_cast<qaArray*>(prhs[1]));
    plhs[0] = qaCreateDoubleScalar(qaGetScalar(prhs[1]));
}

void storeInputTwice(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    qaArray* cell = qaCreateCellMatrix(1, 2);
    // Storing the same argument twice: the caller finds two separate copies, both distinct from
    // its own argument.
    qaSetCell(cell, 0, const_cast<qaArray*>(prhs[1]));
    qaSetCell(cell, 1, const_cast<qaArray*>(prhs[1]));
    plhs[0] = cell;
}

void storeIntoItself(int, qaArray* plhs[], int, const qaArray*[]) {
    qaArray* cell = qaCreateCellMatrix(1, 1);
    // The test expects the element to come back as a cell, not as the cell itself.
    qaSetCell(cell, 0, cell);
    plhs[0] = cell;
}

void sameResultTwice(int, qaArray* plhs[], int, const qaArray*[]) {
    qaArray* s = qaCreateDoubleScalar(7);
    plhs[0] = s;
    // One array in two slots; the caller receives two separate arrays.
    plhs[1] = s;
}

void storedElementAsResult(int, qaArray* plhs[], int, const qaArray*[]) {
    qaArray* cell = qaCreateCellMatrix(1, 1);
    qaSetCell(cell, 0, qaCreateDoubleScalar(3));
    // The element is owned by a temporary cell that the frame releases, yet the caller still
    // receives 3.
    plhs[0] = qaGetCell(cell, 0);
}

void warnAndPrint(int, qaArray*[], int, const qaArray*[]) {
    qlxWarnMsgIdAndTxt("Probe:warning", "Careful with %s.", "the probe");
    qlxPrintf("%s=%d\n", "value", 3);
}

void interruptPending(int, qaArray* plhs[], int, const qaArray*[]) {
    plhs[0] = qaCreateLogicalScalar(qlxIsInterruptPending());
}

void answerCount(int nlhs, qaArray* plhs[], int, const qaArray*[]) {
    // The host hands at least one slot even for nlhs 0 or -1, so plhs[0] can always be written
    // here.
    plhs[0] = qaCreateDoubleScalar(nlhs);
}

struct Entry {
    const char* name;
    Command command;
};

// A linear search in qlxFunction takes the first entry whose name matches exactly.
constexpr Entry kCommands[] = {
    {"scalar", scalar},
    {"temporaries", temporaries},
    {"error", raiseError},
    {"errortext", raiseErrorText},
    {"longerror", raiseLongError},
    {"badalloc", throwBadAlloc},
    {"runtimeerror", throwRuntimeError},
    {"throwint", throwInteger},
    {"keepblock", keepBlock},
    {"freeblock", freeBlock},
    {"callhost", callHost},
    {"trapnested", trapNested},
    {"hosttemporaries", hostTemporaries},
    {"atexit", registerExitHooks},
    {"returninput", returnInput},
    {"destroyinput", destroyInput},
    {"storeinputtwice", storeInputTwice},
    {"storeintoitself", storeIntoItself},
    {"sameresulttwice", sameResultTwice},
    {"storedelement", storedElementAsResult},
    {"warnandprint", warnAndPrint},
    {"nlhs", answerCount},
    {"interruptpending", interruptPending},
};

}  // namespace

extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    char name[32];
    // The usage error fires when there is no argument or qaGetString returns nonzero for the first
    // one.
    if (nrhs < 1 || qaGetString(prhs[0], name, sizeof name) != 0)
        qlxErrMsgIdAndTxt("Probe:usage", "The first argument must name a probe command.");
    for (const Entry& entry : kCommands) {
        if (std::strcmp(entry.name, name) == 0) {
            entry.command(nlhs, plhs, nrhs, prhs);
            return;
        }
    }
    // Reached only when no entry matches, such as 'nosuchcommand'.
    qlxErrMsgIdAndTxt("Probe:unknowncommand", "Unknown probe command '%s'.", name);
}
