// lumtest.qlx - a module for the front end's tests: it shows the host side of every conversion and
// exercises errors, warnings, prints, host functions, exit handlers and a GLib timer pass.
//
// Commands (first argument):
//   echo a b ...                 gives back deep copies of its arguments, one per result asked for
//   describe a                   a struct telling a's class, dims, complexity and raw data (see below)
//   make class dims [complex]    a new array of that class and shape, element k (0-based) = k + 1
//                                (logical: k odd; char: 'a' + k % 26; cell: double k + 1; struct:
//                                fields a = k + 1 and b = "s<k>"); imaginary parts -(k + 1)
//   sparse m n ir jc pr          a sparse array from 0-based row indices, column starts and values,
//                                taken as they are (no checks: bad ones test the front end's)
//   error id text                creates temporaries, then raises the host error
//   errortext text               raises a host error without identifier
//   warn id text                 warns, then gives "after" when a result is asked for
//   print text                   prints the text
//   callhost name trap nout ...  calls the host function with the remaining arguments; gives the
//                                status and a 1 x nout cell of what came back
//   timer start [text]           arms a 20 ms one-shot GLib timer that counts passes, re-arms itself
//                                and, with text, runs it through "evalin" with the trap flag set
//   timer count | stop           the number of passes so far; stops the timer
//   atexit text                  prints text when the module is unloaded
//   noresult                     a command that takes no result: refuses nlhs > 0 with
//                                "lumtest:invalidoutarg" before doing anything, else counts its runs
//   noresultcount                how many times noresult ran
//   noresultrefusals             how many times noresult refused a request for results
//   blankcell m n                an m x n cell whose elements were never set
//   nothing                      gives no result
//   scalar                       gives 1
#include "qlx.h"
#include "qlxhost.hpp"

#include <glib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text(const qaArray* a) {
    char* copy = qaArrayToString(a);
    std::string s = copy != nullptr ? copy : "";
    qaFree(copy);
    return s;
}

qaArray* rowOfDoubles(const std::vector<double>& values) {
    qaArray* row = qaCreateDoubleMatrix(1, values.size(), qaREAL);
    for (std::size_t k = 0; k < values.size(); ++k) qaGetPr(row)[k] = values[k];
    return row;
}

qaArray* bytesOf(const void* data, std::size_t count) {
    qaArray* row = qaCreateNumericMatrix(1, count, qaUINT8_CLASS, qaREAL);
    if (count != 0) std::memcpy(qaGetData(row), data, count);
    return row;
}

qaArray* describe(const qaArray* a);

qaArray* describeElements(const qaArray* a) {
    const qaSize count = qaGetNumberOfElements(a);
    if (qaIsCell(a)) {
        qaArray* cell = qaCreateCellMatrix(1, count);
        for (qaSize k = 0; k < count; ++k) qaSetCell(cell, k, describe(qaGetCell(a, k)));
        return cell;
    }
    const int fields = qlx::numberOfFields(a);
    qaArray* cell = qaCreateCellMatrix(static_cast<qaSize>(fields), count);
    for (qaSize k = 0; k < count; ++k)
        for (int f = 0; f < fields; ++f)
            qaSetCell(cell, static_cast<qaSize>(f) + k * static_cast<qaSize>(fields), describe(qlx::getFieldByNumber(a, k, f)));
    return cell;
}

