// The guards report a bad access in a modal dialog and let the call go on.
#include "block/protocol/PortGuards.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace blockgate {

namespace {

// The first vsnprintf, with no buffer, returns the length the text needs. It uses a copy of the
// va_list because that pass consumes the list. The second pass writes size + 1 bytes so the
// terminator fits. A negative length from an encoding error gives an empty string.
std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    va_end(args);
    return text;
}

// Null names print as empty strings in the messages.
const char* nameOf(const char* text) { return text != nullptr ? text : ""; }

void showFatal(qlxBlockRecord* record, const std::string& message) {
    // guardTripped is set before the dialog, so the flag is recorded whatever the dialog call
    // does.
    if (record->runInfo != nullptr) record->runInfo->guardTripped = 1;
    qaArray* args[3] = {qaCreateString(message.c_str()), qaCreateString("Fatal Error"), qaCreateString("modal")};
    // The dialog is a courtesy: a host without it must not end the block's method.
    qlxSetTrapFlag(1);
    qlxCallQuelix(0, nullptr, 3, args, "errordlg");
    qlxSetTrapFlag(0);
    // All three argument arrays are destroyed after the call.
    for (qaArray* a : args) qaDestroyArray(a);
}

}  // namespace

// Ports are 0-based, while the message shows port + 1 and the range [0..count-1]. For example,
// port 3 on a block with 2 ports reports input port '4', "only 2 input port(s)" and [0..1]. The
// range check comes before the signal check, so the signal array is never indexed out of range.
const void* inputSignal(qlxBlockRecord* record, int port) {
    const int count = record->sizes[qlxSizeInputPorts];
    if (port < 0 || port >= count) {
        showFatal(record,
                  format("Block function '%s' in block '%s' is attempting to access the signal from input port '%d' in "
                         "one its methods. However, the block function's mdlInitializeSizes routine has configured the "
                         "block to have only %d input port(s). The incorrect access will cause a segmentation "
                         "violation. Please verify that all calls to ssGetInputPort[Real]Signal[Ptrs]() are using port "
                         "indices in the range [0..%d].\n",
                         nameOf(record->modelName), nameOf(record->path), port + 1, count, count - 1));
        return nullptr;
    }
    // A record with no input-port array is treated as a port with no signal.
    const void* signal = record->inputPorts != nullptr ? record->inputPorts[port].signal : nullptr;
    if (signal == nullptr) {
        showFatal(record,
                  format("Block function '%s' in block '%s' is attempting to access the signal from input port '%d' in "
                         "one its methods. However, the block function's mdlInitializeSizes routine did not register "
                         "the ssSetInputPortDirectFeedThrough macro or the direct feedthrough flag has been set to "
                         "zero. This will cause a segmentation violation. %s",
                         nameOf(record->modelName), nameOf(record->path), port + 1,
                         "Please verify that the ssSetInputPortDirectFeedThrough is declared in mdlInitializeSizes and "
                         "the direct feedthrough flag is set to one when accessing the input port signals in the "
                         "mdlOutputs and/or mdlGetTimeOfNextVarHit method(s)."));
        return nullptr;
    }
    return signal;
}

void setDirectFeedthrough(qlxBlockRecord* record, int port, int flag) {
    const int count = record->sizes[qlxSizeInputPorts];
    // A port in range still shows the range dialog when the record has no input-port array.
    if (port >= 0 && port < count && record->inputPorts != nullptr) {
        record->inputPorts[port].directFeedthrough = flag;
        return;
    }
    showFatal(record,
              format("Block function '%s' in block '%s' is setting or clearing the direct feedthrough flag for port %d. "
                     "However, the block function's mdlInitializeSizes routine has configured the block to have only %d "
                     "input port(s). Setting of clearing the direct feedthrough flag for an invalid port index will "
                     "cause a segmentation violation. Please verify that all calls to ssSetInputPortDirectFeedThrough "
                     "are using port indices in the range [0..%d].\n",
                     nameOf(record->modelName), nameOf(record->path), port + 1, count, count - 1));
}

}  // namespace blockgate
