// A module block: the engine's side of the block call protocol.
#include "qlxengine.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qlx::engine {

// Everything the record points at lives here, owned by the block.
struct ModuleBlock::Storage {
    // The block gets pointers into this struct's vectors, so Storage stays put behind the block's
    // unique_ptr for as long as the block uses them.
    qlxBlockRecord record{};
    qlxBlockRunInfo runInfo{};
    qlxBlockExtMethods ext{};
    ModuleBlock* owner = nullptr;
    std::string modelName;
    std::string path;
    std::vector<qlxInputPortRecord> in;
    std::vector<qlxOutputPortRecord> out;
    // Owns the dimension arrays, so each output record's dims pointer stays valid after the
    // caller's info is gone.
    std::vector<std::vector<int32_t>> outDims;
    std::vector<const qaArray*> parameters;
    std::vector<int32_t> attributes;
    std::vector<int32_t> integerWork;
    std::vector<double> realWork;
    std::vector<void*> pointerWork;
    std::vector<double> sampleTimes;
    std::vector<double> offsets;
    std::vector<double> times;
    std::vector<int32_t> taskMap;
    // These are the four argument arrays passed on every call; x carries the record's address.
    ArrayPtr t, x, u, flag;

    // setup stores the Storage in dataTypeAccess, which is how the static functions recover their
    // state from a bare record pointer.
    static Storage& of(qlxBlockRecord* record) { return *static_cast<Storage*>(record->dataTypeAccess); }

    static int setInputCount(void* context, int count) {
        auto* s = static_cast<Storage*>(context);
        if (count < 0) return 0;
        s->record.sizes[qlxSizePortMode] |= qlxPortModeCountSet;
        s->record.sizes[qlxSizeInputPorts] = count;
        // Replacing the vector discards the earlier port records, so inputPorts is re-pointed each
        // time. Every new input starts with an inherited data type.
        s->in.assign(static_cast<std::size_t>(count), qlxInputPortRecord{});
        for (auto& port : s->in) port.dataType = kInherited;
        s->record.inputPorts = count > 0 ? s->in.data() : nullptr;
        return 1;
    }
    static int setOutputCount(void* context, int count) {
        auto* s = static_cast<Storage*>(context);
        if (count < 0) return 0;
        s->record.sizes[qlxSizePortMode] |= qlxPortModeCountSet;
        s->record.sizes[qlxSizeOutputPorts] = count;
        s->out.assign(static_cast<std::size_t>(count), qlxOutputPortRecord{});
        s->outDims.assign(static_cast<std::size_t>(count), {});
        s->record.outputPorts = count > 0 ? s->out.data() : nullptr;
        return 1;
    }
    static int callback(qlxBlockRecord* record, int code, int, void* pointer) {
        Storage& s = of(record);
        // Code 21 with a target pointer receives the owner's handle. Every code returns 0.
        if (code == 21 && pointer != nullptr) *static_cast<double*>(pointer) = s.owner->handle_;
        return 0;
    }
    static int setOutputDimensions(qlxBlockRecord* record, int port, const qlxDimensionInfo* info) {
        Storage& s = of(record);
        // Returns 0 for a port out of range, a missing info, a negative dimension count, or
        // dimensions announced without an array.
        if (port < 0 || static_cast<std::size_t>(port) >= s.out.size() || info == nullptr || info->numDims < 0 ||
            (info->numDims > 0 && info->dims == nullptr))
            return 0;
        s.outDims[static_cast<std::size_t>(port)].assign(info->dims, info->dims + info->numDims);
        qlxOutputPortRecord& out = s.out[static_cast<std::size_t>(port)];
        out.width = info->width;
        out.numDims = info->numDims;
        out.dims = s.outDims[static_cast<std::size_t>(port)].data();
        return 1;
    }
    static int booleans(void* access) {
        return access != nullptr && static_cast<Storage*>(access)->owner->booleanSupported_ ? 1 : 0;
    }
};

ModuleBlock::ModuleBlock(std::string name, std::shared_ptr<Module> module, std::string functionName,
                         std::vector<ArrayPtr> parameters, ArrayPtr userData, ArrayPtr portDescription)
    : Block(std::move(name)),
      module_(std::move(module)),
      functionName_(std::move(functionName)),
      parameters_(std::move(parameters)),
      userData_(std::move(userData)),
      portDescription_(std::move(portDescription)) {
    // Every call goes through module_, so a block without one is refused.
    if (!module_) throw HostError("QLX:invalidargument", "Block '" + this->name() + "' has no module.");
}

ModuleBlock::~ModuleBlock() {
    // Exceptions are swallowed here because a destructor must not throw.
    try {
        terminate();
    } catch (...) {
    }
}

qlxBlockRecord& ModuleBlock::record() noexcept { return storage_->record; }