// A struct: class (text), dims (double row), complex, sparse (logical), data and imag (raw bytes of
// the real and imaginary planes as uint8 rows), ir and jc (sparse indices as doubles), fields (names)
// and elements (descriptions of cell elements, or of struct fields: fields x elements).
qaArray* describe(const qaArray* a) {
    const char* names[] = {"class", "dims", "complex", "sparse", "data", "imag", "ir", "jc", "fields", "elements"};
    qaArray* d = qaCreateStructMatrix(1, 1, 10, names);
    if (a == nullptr) {
        qaSetField(d, 0, "class", qaCreateString("missing"));
        return d;
    }
    qaSetField(d, 0, "class", qaCreateString(qlx::className(qaGetClassID(a))));
    const qaSize* dims = qaGetDimensions(a);
    qaSetField(d, 0, "dims", rowOfDoubles(std::vector<double>(dims, dims + qaGetNumberOfDimensions(a))));
    qaSetField(d, 0, "complex", qaCreateLogicalScalar(qaIsComplex(a)));
    qaSetField(d, 0, "sparse", qaCreateLogicalScalar(qaIsSparse(a)));
    const std::size_t size = qlx::elementSize(qaGetClassID(a));
    if (qaIsSparse(a)) {
        const qaSize n = qaGetN(a);
        const qaSize nnz = qaGetJc(a)[n];
        qaSetField(d, 0, "data", bytesOf(qaGetPr(a), nnz * sizeof(double)));
        qaSetField(d, 0, "ir", rowOfDoubles(std::vector<double>(qaGetIr(a), qaGetIr(a) + nnz)));
        qaSetField(d, 0, "jc", rowOfDoubles(std::vector<double>(qaGetJc(a), qaGetJc(a) + n + 1)));
    } else if (size != 0) {
        qaSetField(d, 0, "data", bytesOf(qaGetData(a), qaGetNumberOfElements(a) * size));
        if (qaIsComplex(a)) qaSetField(d, 0, "imag", bytesOf(qaGetPi(a), qaGetNumberOfElements(a) * size));
    }
    if (qaIsStruct(a)) {
        const int fields = qlx::numberOfFields(a);
        qaArray* fieldNames = qaCreateCellMatrix(1, static_cast<qaSize>(fields));
        for (int f = 0; f < fields; ++f) qaSetCell(fieldNames, static_cast<qaSize>(f), qaCreateString(qlx::fieldName(a, f)));
        qaSetField(d, 0, "fields", fieldNames);
    }
    if (qaIsCell(a) || qaIsStruct(a)) qaSetField(d, 0, "elements", describeElements(a));
    return d;
}

qaClassID classNamed(const std::string& name) {
    for (int id = qaCELL_CLASS; id <= qaUINT64_CLASS; ++id)
        if (name == qlx::className(static_cast<qaClassID>(id))) return static_cast<qaClassID>(id);
    qlxErrMsgIdAndTxt("lumtest:badclass", "Unknown class '%s'.", name.c_str());
}

template <class T>
void fillCounting(void* data, qaSize count, double sign) {
    auto* out = static_cast<T*>(data);
    for (qaSize k = 0; k < count; ++k) out[k] = static_cast<T>(sign * static_cast<double>(k + 1));
}

void fillNumeric(void* data, qaClassID classId, qaSize count, double sign) {
    switch (classId) {
    case qaDOUBLE_CLASS: fillCounting<double>(data, count, sign); break;
    case qaSINGLE_CLASS: fillCounting<float>(data, count, sign); break;
    case qaINT8_CLASS: fillCounting<int8_t>(data, count, sign); break;
    case qaUINT8_CLASS: fillCounting<uint8_t>(data, count, sign); break;
    case qaINT16_CLASS: fillCounting<int16_t>(data, count, sign); break;
    case qaUINT16_CLASS: fillCounting<uint16_t>(data, count, sign); break;
    case qaINT32_CLASS: fillCounting<int32_t>(data, count, sign); break;
    case qaUINT32_CLASS: fillCounting<uint32_t>(data, count, sign); break;
    case qaINT64_CLASS: fillCounting<int64_t>(data, count, sign); break;
    case qaUINT64_CLASS: fillCounting<uint64_t>(data, count, sign); break;
    default: break;
    }
}

qaArray* make(const qaArray* classArg, const qaArray* dimsArg, bool complex) {
    const qaClassID classId = classNamed(text(classArg));
    // dims: a double row, or a cell of numbers (a Python list)
    std::vector<qaSize> dims;
    for (qaSize k = 0; k < qaGetNumberOfElements(dimsArg); ++k)
        dims.push_back(static_cast<qaSize>(qaIsCell(dimsArg) ? qaGetScalar(qaGetCell(dimsArg, k)) : qaGetPr(dimsArg)[k]));
    qaSize count = 1;
    for (qaSize d : dims) count *= d;
    switch (classId) {
    case qaCELL_CLASS: {
        qaArray* cell = qlx::createCellArray(dims);
        for (qaSize k = 0; k < count; ++k) qaSetCell(cell, k, qaCreateDoubleScalar(static_cast<double>(k + 1)));
        return cell;
    }
    case qaSTRUCT_CLASS: {
        qaArray* s = qlx::createStructArray(dims, {"a", "b"});
        for (qaSize k = 0; k < count; ++k) {
            qaSetField(s, k, "a", qaCreateDoubleScalar(static_cast<double>(k + 1)));
            qaSetField(s, k, "b", qaCreateString(("s" + std::to_string(k)).c_str()));
        }
        return s;
    }
    case qaCHAR_CLASS: {
        qaArray* c = qlx::createCharArray(dims);
        auto* chars = static_cast<char*>(qaGetData(c));
        for (qaSize k = 0; k < count; ++k) chars[k] = static_cast<char>('a' + k % 26);
        return c;
    }
    case qaLOGICAL_CLASS: {
        qaArray* l = qaCreateNumericArray(dims.size(), dims.data(), qaLOGICAL_CLASS, qaREAL);
        for (qaSize k = 0; k < count; ++k) qaGetLogicals(l)[k] = (k % 2) == 1;
        return l;
    }
    default: {
        qaArray* a = qaCreateNumericArray(dims.size(), dims.data(), classId, complex ? qaCOMPLEX : qaREAL);
        fillNumeric(qaGetData(a), classId, count, 1.0);
        if (complex) fillNumeric(qaGetPi(a), classId, count, -1.0);
        return a;
    }
    }
}

