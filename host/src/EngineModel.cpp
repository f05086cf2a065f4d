// The model: checks, propagation, sample times, execution order and the fixed-step run.
#include "qlxengine.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace qlx::engine {

namespace {

// Turns a 0-based port into the 1-based form used in messages: port 0 of block 'm/a' reads "Input
// port 1 of block 'm/a'".
std::string portText(const char* kind, int port, const Block& block) {
    return std::string(kind) + " port " + std::to_string(port + 1) + " of block '" + block.path() + "'";
}

// "get_param" and "lumfunc" answer for the blocks of the model that runs; they are registered for
// the length of a run only.
class RunHostFunctions {
public:
    // Both lambdas capture the model by reference, so this object must not outlive the model; run
    // keeps it as a local for exactly that span.
    explicit RunHostFunctions(const Model& model) {
        registerHostFunction("get_param", [&model](int, qaArray* out[], int nin, const qaArray* in[]) {
            if (nin < 2 || !qaIsChar(in[0]) || !qaIsChar(in[1]))
                throw HostError("QLX:getparam", "get_param needs a block path and a parameter name.");
            std::unique_ptr<char, void (*)(void*)> path(qaArrayToString(in[0]), qaFree);
            std::unique_ptr<char, void (*)(void*)> what(qaArrayToString(in[1]), qaFree);
            // Only module blocks have user data, so a path naming any other kind of block fails
            // the cast and is reported as missing.
            auto* block = dynamic_cast<ModuleBlock*>(model.findByPath(path.get()));
            if (block == nullptr) throw HostError("QLX:getparam", std::string("No block '") + path.get() + "'.");
            if (std::string(what.get()) != "UserData")
                throw HostError("QLX:getparam", std::string("Block parameter '") + what.get() + "' is not known.");
            // The caller gets a copy of the user data, or an empty 0-by-0 double matrix when the
            // block has none.
            out[0] = block->userData() != nullptr ? duplicateArray(block->userData()) : qaCreateDoubleMatrix(0, 0, qaREAL);
        });
        registerHostFunction("lumfunc", [&model](int, qaArray* out[], int nin, const qaArray* in[]) {
            if (nin < 2 || !qaIsChar(in[0])) throw HostError("QLX:lumfunc", "lumfunc needs a request and a block handle.");
            std::unique_ptr<char, void (*)(void*)> request(qaArrayToString(in[0]), qaFree);
            // The handle is the number add gave the block, which is its 1-based position in the
            // model.
            const ModuleBlock* block = model.findByHandle(qaGetScalar(in[1]));
            if (block == nullptr) throw HostError("QLX:lumfunc", "lumfunc was given an unknown block handle.");
            const std::string what = request.get();
            if (what == "FnPorts")
                out[0] = block->portDescription() != nullptr ? duplicateArray(block->portDescription())
                                                             : qaCreateString("The block has no port description.");
            else if (what == "FnStart")
                out[0] = qaCreateDoubleMatrix(0, 0, qaREAL);
            else
                throw HostError("QLX:lumfunc", "lumfunc does not know the request '" + what + "'.");
        });
    }
    // Both functions are removed when the object is destroyed, including when a run leaves by an
    // exception.
    ~RunHostFunctions() {
        unregisterHostFunction("get_param");
        unregisterHostFunction("lumfunc");
    }
    RunHostFunctions(const RunHostFunctions&) = delete;
    RunHostFunctions& operator=(const RunHostFunctions&) = delete;
};

}  // namespace

// The negated comparisons also reject NaN. A stop time of 0 is allowed and gives a run of a single
// step.
Model::Model(std::string name, double step, double stop) : name_(std::move(name)), step_(step), stop_(stop) {
    if (!(step_ > 0) || !std::isfinite(step_)) throw HostError("QLX:modelstep", "The model step must be a positive number.");
    if (!(stop_ >= 0) || !std::isfinite(stop_)) throw HostError("QLX:modelstop", "The stop time must be a number of 0 or more.");
}

Model::~Model() = default;

