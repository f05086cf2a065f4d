// qlxengine.hpp - the host's block-diagram engine: a fixed-step model of blocks joined by signals.
//
// A Model holds blocks (native ones made here, and module blocks that drive any module speaking the
// block call protocol through a BlockRecord), connects output ports to input ports, propagates
// widths and data types, resolves inherited sample times, orders the blocks by their direct
// feedthrough and runs start, outputs, update and terminate. Every failure reaches the caller as a
// HostError naming the block.
#pragma once

#include "qlxblock.h"
#include "qlxhost.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qlx::engine {

constexpr int kInherited = -1;  // a width, data type or sample time the engine fills in

// Bytes of one element of a port data type (0 for an unknown type).
QLX_API std::size_t dataTypeSize(int dataType) noexcept;
// The host array class of a port data type.
QLX_API qaClassID dataTypeClass(int dataType) noexcept;

struct InputPort {
    int width = kInherited;
    int dataType = kInherited;
    bool directFeedthrough = true;
    const void* signal = nullptr;  // the connected output's buffer
};

struct OutputPort {
    int width = 0;
    int dataType = qlxTypeDouble;
    std::vector<int32_t> dims;       // empty: a vector of width elements
    std::vector<unsigned char> data; // the signal, width elements of dataType
};

class Model;

// One block of a model. The engine reads ports and sampleTime after setup and propagation.
class QLX_API Block {
public:
    virtual ~Block();
    const std::string& name() const noexcept { return name_; }
    const std::string& path() const noexcept { return path_; }
    std::vector<InputPort>& inputs() noexcept { return inputs_; }
    std::vector<OutputPort>& outputs() noexcept { return outputs_; }
    double sampleTime() const noexcept { return sampleTime_; }

    // Setup: declare ports and the sample time (kInherited to take it from the inputs).
    virtual void setup() = 0;
    // Propagation: the engine offers the connected output's width or data type to an input whose
    // own is kInherited.
    virtual void setInputWidth(int port, int width);
    virtual void setInputDataType(int port, int dataType);
    // The engine settled an inherited sample time.
    virtual void setSampleTime(double sampleTime) { sampleTime_ = sampleTime; }
    virtual void start() {}
    virtual void computeOutputs(double time, int stepKind) = 0;
    virtual void update(double) {}
    virtual void terminate() {}

protected:
    explicit Block(std::string name) : name_(std::move(name)) {}
    std::vector<InputPort> inputs_;
    std::vector<OutputPort> outputs_;
    double sampleTime_ = kInherited;

private:
    friend class Model;
    std::string name_;
    std::string path_;
};

// A constant vector.
class QLX_API ConstantBlock : public Block {
public:
    ConstantBlock(std::string name, std::vector<double> values);
    void setup() override;
    void start() override;
    void computeOutputs(double, int) override {}

private:
    std::vector<double> values_;
};

// A function of time: fn(t, out) writes width doubles.
class QLX_API FunctionBlock : public Block {
public:
    using Function = std::function<void(double time, double* out)>;
    FunctionBlock(std::string name, int width, Function fn, double sampleTime = kInherited);
    void setup() override;
    void computeOutputs(double time, int stepKind) override;

private:
    int width_;
    Function fn_;
};

// A table of times and rows of values, linearly interpolated, held at its ends.
class QLX_API TableBlock : public Block {
public:
    TableBlock(std::string name, std::vector<double> times, std::vector<double> rowMajorValues, int width);
    void setup() override;
    void computeOutputs(double time, int stepKind) override;

private:
    std::vector<double> times_;
    std::vector<double> values_;
    int width_;
    std::size_t cursor_ = 0;
};

// Records its input (converted to double) at each of its sample hits.
class QLX_API ScopeBlock : public Block {
public:
    explicit ScopeBlock(std::string name, double sampleTime = kInherited);
    void setup() override;
    void start() override;
    void computeOutputs(double time, int stepKind) override;
    const std::vector<double>& times() const noexcept { return times_; }
    const std::vector<double>& values() const noexcept { return values_; }  // row-major, width per row
    int width() const noexcept { return inputs_.empty() ? 0 : inputs_[0].width; }

private:
    std::vector<double> times_;
    std::vector<double> values_;
};

// A block carried by a module: the engine speaks the block call protocol to it through a record.
class QLX_API ModuleBlock : public Block {
public:
    // functionName is the model name the record carries (the module's block function name);
    // parameters are the block's parameters (the block owns them); userData and portDescription
    // are what the host functions "get_param" and "lumfunc" answer for this block (either may be
    // null).
    ModuleBlock(std::string name, std::shared_ptr<Module> module, std::string functionName,
                std::vector<ArrayPtr> parameters, ArrayPtr userData = {}, ArrayPtr portDescription = {});
    ~ModuleBlock() override;

    void setup() override;
    void setInputWidth(int port, int width) override;
    void setInputDataType(int port, int dataType) override;
    void setSampleTime(double sampleTime) override;
    void start() override;
    void computeOutputs(double time, int stepKind) override;
    void terminate() override;

    qlxBlockRecord& record() noexcept;
    const qaArray* userData() const noexcept { return userData_.get(); }
    const qaArray* portDescription() const noexcept { return portDescription_.get(); }
    // The boolean-support answer the record's extension methods give (true by default).
    void setBooleanSupported(bool on) noexcept { booleanSupported_ = on; }
    bool booleanSupported() const noexcept { return booleanSupported_; }
    // Raw method call with flag; then the error status is raised, naming the block. Tests use it.
    void methodCall(int flag);
    // The BlockSizes column the sizes call answered.
    const std::vector<double>& sizesColumn() const noexcept { return sizesColumn_; }
    // The handle the generic callback hands out for this block (set by the model).
    double handle() const noexcept { return handle_; }

private:
    friend class Model;
    struct Storage;
    void raiseError();
    void readPorts();
    std::shared_ptr<Module> module_;
    std::string functionName_;
    std::vector<ArrayPtr> parameters_;
    ArrayPtr userData_;
    ArrayPtr portDescription_;
    std::unique_ptr<Storage> storage_;
    std::vector<double> sizesColumn_;
    bool booleanSupported_ = true;
    bool started_ = false;
    double handle_ = 0;
};

// How far a run has come: steps done and steps in all. Called about a hundred times a run.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

class QLX_API Model {
public:
    Model(std::string name, double step, double stop);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Adds a block; its path becomes "<model>/<name>". Names are unique within a model.
    Block& add(std::unique_ptr<Block> block);
    // Joins output port `from` of source to input port `to` of target (0-based).
    void connect(Block& source, int from, Block& target, int to);

    // Setup, propagation, sample times, ordering, start, the steps and terminate. Terminate runs for
    // every started block also when a step fails.
    void run(const Progress& progress = {});

    const std::string& name() const noexcept { return name_; }
    double step() const noexcept { return step_; }
    double stop() const noexcept { return stop_; }
    // The blocks in the order a step runs them (valid after run()).
    const std::vector<Block*>& executionOrder() const noexcept { return order_; }
    Block* findByPath(const std::string& path) const noexcept;
    ModuleBlock* findByHandle(double handle) const noexcept;

private:
    struct Connection {
        Block* source;
        int from;
        Block* target;
        int to;
    };
    void propagate();
    void resolveSampleTimes();
    void orderBlocks();
    std::string name_;
    double step_;
    double stop_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<Connection> connections_;
    std::vector<Block*> order_;
    std::map<const Block*, long> periods_;  // sample time in model steps
};

}  // namespace qlx::engine
