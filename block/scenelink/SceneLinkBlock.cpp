// The scene-link block's methods. Every failure is a stored error status that ends the method;
// what was done before it stays done.
#include "block/scenelink/SceneLinkBlock.h"

#include "block/protocol/BlockErrors.h"
#include "block/protocol/PortGuards.h"
#include "block/scenelink/PortTypes.h"
#include "block/scenelink/VideoLayout.h"
#include "scene/NodeLookup.h"
#include "scene/RemoteViewers.h"
#include "scene/WorldLookup.h"
#include "vrml/VrmlField.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace tarnview::scenelink {

namespace {

constexpr int kParameters = 8;
// The sample time is the seventh of the eight parameters.
constexpr int kSampleTimeParameter = 6;
constexpr const char* kUnexpected = "LUMFUNC has returned an unexpected value.\n";

using blockgate::setError;

struct ArrayDeleter {
    void operator()(qaArray* a) const noexcept { qaDestroyArray(a); }
};
using Owned = std::unique_ptr<qaArray, ArrayDeleter>;

// The result of a host call, and whether the call succeeded.
struct HostResult {
    // ok is true only when the host call returned status 0.
    bool ok = false;
    Owned value;
};

double blockHandle(qlxBlockRecord* record) {
    // Without a run-info callback the handle stays 0; otherwise the callback is asked with code 21
    // to fill it in.
    double handle = 0;
    if (record->runInfo != nullptr && record->runInfo->callback != nullptr)
        record->runInfo->callback(record, 21, 0, &handle);
    return handle;
}

HostResult callLumfunc(qlxBlockRecord* record, const char* request) {
    qaArray* args[2] = {qaCreateString(request), qaCreateDoubleScalar(blockHandle(record))};
    qaArray* out[1] = {nullptr};
    qlxSetTrapFlag(1);
    // The request text and the block handle are the two arguments. The result array is handed to
    // the HostResult, which owns it, and the argument arrays are destroyed here.
    const int status = qlxCallQuelix(1, out, 2, args, "lumfunc");
    qlxSetTrapFlag(0);
    for (qaArray* a : args) qaDestroyArray(a);
    return {status == 0, Owned(out[0])};
}

// The result's text as the error, when it is text; the fixed message otherwise.
void setResultError(qlxBlockRecord* record, const qaArray* result, std::array<char, 256>& buffer) {
    // setError keeps only the pointer, so the text goes into a caller-supplied buffer that lives
    // in ModuleState rather than on the stack. A null result is not text and gets the fixed
    // message.
    if (qaIsChar(result)) {
        buffer.fill('\0');
        qaGetString(result, buffer.data(), buffer.size());
        setError(record, buffer.data());
    } else {
        setError(record, kUnexpected);
    }
}

// Only numeric or logical arrays with the index in range are read; non-double arrays are read only
// at index 0. The 2e9 bound keeps the int conversion defined. For example, 3.9 gives 3, -2.5 gives
// -2 and NaN gives 0.
int truncated(const qaArray* a, std::size_t index = 0) {
    if (!qaIsNumeric(a) && !qaIsLogical(a)) return 0;
    if (index >= qaGetNumberOfElements(a)) return 0;
    double value = 0;
    if (qaIsDouble(a))
        value = qaGetPr(a)[index];
    else if (index == 0)
        value = qaGetScalar(a);
    return std::isfinite(value) && std::fabs(value) < 2e9 ? static_cast<int>(value) : 0;
}

int videoRowsColumns(const qaArray* videoPort, int& rows, int& columns) {
    rows = columns = 0;
    // The answer is 1 only for a double array whose first two elements are both nonzero. For
    // example, [480 640] gives rows 480, columns 640 and 1, while a one-element array gives 0.
    if (videoPort == nullptr || qaIsEmpty(videoPort)) return 0;
    if (qaIsDouble(videoPort)) {
        rows = truncated(videoPort, 0);
        columns = truncated(videoPort, 1);
    }
    return rows != 0 && columns != 0 ? 1 : 0;
}

int inputCount(const qlxBlockRecord* r) { return r->sizes[qlxSizeInputPorts]; }
int outputCount(const qlxBlockRecord* r) { return r->sizes[qlxSizeOutputPorts]; }
bool hasVideo(const qlxBlockRecord* r) {
    // The video port is always the last output port, recognised by having more than two
    // dimensions.
    return outputCount(r) > 0 && r->outputPorts != nullptr && r->outputPorts[outputCount(r) - 1].numDims > 2;
}
int dataOutputCount(const qlxBlockRecord* r) { return outputCount(r) - (hasVideo(r) ? 1 : 0); }

// A persistent copy of cell element index; nullptr when it is no text.
char* persistentName(const qaArray* cell, int index) {
    const qaArray* text = qaGetCell(cell, static_cast<qaIndex>(index));
    char* copy = qaArrayToString(text);
    // The copy is made persistent so it outlives the call; finish releases it with qaFree.
    if (copy != nullptr) qlxMakeMemoryPersistent(copy);
    return copy;
}

const char* nameAt(qlxBlockRecord* r, int entry) {
    // pointerWork layout: 0 holds the world, 1 the figure, 2 the frame buffer. Then come name
    // pairs, node then field: input j at 3 + 2j and 4 + 2j, data output k after all the inputs.
    return r->pointerWork != nullptr ? static_cast<const char*>(r->pointerWork[entry]) : nullptr;
}

// The bound world when it is still registered and open.
World* boundWorld(qlxBlockRecord* r, ModuleState& state) {
    if (r->pointerWork == nullptr) return nullptr;
    auto* world = static_cast<World*>(r->pointerWork[0]);
    // A world counts only while its registry still has an identifier for it and its scene has a
    // scope.
    if (world == nullptr || state.worlds.identifierOf(world) == 0 || world->scene().scope() == nullptr) return nullptr;
    return world;
}

// A figure closed during the run has left the registry; its window may be gone already, so the
// pointer kept in PortWork is only used while the registry still lists it.
Figure* boundFigure(qlxBlockRecord* r, ModuleState& state) {
    if (r->pointerWork == nullptr) return nullptr;
    auto* figure = static_cast<Figure*>(r->pointerWork[1]);
    return figure != nullptr && state.figures.identifierOf(figure) != 0 ? figure : nullptr;
}

// A frame that does not fit the buffer (the 3-D area is larger than the port) is not read: the
// port then keeps the last frame that fitted, as the read-back leaves the buffer untouched.
void copyVideoFrame(qlxBlockRecord* record, ModuleState& state, ReadFrame readFrame) {
    // The figure is checked first, so a figure closed during the run stores "Invalid figure."
    // before the buffer is touched.
    Figure* figure = boundFigure(record, state);
    if (figure == nullptr) return setError(record, "Invalid figure.");
    const qlxOutputPortRecord& port = record->outputPorts[outputCount(record) - 1];
    auto* frame = static_cast<std::uint8_t*>(record->pointerWork[2]);
    if (frame == nullptr || port.signal == nullptr || port.dims == nullptr) return setError(record, "Invalid figure.");
    const auto rows = static_cast<std::size_t>(port.dims[0]);
    const auto columns = static_cast<std::size_t>(port.dims[1]);
    // The byte count is rows x columns x 3 for the port's dimensions. For example, 480 x 640 gives
    // 921600.
    std::size_t size = rows * columns * 3;
    if (readFrame != nullptr) readFrame(*figure, frame, size);
    // The conversion runs even when readFrame is empty, so the port always receives the buffer's
    // current content.
    frameToImage(frame, rows, columns, static_cast<std::uint8_t*>(port.signal));
}

}  // namespace