Block& Model::add(std::unique_ptr<Block> block) {
    if (!block) throw HostError("QLX:invalidargument", "No block to add.");
    // Block names are unique within a model, so the path built below identifies one block for
    // findByPath.
    for (const auto& b : blocks_)
        if (b->name() == block->name())
            throw HostError("QLX:duplicateblock", "The model already has a block named '" + block->name() + "'.");
    block->path_ = name_ + "/" + block->name();
    // Only module blocks get a handle, and findByHandle turns it back into an index into blocks_.
    if (auto* m = dynamic_cast<ModuleBlock*>(block.get())) m->handle_ = static_cast<double>(blocks_.size() + 1);
    blocks_.push_back(std::move(block));
    return *blocks_.back();
}

void Model::connect(Block& source, int from, Block& target, int to) {
    // Only negative ports are caught here; propagate checks whether a port exists, once setup has
    // made the ports known.
    if (from < 0 || to < 0) throw HostError("QLX:badport", "Port numbers start at 0.");
    // An input takes at most one connection, while an output may feed any number of inputs.
    for (const Connection& c : connections_)
        if (c.target == &target && c.to == to)
            throw HostError("QLX:badconnection", portText("Input", to, target) + " is connected twice.");
    connections_.push_back({&source, from, &target, to});
}

Block* Model::findByPath(const std::string& path) const noexcept {
    for (const auto& b : blocks_)
        if (b->path() == path) return b.get();
    return nullptr;
}

ModuleBlock* Model::findByHandle(double handle) const noexcept {
    // Rejects NaN, values below 1 and values past the block count. A fractional handle such as 2.5
    // is truncated to 2.
    if (!(handle >= 1) || handle > static_cast<double>(blocks_.size())) return nullptr;
    return dynamic_cast<ModuleBlock*>(blocks_[static_cast<std::size_t>(handle) - 1].get());
}

// Checks each connection against the ports that setup produced and requires every input to be
// connected. Inherited widths and types are filled from the driving outputs and must then match
// exactly. Finally it allocates output buffers and points each input at its source buffer.
void Model::propagate() {
    for (const Connection& c : connections_) {
        if (static_cast<std::size_t>(c.from) >= c.source->outputs().size())
            throw HostError("QLX:badconnection", portText("Output", c.from, *c.source) + " does not exist.");
        if (static_cast<std::size_t>(c.to) >= c.target->inputs().size())
            throw HostError("QLX:badconnection", portText("Input", c.to, *c.target) + " does not exist.");
    }
    for (const auto& b : blocks_)
        for (std::size_t j = 0; j < b->inputs().size(); ++j) {
            const bool connected = std::any_of(connections_.begin(), connections_.end(), [&](const Connection& c) {
                return c.target == b.get() && c.to == static_cast<int>(j);
            });
            if (!connected)
                throw HostError("QLX:unconnected", portText("Input", static_cast<int>(j), *b) + " is not connected.");
        }
    // A block may settle an output once its inputs are known, so go round until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (const Connection& c : connections_) {
            const OutputPort& out = c.source->outputs()[static_cast<std::size_t>(c.from)];
            const InputPort& in = c.target->inputs()[static_cast<std::size_t>(c.to)];
            // Only inputs still at kInherited are filled. Setting one may let the target settle
            // its own outputs, which a later connection or the next pass carries further down a
            // chain.
            if (out.width >= 0 && in.width == kInherited) {
                c.target->setInputWidth(c.to, out.width);
                changed = true;
            }
            if (out.dataType >= 0 && in.dataType == kInherited) {
                c.target->setInputDataType(c.to, out.dataType);
                changed = true;
            }
        }
    }
    for (const Connection& c : connections_) {
        const OutputPort& out = c.source->outputs()[static_cast<std::size_t>(c.from)];
        const InputPort& in = c.target->inputs()[static_cast<std::size_t>(c.to)];
        // Every connected output must have a known width by now, or no buffer size can be derived
        // for it.
        if (out.width < 0)
            throw HostError("QLX:portwidth", "The width of " + portText("output", c.from, *c.source) + " is not known.");
        if (in.width != out.width)
            throw HostError("QLX:portwidth", "Mismatched port widths: " + portText("output", c.from, *c.source) +
                                                 " has width " + std::to_string(out.width) + ", but " +
                                                 portText("input", c.to, *c.target) + " has width " +
                                                 std::to_string(in.width) + ".");
        if (in.dataType != out.dataType)
            throw HostError("QLX:porttype", "Mismatched data types: " + portText("output", c.from, *c.source) +
                                                " has type " + std::to_string(out.dataType) + ", but " +
                                                portText("input", c.to, *c.target) + " has type " +
                                                std::to_string(in.dataType) + ".");
        // A type with no size cannot be given a buffer below, so it is rejected.
        if (dataTypeSize(out.dataType) == 0)
            throw HostError("QLX:porttype", portText("Output", c.from, *c.source) + " has no built-in data type.");
    }
    for (const auto& b : blocks_)
        for (OutputPort& out : b->outputs()) {
            // Outputs with an unknown width or size get no buffer; this can only be an unconnected
            // output, because connected ones passed the checks above.
            if (out.width < 0 || dataTypeSize(out.dataType) == 0) continue;
            // The buffer size is width times the type size, zero-filled: width 3 with a size of 8
            // gives 24 elements.
            out.data.assign(static_cast<std::size_t>(out.width) * dataTypeSize(out.dataType), 0);
        }
    // Each input points straight into its source's buffer, so out.data must not be reassigned or
    // resized after this point.
    for (const Connection& c : connections_)
        c.target->inputs()[static_cast<std::size_t>(c.to)].signal =
            c.source->outputs()[static_cast<std::size_t>(c.from)].data.data();
}