void ModuleBlock::raiseError() {
    qlxBlockRecord& r = storage_->record;
    qlxBlockRecord* root = r.root != nullptr ? r.root : &r;
    if (root->errorStatus == nullptr) return;
    // The message is copied before the status is cleared and the no-error flag restored, so the
    // next call starts clean.
    const std::string message = root->errorStatus;
    root->errorStatus = nullptr;
    if (root->runInfo != nullptr) root->runInfo->flags |= qlxRunFlagNoError;
    throw HostError("QLX:blockerror", "Error in block '" + path() + "': " + message);
}

void ModuleBlock::methodCall(int flag) {
    Storage& s = *storage_;
    qaGetPr(s.flag.get())[0] = flag;
    // The second result slot carries the record's address rather than an array.
    qaArray* plhs[2] = {nullptr, reinterpret_cast<qaArray*>(&s.record)};
    const qaArray* prhs[4] = {s.t.get(), s.x.get(), s.u.get(), s.flag.get()};
    try {
        module_->callRaw(-1, plhs, 4, prhs);
    } catch (const HostError& e) {
        // Any array the module returned is destroyed on both paths, because nothing here uses it.
        if (plhs[0] != nullptr) qaDestroyArray(plhs[0]);
        throw HostError(e.identifier(), "Error in block '" + path() + "': " + e.message());
    }
    if (plhs[0] != nullptr) qaDestroyArray(plhs[0]);
    // A module may report failure through the record's error status instead of throwing;
    // raiseError turns that into a HostError.
    raiseError();
}

void ModuleBlock::setup() {
    // Finishes an earlier run before its storage is replaced. A fresh Storage then discards the
    // old ports, work vectors and errors.
    terminate();
    storage_ = std::make_unique<Storage>();
    Storage& s = *storage_;
    s.owner = this;
    s.modelName = functionName_;
    s.path = path();
    qlxBlockRecord& r = s.record;
    r.modelName = s.modelName.c_str();
    r.path = s.path.c_str();
    r.root = &r;
    r.runInfo = &s.runInfo;
    s.runInfo.flags = qlxRunFlagNoError;
    s.runInfo.callback = &Storage::callback;
    s.runInfo.setOutputDimensionInfo = &Storage::setOutputDimensions;
    s.ext.booleanSupported = &Storage::booleans;
    r.extMethods = &s.ext;
    r.dataTypeAccess = &s;
    r.setInputPortCount = &Storage::setInputCount;
    r.inputPortCountContext = &s;
    r.setOutputPortCount = &Storage::setOutputCount;
    r.outputPortCountContext = &s;
    for (const ArrayPtr& p : parameters_) s.parameters.push_back(p.get());
    s.attributes.assign(s.parameters.size(), 0);
    r.parameterCount = static_cast<int32_t>(s.parameters.size());
    r.parameters = s.parameters.empty() ? nullptr : s.parameters.data();
    r.parameterAttributes = s.attributes.empty() ? nullptr : s.attributes.data();

    s.t.reset(qaCreateDoubleScalar(0.0));
    s.x.reset(qaCreateDoubleMatrix(2, 1, qaREAL));
    // The record's address and QLX_BLOCK_RECORD_MARKER are stored as two doubles, which is how the
    // record travels in an argument array.
    qaGetPr(s.x.get())[0] = static_cast<double>(reinterpret_cast<std::uintptr_t>(&r));
    qaGetPr(s.x.get())[1] = QLX_BLOCK_RECORD_MARKER;
    s.u.reset(qaCreateDoubleMatrix(0, 0, qaREAL));
    s.flag.reset(qaCreateDoubleScalar(0.0));

    // The sizes call: t, x (our record), u, flag 0 and the parameters.
    std::vector<const qaArray*> prhs{s.t.get(), s.x.get(), s.u.get(), s.flag.get()};
    prhs.insert(prhs.end(), s.parameters.begin(), s.parameters.end());
    qaArray* plhs[1] = {nullptr};
    try {
        module_->callRaw(1, plhs, static_cast<int>(prhs.size()), prhs.data());
    } catch (const HostError& e) {
        throw HostError(e.identifier(), "Error in block '" + path() + "': " + e.message());
    }
    // The result is wrapped before raiseError so the column is freed even if the block reported an
    // error.
    ArrayPtr column(plhs[0]);
    raiseError();
    sizesColumn_.clear();
    if (column && qaIsDouble(column.get()))
        sizesColumn_.assign(qaGetPr(column.get()), qaGetPr(column.get()) + qaGetNumberOfElements(column.get()));
    // The block states in sizes how many parameters it expects; a count that differs from the one
    // supplied is an error.
    if (r.sizes[qlxSizeParameters] != r.parameterCount)
        throw HostError("QLX:blockparameters", "Block '" + path() + "' expects " +
                                                   std::to_string(r.sizes[qlxSizeParameters]) + " parameters but " +
                                                   std::to_string(r.parameterCount) + " were given.");
    // At least one sample-time slot exists, because slot 0 becomes the block's sample time.
    const int nSample = std::max(1, r.sizes[qlxSizeSampleTimes]);
    s.sampleTimes.assign(static_cast<std::size_t>(nSample), kInherited);
    s.offsets.assign(static_cast<std::size_t>(nSample), 0.0);
    s.times.assign(static_cast<std::size_t>(nSample), 0.0);
    s.taskMap.assign(static_cast<std::size_t>(nSample), 0);
    for (int i = 0; i < nSample; ++i) s.taskMap[static_cast<std::size_t>(i)] = i;
    r.sampleTimes = s.sampleTimes.data();
    r.offsetTimes = s.offsets.data();
    r.taskMap = s.taskMap.data();
    s.runInfo.times = s.times.data();
    methodCall(qlxFlagInitSampleTimes);
    // Whatever the block set in slot 0 during that call becomes its sample time; if it set
    // nothing, the value stays kInherited.
    sampleTime_ = s.sampleTimes[0];
    readPorts();
}

