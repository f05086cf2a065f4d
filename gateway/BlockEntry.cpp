// Block entry: tarnview carries the scene-link block under the block function name "blockshim".
#include "gateway/BlockEntry.h"

#include "block/protocol/BlockErrors.h"
#include "block/protocol/BlockGateway.h"
#include "block/scenelink/SceneLinkBlock.h"
#include "gateway/BackgroundPass.h"
#include "state/ModuleState.h"
#include "viewer/FigureWindow.h"

namespace tarnview {

namespace {

// Only a figure that is a FigureWindow can supply frame pixels; any other figure gives false.
bool readFrame(Figure& figure, std::uint8_t* buffer, std::size_t& size) {
    auto* window = dynamic_cast<FigureWindow*>(&figure);
    return window != nullptr && window->readFramePixels(buffer, size, false);
}

// These services let each output step of the scene link run a background pass and read a frame.
constexpr scenelink::StepServices kStepServices{&runBackgroundPass, &readFrame};

// The engine's methods receive only the block record, so these adapters add the process-wide
// ModuleState.
void sizes(qlxBlockRecord* r) { scenelink::initializeSizes(r, ModuleState::instance()); }
void start(qlxBlockRecord* r) { scenelink::start(r, ModuleState::instance()); }
void outputs(qlxBlockRecord* r, int task) {
    scenelink::outputs(r, task, ModuleState::instance(), kStepServices);
}
void finish(qlxBlockRecord* r) { scenelink::finish(r, ModuleState::instance()); }

// The time-of-next-hit and zero-crossing slots get the gateway's stubs, and the type callback goes
// straight to the scene link.
void installMethods(qlxBlockRecord* r) {
    r->initializeSizes = &sizes;
    r->setInputPortDataType = &scenelink::setInputPortDataType;
    r->initSampleTimes = &scenelink::initSampleTimes;
    r->start = &start;
    r->getTimeOfNextVarHit = &blockgate::timeOfNextVarHitStub;
    r->outputs = &outputs;
    r->zeroCrossings = &blockgate::zeroCrossingsStub;
    r->finish = &finish;
}

// These are the same methods that installMethods sets, offered to the gateway under the name
// "blockshim".
constexpr blockgate::BlockDefinition kSceneLink{
    "blockshim", 4, false, &sizes, &scenelink::initSampleTimes, &outputs, &start, &finish, &installMethods};

}  // namespace

// The whole block protocol, both method calls and gateway calls, goes through
// blockgate::blockCall.
void blockEntry(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    blockgate::blockCall(kSceneLink, nlhs, plhs, nrhs, prhs);
}

}  // namespace tarnview