void initializeSizes(qlxBlockRecord* record, ModuleState& state) {
    // The expected count is declared before the check, so a call with the wrong number of
    // parameters still reports eight and then returns with nothing else set.
    record->sizes[qlxSizeParameters] = kParameters;
    if (record->parameterCount != kParameters) return;
    if (record->parameterAttributes != nullptr)
        for (int i = 0; i < kParameters; ++i)
            record->parameterAttributes[i] = (record->parameterAttributes[i] | 1) & ~6;
    record->sizes[qlxSizeSampleTimes] = 1;

    // The port layout comes from the FnPorts request. A failure or a non-struct result stores its
    // error in state.blockSizesError and ends the method.
    HostResult ports = callLumfunc(record, "FnPorts");
    if (!ports.ok || !qaIsStruct(ports.value.get())) {
        setResultError(record, ports.ok ? ports.value.get() : nullptr, state.blockSizesError);
        return;
    }
    const qaArray* description = ports.value.get();
    const qaArray* outputPorts = qaGetField(description, 0, "OutputPorts");
    const qaArray* inputPorts = qaGetField(description, 0, "InputPorts");
    int rows = 0, columns = 0;
    const int video = videoRowsColumns(qaGetField(description, 0, "VideoPort"), rows, columns);
    const int dataOut = static_cast<int>(qaGetNumberOfElements(outputPorts));
    if (video != 0 && record->runInfo != nullptr && record->runInfo->callback != nullptr)
        record->runInfo->callback(record, 122, 1, nullptr);
    // There is one output per OutputPorts element, plus one when a video port is present.
    const int nOut = dataOut + video;
    if (record->setOutputPortCount != nullptr) record->setOutputPortCount(record->outputPortCountContext, nOut);

    if (record->outputPorts != nullptr) {
        // The loop is bounded both by the description and by the count the record actually
        // accepted.
        for (int k = 0; k < dataOut && k < outputCount(record); ++k) {
            qlxOutputPortRecord& port = record->outputPorts[k];
            port.width = truncated(qaGetField(outputPorts, static_cast<qaIndex>(k), "Size"));
            int type = dataTypeOfClass(qaGetClassID(qaGetField(outputPorts, static_cast<qaIndex>(k), "Class")));
            // A boolean class falls back to double unless the extension methods report boolean
            // support.
            if (type == qlxTypeBoolean) {
                const qlxBlockExtMethods* ext = record->extMethods;
                const bool booleans =
                    ext != nullptr && ext->booleanSupported != nullptr && ext->booleanSupported(record->dataTypeAccess) != 0;
                if (!booleans) type = qlxTypeDouble;
            }
            port.dataType = type;
            port.flags = (port.flags | 1) & ~2;
        }
        if (video != 0 && nOut <= outputCount(record)) {
            // The video port is rows x columns x 3 of uint8; for example, 480 x 640 gives 921600
            // elements.
            const int32_t dims[3] = {rows, columns, 3};
            const qlxDimensionInfo info{rows * columns * 3, 3, dims, 0};
            if (record->runInfo != nullptr && record->runInfo->setOutputDimensionInfo != nullptr)
                record->runInfo->setOutputDimensionInfo(record, nOut - 1, &info);
            qlxOutputPortRecord& port = record->outputPorts[nOut - 1];
            port.dataType = qlxTypeUint8;
            port.flags = (port.flags | 1) & ~2;
        }
    }

    const int nIn = static_cast<int>(qaGetNumberOfElements(inputPorts));
    if (record->setInputPortCount != nullptr) record->setInputPortCount(record->inputPortCountContext, nIn);
    if (record->inputPorts != nullptr) {
        // The loop is bounded like the output loop; each input's data type starts at -1.
        for (int j = 0; j < nIn && j < inputCount(record); ++j) {
            qlxInputPortRecord& port = record->inputPorts[j];
            port.width = truncated(qaGetField(inputPorts, static_cast<qaIndex>(j), "Size"));
            port.flags |= 0x20;
            port.dataType = -1;
            // Direct feedthrough goes through the guard, which shows its dialog for a port the
            // record does not have.
            blockgate::setDirectFeedthrough(record, j, 1);
            port.flags = (port.flags & ~4) | 2;
        }
    }
    // The options value is replaced as a whole, not combined with earlier bits.
    record->sizes[qlxSizeOptions] = nOut == 0 ? 0x100000 : 0;
    // Three fixed entries plus one pair per port. For example, 2 inputs and 3 outputs give 13; the
    // video port's pair is reserved but left unused.
    record->sizes[qlxSizePointerWork] = 2 * (nOut + nIn) + 3;
}