// Mirrors the record's port fields into the engine's port lists and leaves the output data buffers
// as they are.
void ModuleBlock::readPorts() {
    Storage& s = *storage_;
    inputs_.resize(s.in.size());
    for (std::size_t j = 0; j < s.in.size(); ++j) {
        inputs_[j].width = s.in[j].width;
        inputs_[j].dataType = s.in[j].dataType;
        inputs_[j].directFeedthrough = s.in[j].directFeedthrough != 0;
    }
    outputs_.resize(s.out.size());
    for (std::size_t k = 0; k < s.out.size(); ++k) {
        outputs_[k].width = s.out[k].width;
        outputs_[k].dataType = s.out[k].dataType;
        outputs_[k].dims = s.outDims[k];
    }
}

void ModuleBlock::setInputWidth(int port, int width) {
    Storage& s = *storage_;
    // A block with its own width method decides for itself: the port goes in the call-argument
    // slot and the width in infoArgument. Otherwise the width is written directly, and at() throws
    // on a port out of range.
    if (s.record.setInputPortWidth != nullptr) {
        s.record.sizes[qlxSizeCallArgument] = port;
        s.runInfo.infoArgument = width;
        methodCall(qlxFlagSetInputPortWidth);
    } else {
        s.in.at(static_cast<std::size_t>(port)).width = width;
    }
    // The ports are reread because the block's method may have changed other ports too.
    readPorts();
}

void ModuleBlock::setInputDataType(int port, int dataType) {
    Storage& s = *storage_;
    if (s.record.setInputPortDataType != nullptr) {
        s.record.sizes[qlxSizeCallArgument] = port;
        s.runInfo.infoArgument = dataType;
        methodCall(qlxFlagSetInputPortDataType);
    } else {
        s.in.at(static_cast<std::size_t>(port)).dataType = dataType;
    }
    readPorts();
}

void ModuleBlock::setSampleTime(double sampleTime) {
    sampleTime_ = sampleTime;
    // Keeps slot 0 of the record equal to sampleTime_.
    storage_->sampleTimes[0] = sampleTime;
}

void ModuleBlock::start() {
    Storage& s = *storage_;
    qlxBlockRecord& r = s.record;
    // Work vectors follow the sizes the block declared, with negative sizes counting as 0; an
    // empty vector is passed as a null pointer.
    s.integerWork.assign(static_cast<std::size_t>(std::max(0, r.sizes[qlxSizeIntegerWork])), 0);
    s.realWork.assign(static_cast<std::size_t>(std::max(0, r.sizes[qlxSizeRealWork])), 0.0);
    s.pointerWork.assign(static_cast<std::size_t>(std::max(0, r.sizes[qlxSizePointerWork])), nullptr);
    r.integerWork = s.integerWork.empty() ? nullptr : s.integerWork.data();
    r.realWork = s.realWork.empty() ? nullptr : s.realWork.data();
    r.pointerWork = s.pointerWork.empty() ? nullptr : s.pointerWork.data();
    // Inputs take the pointers that propagate set, so start must follow propagate.
    for (std::size_t j = 0; j < s.in.size(); ++j) s.in[j].signal = inputs_[j].signal;
    for (std::size_t k = 0; k < s.out.size(); ++k) s.out[k].signal = outputs_[k].data.data();
    if (r.setWorkWidths != nullptr) methodCall(qlxFlagSetWorkWidths);
    // The block is marked started before its start method runs, so a failing start is still
    // finished by terminate.
    started_ = true;
    if (r.start != nullptr) methodCall(qlxFlagStart);
}

void ModuleBlock::computeOutputs(double time, int stepKind) {
    Storage& s = *storage_;
    std::fill(s.times.begin(), s.times.end(), time);
    qaGetPr(s.t.get())[0] = time;
    s.runInfo.stepKind = stepKind;
    // The call-argument slot is reset because setInputWidth and setInputDataType leave a port
    // number in it.
    s.record.sizes[qlxSizeCallArgument] = 0;
    methodCall(qlxFlagOutputs);
}

void ModuleBlock::terminate() {
    if (!started_) return;
    // The flag is cleared before the finish call, so a finish that throws is not attempted again,
    // for example by the destructor.
    started_ = false;
    methodCall(qlxFlagFinish);
}

}  // namespace qlx::engine