void Model::resolveSampleTimes() {
    std::map<const Block*, double> resolved;
    for (const auto& b : blocks_)
        if (b->sampleTime() != kInherited) resolved[b.get()] = b->sampleTime() <= 0 ? step_ : b->sampleTime();
    // An inherited block runs as fast as the fastest block that drives it; one driven by nobody
    // known runs at the model step.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& b : blocks_) {
            if (resolved.count(b.get()) != 0) continue;
            // 0 marks "no driver seen yet". Every resolved value is positive, so the sentinel
            // cannot clash with a real period.
            double fastest = 0;
            bool allKnown = true;
            for (const Connection& c : connections_) {
                if (c.target != b.get()) continue;
                auto it = resolved.find(c.source);
                if (it == resolved.end()) {
                    allKnown = false;
                    continue;
                }
                fastest = fastest == 0 ? it->second : std::min(fastest, it->second);
            }
            // A block waits until every driver is resolved. For example, an inherited block fed at
            // 0.02 and 0.05 gets 0.02, and one with no incoming connection gets step_.
            if (!allKnown) continue;
            resolved[b.get()] = fastest == 0 ? step_ : fastest;
            changed = true;
        }
    }
    periods_.clear();
    for (const auto& b : blocks_) {
        auto it = resolved.find(b.get());
        // Blocks never resolved, such as inherited blocks that feed only each other in a ring,
        // fall back to the model step.
        const double ts = it != resolved.end() ? it->second : step_;
        const double ratio = ts / step_;
        // The ratio must be a whole number of at least 1, within a relative tolerance. With step
        // 0.01, a time of 0.05 gives period 5, while 0.015 (ratio 1.5) and 0.005 (ratio 0.5) are
        // rejected.
        if (std::fabs(ratio - std::round(ratio)) > 1e-9 * std::max(1.0, ratio) || std::round(ratio) < 1)
            throw HostError("QLX:sampletime", "The sample time " + std::to_string(ts) + " of block '" + b->path() +
                                                  "' is not a multiple of the model step " + std::to_string(step_) +
                                                  ".");
        if (b->sampleTime() != ts) b->setSampleTime(ts);
        // The period is the number of model steps between two runs of the block; run uses it as a
        // modulus.
        periods_[b.get()] = static_cast<long>(std::round(ratio));
    }
}

