// The sizes call, in the order its checks are made.
#include "block/protocol/SizesCall.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace blockgate {

namespace {

// Every raised message starts with this text.
std::string blockText(const BlockDefinition& block) {
    return std::string("QLX level2 block function \"") + block.functionName + "\"";
}

// The host passes its own record as x = [address; marker].
qlxBlockRecord* hostRecord(const qaArray* x) {
    // x must be a real, full double array with 2 rows and at least two elements; anything else
    // means the gateway makes its own record.
    if (x == nullptr || qaGetM(x) != 2 || !qaIsDouble(x) || qaIsComplex(x) || qaIsSparse(x)) return nullptr;
    if (qaGetNumberOfElements(x) < 2) return nullptr;
    const double* values = qaGetPr(x);
    if (values == nullptr || values[1] != QLX_BLOCK_RECORD_MARKER) return nullptr;
    // The address must be at least 1 and below 2^53 (9007199254740992), within which a double
    // holds every integer exactly. Writing the test as a negation also rejects NaN.
    if (!(values[0] >= 1.0 && values[0] < 9007199254740992.0)) return nullptr;
    return reinterpret_cast<qlxBlockRecord*>(static_cast<std::uintptr_t>(values[0]));
}

qlxBlockRecord* ownRecord(const BlockDefinition& block, int nrhs, const qaArray* prhs[]) {
    // Both blocks come zero-filled from qaCalloc, so every slot and size the code below leaves
    // alone starts at 0 or null.
    auto* record = static_cast<qlxBlockRecord*>(qaCalloc(1, sizeof(qlxBlockRecord)));
    auto* runInfo = static_cast<qlxBlockRunInfo*>(qaCalloc(1, sizeof(qlxBlockRunInfo)));
    if (record == nullptr || runInfo == nullptr) qlxErrMsgIdAndTxt("QLX:outofmemory", "Out of memory.");
    runInfo->ownRecord = 1;
    record->root = record;
    record->runInfo = runInfo;
    record->modelName = block.functionName;
    record->path = block.functionName;
    // The block parameters are the arguments after the fourth. For example, nrhs = 7 gives 3
    // parameters, prhs[4] to prhs[6], stored as pointers to the caller's arrays.
    const int given = nrhs >= 5 ? nrhs - 4 : 0;
    record->parameterCount = given;
    if (given > 0) {
        auto* parameters = static_cast<const qaArray**>(qaCalloc(static_cast<size_t>(given), sizeof(qaArray*)));
        if (parameters == nullptr) qlxErrMsgIdAndTxt("QLX:outofmemory", "Out of memory.");
        for (int i = 0; i < given; ++i) parameters[i] = prhs[4 + i];
        record->parameters = parameters;
    }
    // Both count setters get the record itself as context, so they write into this record.
    record->setInputPortCount = &setInputPortCount;
    record->inputPortCountContext = record;
    record->setOutputPortCount = &setOutputPortCount;
    record->outputPortCountContext = record;
    return record;
}

}  // namespace

bool isSizesCall(const BlockDefinition& block, int nrhs, const qaArray* prhs[]) noexcept {
    // The fourth argument is checked as numeric here; its value is checked in sizesCall.
    return nrhs >= block.leastSizesRhs && prhs != nullptr && !qaIsChar(prhs[0]) && qaIsNumeric(prhs[3]);
}

int setInputPortCount(void* context, int count) {
    auto* record = static_cast<qlxBlockRecord*>(context);
    // A negative count is refused with 0. A count of 0 is recorded, but no port array is
    // allocated.
    if (record == nullptr || count < 0) return 0;
    record->sizes[qlxSizePortMode] |= qlxPortModeCountSet;
    record->sizes[qlxSizeInputPorts] = count;
    if (count > 0) record->inputPorts = static_cast<qlxInputPortRecord*>(qaCalloc(count, sizeof(qlxInputPortRecord)));
    return 1;
}

int setOutputPortCount(void* context, int count) {
    auto* record = static_cast<qlxBlockRecord*>(context);
    if (record == nullptr || count < 0) return 0;
    record->sizes[qlxSizePortMode] |= qlxPortModeCountSet;
    record->sizes[qlxSizeOutputPorts] = count;
    if (count > 0)
        record->outputPorts = static_cast<qlxOutputPortRecord*>(qaCalloc(count, sizeof(qlxOutputPortRecord)));
    return 1;
}

void sizesCall(const BlockDefinition& block, int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    const std::string text = blockText(block);
    // The checks run in this order, and the first failing one raises: argument count, output
    // count, flag shape, flag value.
    if (nrhs < 4) qlxErrMsgTxt((text + " must be called with at least 4 right hand arguments").c_str());
    if (nlhs > 1) qlxErrMsgTxt((text + " called with too many left hand arguments").c_str());
    const qaArray* flagArray = prhs[3];
    const std::string flagMessage = "The 4th right hand argument, FLAG, passed to " + text + " must be an integer";
    if (qaGetNumberOfElements(flagArray) != 1 || qaGetM(flagArray) != 1 || !qaIsNumeric(flagArray) ||
        qaIsComplex(flagArray))
        qlxErrMsgTxt(flagMessage.c_str());
    const double flag = qaGetScalar(flagArray);
    // Only finite whole numbers pass; 2.5 or NaN raise the integer message.
    if (!std::isfinite(flag) || std::trunc(flag) != flag) qlxErrMsgTxt(flagMessage.c_str());
    // Only flag 0 is a sizes call, so an integer such as 3 passes the checks above but raises
    // "Invalid flag".
    if (flag != 0) qlxErrMsgTxt(("Invalid flag passed to " + text).c_str());

    qlxBlockRecord* record = hostRecord(prhs[1]);
    if (record != nullptr) {
        const char* name = record->modelName != nullptr ? record->modelName : "";
        // A host record must name this block's function; a record with no model name compares as
        // "" and so always mismatches.
        if (std::strcmp(name, block.functionName) != 0)
            qlxErrMsgTxt((std::string("Block function name mismatch. Name in source is \"#define BLOCK_FUNCTION_NAME ") +
                          block.functionName + "\", whereas name of the block function QLX file is \"" + name +
                          "\". The source needs to be updated")
                             .c_str());
        // The host record receives the block's methods; a record the gateway makes itself gets
        // none.
        if (block.installMethods != nullptr) block.installMethods(record);
    } else {
        record = ownRecord(block, nrhs, prhs);
    }
    // The marker is stored before initializeSizes, so the block's method cannot leave it unset.
    record->sizes[qlxSizeMarker] = QLX_BLOCK_RECORD_MARKER;
    if (block.initializeSizes != nullptr) block.initializeSizes(record);

    qaArray* column = qaCreateDoubleMatrix(QLX_BLOCK_SIZES, 1, qaREAL);
    double* out = qaGetPr(column);
    // The column copies the sizes as they stand after initializeSizes.
    for (int i = 0; i < QLX_BLOCK_SIZES; ++i) out[i] = record->sizes[i];
    record->sizes[qlxSizeOptions] |= 0x2000;
    // The options bit is added after the first copy, and then entries 15 to 18 and the options are
    // written again as unsigned 32-bit values. This brings the new options value into the column,
    // and a stored -1 becomes 4294967295.
    for (int i : {15, 16, 17, 18, static_cast<int>(qlxSizeOptions)}) out[i] = static_cast<std::uint32_t>(record->sizes[i]);
    plhs[0] = column;
}

}  // namespace blockgate