void setInputPortDataType(qlxBlockRecord* record, int port, intptr_t dataType) {
    // Indices up to 8 are the built-in types, so 9 and above are refused.
    if (dataType > 8) {
        setError(record, "Only built-in data types are supported.");
        return;
    }
    if (record->inputPorts != nullptr && port >= 0 && port < inputCount(record))
        record->inputPorts[port].dataType = static_cast<int32_t>(dataType);
}

void initSampleTimes(qlxBlockRecord* record) {
    const qaArray* parameter =
        record->parameters != nullptr && record->parameterCount > kSampleTimeParameter
            ? record->parameters[kSampleTimeParameter]
            : nullptr;
    // Only the first sample time is set, from the seventh parameter, with offset 0.
    if (record->sampleTimes != nullptr) record->sampleTimes[0] = qaGetScalar(parameter);
    if (record->offsetTimes != nullptr) record->offsetTimes[0] = 0;
}

void start(qlxBlockRecord* record, ModuleState& state) {
    {
        HostResult started = callLumfunc(record, "FnStart");
        // FnStart must answer an empty, non-text array; any other answer is reported through
        // state.blockStartError.
        if (!started.ok || started.value == nullptr || !qaIsEmpty(started.value.get()) ||
            qaIsChar(started.value.get())) {
            setResultError(record, started.ok ? started.value.get() : nullptr, state.blockStartError);
            return;
        }
    }
    const bool video = hasVideo(record);
    qaArray* args[2] = {qaCreateString(record->path != nullptr ? record->path : ""), qaCreateString("UserData")};
    qaArray* out[1] = {nullptr};
    // The world, the port names and the figure are all read from the block's UserData parameter,
    // looked up by block path.
    qlxCallQuelix(1, out, 2, args, "get_param");
    for (qaArray* a : args) qaDestroyArray(a);
    const Owned userData(out[0]);

    const qaArray* worldRef = qaGetField(userData.get(), 0, "World");
    if (worldRef == nullptr) return setError(record, "World reference not set in UserData.");
    const qaArray* id = qaGetField(worldRef, 0, "id");
    if (id == nullptr) return setError(record, "Invalid world identifier.");
    World& world = lookupWorld(state.worlds, id);
    // lookupWorld answers a reference, so validity is checked through the scene's scope.
    if (world.scene().scope() == nullptr) return setError(record, "Invalid world.");
    // At least three entries are needed, because indices 0 to 2 are written unconditionally.
    if (record->pointerWork == nullptr || record->sizes[qlxSizePointerWork] < 3)
        return setError(record, "Invalid world.");
    record->pointerWork[0] = &world;

    const int nIn = inputCount(record);
    const int dataOut = dataOutputCount(record);
    const qaArray* nodesWritten = qaGetField(userData.get(), 0, "NodesWritten");
    const qaArray* fieldsWritten = qaGetField(userData.get(), 0, "FieldsWritten");
    const qaArray* nodesRead = qaGetField(userData.get(), 0, "NodesRead");
    const qaArray* fieldsRead = qaGetField(userData.get(), 0, "FieldsRead");
    for (int j = 0; j < nIn; ++j) {
        // A missing or non-text name leaves a null entry; outputs then reports it as a node that
        // was not found.
        record->pointerWork[3 + 2 * j] = persistentName(nodesWritten, j);
        record->pointerWork[4 + 2 * j] = persistentName(fieldsWritten, j);
    }
    for (int k = 0; k < dataOut; ++k) {
        record->pointerWork[3 + 2 * nIn + 2 * k] = persistentName(nodesRead, k);
        record->pointerWork[4 + 2 * nIn + 2 * k] = persistentName(fieldsRead, k);
    }

    if (!video) return;
    const qaArray* figureRef = qaGetField(userData.get(), 0, "VideoFigure");
    if (figureRef == nullptr) return setError(record, "Video figure reference not set in UserData.");
    const qaArray* handle = qaGetField(figureRef, 0, "handle");
    if (handle == nullptr) return setError(record, "Invalid video figure identifier.");
    // Unlike the stored errors above, these two raise host errors.
    if (!qaIsDouble(handle)) qlxErrMsgIdAndTxt("VR:invalidinarg", "Figure identifier must be a number.");
    Figure* figure = state.figures.find(identifierFrom(handle));
    if (figure == nullptr) qlxErrMsgIdAndTxt("VR:invalidfigure", "Invalid figure.");
    record->pointerWork[1] = figure;
    const qlxOutputPortRecord& port = record->outputPorts[outputCount(record) - 1];
    // The buffer matches the video port's rows x columns x 3 bytes. A failed allocation leaves
    // entry 2 null, which copyVideoFrame reports as "Invalid figure."
    const std::size_t bytes = static_cast<std::size_t>(port.dims[0]) * static_cast<std::size_t>(port.dims[1]) * 3;
    void* buffer = qaCalloc(bytes, 1);
    if (buffer != nullptr) qlxMakeMemoryPersistent(buffer);
    record->pointerWork[2] = buffer;
}