void Model::orderBlocks() {
    // Kahn's order over the edges whose target reads its input in its output method.
    std::map<const Block*, int> pending;
    std::map<const Block*, std::vector<Block*>> next;
    for (const auto& b : blocks_) pending[b.get()] = 0;
    for (const Connection& c : connections_) {
        // An input not read while computing outputs does not force its source to run first, so
        // feedback through such an input is not treated as a loop.
        if (!c.target->inputs()[static_cast<std::size_t>(c.to)].directFeedthrough) continue;
        ++pending[c.target];
        next[c.source].push_back(c.target);
    }
    order_.clear();
    std::vector<Block*> ready;
    for (const auto& b : blocks_)
        if (pending[b.get()] == 0) ready.push_back(b.get());
    // ready grows while it is walked and so serves as the queue. Blocks without pending edges keep
    // their blocks_ order.
    for (std::size_t i = 0; i < ready.size(); ++i) {
        order_.push_back(ready[i]);
        for (Block* n : next[ready[i]])
            if (--pending[n] == 0) ready.push_back(n);
    }
    // Blocks still pending either sit on a direct cycle or are fed by one, and all of them are
    // named.
    if (order_.size() != blocks_.size()) {
        std::string names;
        for (const auto& b : blocks_)
            if (pending[b.get()] > 0) names += (names.empty() ? "'" : ", '") + b->path() + "'";
        throw HostError("QLX:algebraicloop", "Algebraic loop: the blocks " + names +
                                                 " feed each other directly, so no order can compute them.");
    }
}

void Model::run(const Progress& progress) {
    RunHostFunctions hostFunctions(*this);
    // Cleared first so that a failure in setup or in the checks leaves no order from an earlier
    // run.
    order_.clear();
    // Every block is set up before propagate, because the ports that propagate checks come from
    // setup.
    for (const auto& b : blocks_) b->setup();
    propagate();
    resolveSampleTimes();
    orderBlocks();

    std::vector<Block*> started;
    auto terminateAll = [&started]() {
        for (auto it = started.rbegin(); it != started.rend(); ++it) (*it)->terminate();
        started.clear();
    };
    try {
        for (Block* b : order_) {
            // The block is recorded before start() so that a block whose start throws is still
            // terminated, in reverse order.
            started.push_back(b);
            b->start();
        }
        // Counts the steps including t = 0. Stop 1 with step 0.1 gives floor(10 + 1e-9) + 1 = 11
        // steps; the 1e-9 keeps a quotient such as 9.9999999 from dropping the last step.
        const auto total = static_cast<std::size_t>(std::floor(stop_ / step_ + 1e-9)) + 1;
        // Progress is reported about 100 times; with 11 steps, every is 1 and each step is
        // reported.
        const std::size_t every = std::max<std::size_t>(1, total / 100);
        std::vector<long> periods;
        for (Block* b : order_) periods.push_back(periods_[b]);
        for (std::size_t k = 0; k < total; ++k) {
            const double t = static_cast<double>(k) * step_;
            // All due blocks compute outputs before any block updates, so each update sees this
            // step's outputs. A block with period 5 runs at k = 0, 5, 10 and so on.
            for (std::size_t i = 0; i < order_.size(); ++i)
                if (k % static_cast<std::size_t>(periods[i]) == 0) order_[i]->computeOutputs(t, 1);
            for (std::size_t i = 0; i < order_.size(); ++i)
                if (k % static_cast<std::size_t>(periods[i]) == 0) order_[i]->update(t);
            if (progress && ((k + 1) % every == 0 || k + 1 == total)) progress(k + 1, total);
            // The interrupt is checked once per step and ends the run through the same cleanup as
            // any error.
            if (qlxIsInterruptPending())
                throw HostError("QLX:interrupted", "The run of model '" + name_ + "' was interrupted.");
        }
    } catch (...) {
        // A failure while finishing blocks is swallowed so that the original exception is the one
        // rethrown.
        try {
            terminateAll();
        } catch (...) {
        }
        throw;
    }
    terminateAll();
}

}  // namespace qlx::engine
