// gainblock.qlx: a small block for the engine's tests, y = k * u, spoken to through the shared
// block gateway. Its parameters: k, and the port width (-1 to take it from the signal). Command
// calls: "counts" answers [starts finishes] since load.
#include "block/protocol/BlockErrors.h"
#include "block/protocol/BlockGateway.h"
#include "block/protocol/PortGuards.h"
#include "qlx.h"

namespace {

// These counters are static, so they hold for as long as the module stays loaded; the "counts"
// call reads them.
int starts = 0;
int finishes = 0;

// Exactly two parameters are always declared. Ports are set up only when the engine passed two;
// otherwise the function stops after that declaration.
void initializeSizes(qlxBlockRecord* r) {
    r->sizes[qlxSizeParameters] = 2;
    if (r->parameterCount != 2) return;
    // A width of -1 leaves both ports open until setInputWidth gives them the signal's width.
    const int width = static_cast<int>(qaGetScalar(r->parameters[1]));
    r->sizes[qlxSizeSampleTimes] = 1;
    r->setInputPortCount(r->inputPortCountContext, 1);
    r->setOutputPortCount(r->outputPortCountContext, 1);
    r->inputPorts[0].width = width;
    // A type of -1 leaves the input type open until setInputDataType accepts a double.
    r->inputPorts[0].dataType = -1;
    // y = k * u needs the current input to compute the output, hence direct feedthrough on port 0.
    blockgate::setDirectFeedthrough(r, 0, 1);
    r->outputPorts[0].width = width;
    r->outputPorts[0].dataType = qlxTypeDouble;
}

// The output width follows the input width, so the loop in outputs covers exactly the input's
// elements.
void setInputWidth(qlxBlockRecord* r, int port, intptr_t width) {
    r->inputPorts[port].width = static_cast<int32_t>(width);
    r->outputPorts[0].width = static_cast<int32_t>(width);
}

void setInputDataType(qlxBlockRecord* r, int port, intptr_t type) {
    // Any other type records the error and leaves the port's type unset.
    if (type != qlxTypeDouble) return blockgate::setError(r, "Gain takes doubles only.");
    r->inputPorts[port].dataType = static_cast<int32_t>(type);
}

void initSampleTimes(qlxBlockRecord* r) {
    if (r->sampleTimes != nullptr) r->sampleTimes[0] = -1;
}

// A start is counted before the parameter check, so a start that fails still counts.
void start(qlxBlockRecord* r) {
    ++starts;
    if (!qaIsDouble(r->parameters[0])) blockgate::setError(r, "Gain must be a number.");
}

void outputs(qlxBlockRecord* r, int) {
    const auto* u = static_cast<const double*>(blockgate::inputSignal(r, 0));
    auto* y = static_cast<double*>(r->outputPorts[0].signal);
    // Without both signal buffers, nothing is written.
    if (u == nullptr || y == nullptr) return;
    const double k = qaGetScalar(r->parameters[0]);
    // For example, k = 2 and u = [1 3] give y = [2 6].
    for (int i = 0; i < r->outputPorts[0].width; ++i) y[i] = k * u[i];
}

void finish(qlxBlockRecord*) { ++finishes; }

// Besides the methods that kGain lists, this also sets the width and type callbacks.
void install(qlxBlockRecord* r) {
    r->initializeSizes = &initializeSizes;
    r->setInputPortWidth = &setInputWidth;
    r->setInputPortDataType = &setInputDataType;
    r->initSampleTimes = &initSampleTimes;
    r->start = &start;
    r->outputs = &outputs;
    r->finish = &finish;
}

constexpr blockgate::BlockDefinition kGain{"gainblock", 4,       false,   &initializeSizes, &initSampleTimes,
                                           &outputs,    &start,  &finish, &install};

}  // namespace

// Any call whose first argument is text is taken as the "counts" query, whatever the text says. It
// is answered as a 1 x 2 double [starts finishes]. Block method calls come with a negative nlhs
// and skip this branch.
extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    if (nlhs >= 0 && nrhs >= 1 && qaIsChar(prhs[0])) {
        qaArray* counts = qaCreateDoubleMatrix(1, 2, qaREAL);
        qaGetPr(counts)[0] = starts;
        qaGetPr(counts)[1] = finishes;
        plhs[0] = counts;
        return;
    }
    // Every other call is left to the shared block gateway.
    blockgate::blockCall(kGain, nlhs, plhs, nrhs, prhs);
}