void outputs(qlxBlockRecord* record, int task, ModuleState& state, const StepServices& services) {
    World* world = boundWorld(record, state);
    if (world == nullptr) return setError(record, "Invalid world.");
    VrmlScene& scene = world->scene();

    const qlxBlockRecord* root = record->root != nullptr ? record->root : record;
    const int sampleTimes = root->sizes[qlxSizeSampleTimes];
    int index = 0;
    // taskMap turns the task into a sample-time index; a task out of range, such as -2 from
    // ownOutputs, uses index 0.
    if (task >= 0 && task < sampleTimes && record->taskMap != nullptr && record->taskMap[task] < sampleTimes)
        index = record->taskMap[task];
    if (record->runInfo != nullptr && record->runInfo->times != nullptr) scene.setTime(record->runInfo->times[index]);

    const int nIn = inputCount(record);
    // Inputs are written into the scene only when stepKind is 1; outputs are read on every call.
    if (record->runInfo != nullptr && record->runInfo->stepKind == 1) {
        RemoteViewers* remote = runningRemoteViewers(state);
        // Ports are handled in order, and the first failure stores its error and ends the method,
        // leaving earlier ports already written.
        for (int j = 0; j < nIn; ++j) {
            const char* nodeName = nameAt(record, 3 + 2 * j);
            const char* fieldName = nameAt(record, 4 + 2 * j);
            const std::shared_ptr<VrmlNode> node = nodeName != nullptr ? findNamedNode(*world, nodeName) : nullptr;
            if (!node) return setError(record, "Node not found for input port.");
            VrmlField* field = node->getField(fieldName);
            const int eventInType = node->hasEventIn(fieldName);
            if (field == nullptr && eventInType == 0) return setError(record, "Field not found for input port.");
            // A name that is only an eventIn has no field to store into: nothing is written then.
            if (field == nullptr) return;
            const void* signal = blockgate::inputSignal(record, j);
            const qlxInputPortRecord& port = record->inputPorts[j];
            if (signal == nullptr ||
                !field->setExtValue(classOfDataType(port.dataType), 1, static_cast<std::size_t>(std::max(0, port.width)),
                                    signal))
                return setError(record, "Cannot store input port value to VRML field.");
            // The change is logged first. The node then gets either the event or a modified mark,
            // and remote viewers are notified last.
            scene.logChange(nodeName, fieldName, *field);
            if (eventInType != 0)
                node->eventIn(scene.getTime(), fieldName, *field);
            else
                node->setModified();
            if (remote != nullptr) remote->notifyFieldChanged(*world, nodeName, fieldName);
        }
    }

    const int dataOut = dataOutputCount(record);
    for (int k = 0; k < dataOut; ++k) {
        const char* nodeName = nameAt(record, 3 + 2 * nIn + 2 * k);
        const char* fieldName = nameAt(record, 4 + 2 * nIn + 2 * k);
        const std::shared_ptr<VrmlNode> node = nodeName != nullptr ? findNamedNode(*world, nodeName) : nullptr;
        // Outputs are read through the node's eventOut of that name.
        const VrmlField* value = node && fieldName != nullptr ? node->getEventOut(fieldName) : nullptr;
        if (value == nullptr) return setError(record, "Node or field not found for output port.");
        const qlxOutputPortRecord& port = record->outputPorts[k];
        // The value must fit the port: a field that grew since the sizes call is not readable.
        int classId = 0;
        std::size_t rows = 0, columns = 0;
        value->getExtValueType(&classId, &rows, &columns);
        // The value's element count must not exceed the port width; for example, a 2 x 3 value on
        // a width-3 port fails.
        if (port.signal == nullptr || rows * columns > static_cast<std::size_t>(std::max(0, port.width)) ||
            !value->getExtValue(classOfDataType(port.dataType), port.signal))
            return setError(record, "Cannot read output port value from VRML field.");
    }

    // Redraw runs after all outputs are read and before the video frame is captured.
    if (services.redraw != nullptr) services.redraw(state);

    if (hasVideo(record)) copyVideoFrame(record, state, services.readFrame);
}

void finish(qlxBlockRecord* record, ModuleState& state) {
    if (record->pointerWork == nullptr) return;
    // Recording stops only on a world that is still bound and valid.
    if (World* world = boundWorld(record, state)) world->scene().stopRecording();
    const int entries = record->sizes[qlxSizePointerWork];
    // Entries from 2 onward (the frame buffer and the name copies) were allocated here and are
    // freed. The world and the figure belong to their registries, so they are only cleared.
    for (int i = 2; i < entries; ++i) {
        qaFree(record->pointerWork[i]);
        record->pointerWork[i] = nullptr;
    }
    record->pointerWork[0] = nullptr;
    record->pointerWork[1] = nullptr;
}

}  // namespace tarnview::scenelink