qaArray* sparseFrom(int nrhs, const qaArray* prhs[]) {
    if (nrhs < 6) qlxErrMsgIdAndTxt("lumtest:args", "sparse needs m, n, ir, jc and pr.");
    const auto m = static_cast<qaSize>(qaGetScalar(prhs[1]));
    const auto n = static_cast<qaSize>(qaGetScalar(prhs[2]));
    const qaSize nnz = qaGetNumberOfElements(prhs[5]);
    qaArray* s = qlx::createSparse(m, n, nnz);
    for (qaSize k = 0; k < nnz && k < qaGetNumberOfElements(prhs[3]); ++k) qaGetIr(s)[k] = static_cast<qaIndex>(qaGetPr(prhs[3])[k]);
    for (qaSize j = 0; j <= n && j < qaGetNumberOfElements(prhs[4]); ++j) qaGetJc(s)[j] = static_cast<qaIndex>(qaGetPr(prhs[4])[j]);
    for (qaSize k = 0; k < nnz; ++k) qaGetPr(s)[k] = qaGetPr(prhs[5])[k];
    return s;
}

// ---- the timer pass ----

struct TimerState {
    guint source = 0;
    int passes = 0;
    std::string callback;
};

TimerState timer;

void stopTimer() {
    if (timer.source != 0) g_source_remove(timer.source);
    timer.source = 0;
}

gboolean timerPass(gpointer) {
    timer.source = 0;
    ++timer.passes;
    if (!timer.callback.empty()) {
        qaArray* args[] = {qaCreateString("base"), qaCreateString(timer.callback.c_str())};
        qlxSetTrapFlag(1);
        try {
            qlxCallQuelix(0, nullptr, 2, args, "evalin");
        } catch (...) {
            // With the trap flag set nothing should come here; never let it reach GLib.
        }
        qlxSetTrapFlag(0);
        qaDestroyArray(args[0]);
        qaDestroyArray(args[1]);
    }
    timer.source = g_timeout_add(20, timerPass, nullptr);
    return G_SOURCE_REMOVE;
}

std::string exitText;
int waitedSlices = 0;  // how long the last "waitinterrupt" waited, in 10 ms slices
int noResultRuns = 0;
int noResultRefusals = 0;

void onExit() {
    stopTimer();
    if (!exitText.empty()) qlxPrintf("%s", exitText.c_str());
}

bool exitRegistered = false;

void registerExit() {
    if (!exitRegistered) qlxAtExit(onExit);
    exitRegistered = true;
}

void callHost(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    if (nrhs < 4) qlxErrMsgIdAndTxt("lumtest:args", "callhost needs a name, the trap flag and nout.");
    const std::string name = text(prhs[1]);
    const int trap = static_cast<int>(qaGetScalar(prhs[2]));
    const int nout = static_cast<int>(qaGetScalar(prhs[3]));
    std::vector<qaArray*> in;
    for (int i = 4; i < nrhs; ++i) in.push_back(qlx::duplicateArray(prhs[i]));
    std::vector<qaArray*> out(static_cast<std::size_t>(nout > 0 ? nout : 1), nullptr);
    qlxSetTrapFlag(trap);
    int status = 0;
    try {
        status = qlxCallQuelix(nout, out.data(), static_cast<int>(in.size()), in.data(), name.c_str());
    } catch (...) {
        qlxSetTrapFlag(0);
        throw;
    }
    qlxSetTrapFlag(0);
    plhs[0] = qaCreateDoubleScalar(status);
    if (nlhs > 1) {
        qaArray* results = qaCreateCellMatrix(1, static_cast<qaSize>(nout));
        for (int i = 0; i < nout; ++i)
            if (out[static_cast<std::size_t>(i)] != nullptr) qaSetCell(results, static_cast<qaSize>(i), out[static_cast<std::size_t>(i)]);
        plhs[1] = results;
    }
}

}  // namespace

extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    if (nrhs < 1 || !qaIsChar(prhs[0])) qlxErrMsgIdAndTxt("lumtest:args", "The first argument names the command.");
    const std::string command = text(prhs[0]);
    if (command == "echo") {
        for (int i = 0; i < (nlhs > 0 ? nlhs : 1) && i + 1 < nrhs; ++i) plhs[i] = qlx::duplicateArray(prhs[i + 1]);
    } else if (command == "describe") {
        plhs[0] = describe(nrhs > 1 ? prhs[1] : nullptr);
    } else if (command == "make") {
        plhs[0] = make(prhs[1], prhs[2], nrhs > 3 && qaIsLogicalScalarTrue(prhs[3]));
    } else if (command == "sparse") {
        plhs[0] = sparseFrom(nrhs, prhs);
    } else if (command == "error") {
        qaCreateDoubleMatrix(10, 10, qaREAL);  // temporaries the call frame must release
        qaCalloc(100, 8);
        qlxErrMsgIdAndTxt(text(prhs[1]).c_str(), "%s", text(prhs[2]).c_str());
    } else if (command == "errortext") {
        qlxErrMsgTxt(text(prhs[1]).c_str());
    } else if (command == "warn") {
        qlxWarnMsgIdAndTxt(text(prhs[1]).c_str(), "%s", text(prhs[2]).c_str());
        if (nlhs >= 1) plhs[0] = qaCreateString("after");
    } else if (command == "print") {
        qlxPrintf("%s", text(prhs[1]).c_str());
    } else if (command == "callhost") {
        callHost(nlhs, plhs, nrhs, prhs);
    } else if (command == "timer") {
        registerExit();
        const std::string what = text(prhs[1]);
        if (what == "start") {
            timer.callback = nrhs > 2 ? text(prhs[2]) : "";
            timer.passes = 0;
            stopTimer();
            timer.source = g_timeout_add(20, timerPass, nullptr);
        } else if (what == "stop") {
            stopTimer();
        } else {
            plhs[0] = qaCreateDoubleScalar(timer.passes);
        }
    } else if (command == "atexit") {
        registerExit();
        exitText = text(prhs[1]);
    } else if (command == "noresult") {
        if (nlhs > 0) {
            ++noResultRefusals;
            qlxErrMsgIdAndTxt("lumtest:invalidoutarg", "Too many output arguments.");
        }
        ++noResultRuns;
    } else if (command == "noresultcount") {
        plhs[0] = qaCreateDoubleScalar(noResultRuns);
    } else if (command == "noresultrefusals") {
        plhs[0] = qaCreateDoubleScalar(noResultRefusals);
    } else if (command == "blankcell") {
        plhs[0] = qaCreateCellMatrix(static_cast<qaSize>(qaGetScalar(prhs[1])), static_cast<qaSize>(qaGetScalar(prhs[2])));
    } else if (command == "waitinterrupt") {
        // A long wait of the kind a module does (a slow download): it looks at the host's pending
        // interrupt every 10 ms, for at most the seconds given, and ends its command when it is set.
        const int slices = static_cast<int>(qaGetScalar(prhs[1]) * 100);
        for (waitedSlices = 0; waitedSlices < slices; ++waitedSlices) {
            if (qlxIsInterruptPending()) qlxErrMsgIdAndTxt("lumtest:interrupted", "Interrupted after %d ms.", waitedSlices * 10);
            g_usleep(10000);
        }
        plhs[0] = qaCreateLogicalScalar(false);
    } else if (command == "waited") {
        plhs[0] = qaCreateDoubleScalar(waitedSlices / 100.0);
    } else if (command == "nothing") {
    } else if (command == "scalar") {
        plhs[0] = qaCreateDoubleScalar(1.0);
    } else {
        qlxErrMsgIdAndTxt("lumtest:unknown", "Unknown command '%s'.", command.c_str());
    }
}
