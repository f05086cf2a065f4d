// The engine's Python face: blocks made from Python values, Python functions as sources, and a run
// whose failures come back as lumora.HostError (or the Python exception a function raised).
#include "BlockModel.hpp"

#include "CallInterrupts.hpp"
#include "CallScope.hpp"
#include "HostThread.hpp"
#include "Location.hpp"
#include "ToHost.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>

namespace lumora {

BlockModel::BlockModel(const std::string& name, double step, double stop)
    : model_(std::make_unique<qlx::engine::Model>(name, step, stop)) {}

// Indices are positions in blocks_, in the order blocks were added; an index out of range raises a
// Python IndexError.
qlx::engine::Block& BlockModel::block(std::size_t index) const {
    if (index >= blocks_.size()) throw py::index_error("No block " + std::to_string(index) + " in the model.");
    return *blocks_[index];
}

// Keeps a pointer to the block the model now owns and returns its position, which is the index
// every other method takes.
std::size_t BlockModel::add(std::unique_ptr<qlx::engine::Block> block) {
    blocks_.push_back(&model_->add(std::move(block)));
    return blocks_.size() - 1;
}

std::size_t BlockModel::addConstant(const std::string& name, const std::vector<double>& values) {
    return add(std::make_unique<qlx::engine::ConstantBlock>(name, values));
}

// A width below 1 is rejected before anything is stored; fn is kept in functions_ as well as
// captured by the callback.
std::size_t BlockModel::addFunction(const std::string& name, int width, py::object fn, double sampleTime) {
    if (width < 1) throw py::value_error("A function block needs a width of 1 or more.");
    functions_.push_back(fn);
    // The path, "model/name", only names the block in error messages.
    const std::string path = model_->name() + "/" + name;
    auto call = [this, fn, width, path](double t, double* out) {
        // A failure ends the run; the exception is raised once the engine has terminated the blocks.
        try {
            // The GIL is held just for the call and the conversion; it is released when the try
            // block ends, before any handler below runs.
            py::gil_scoped_acquire gil;
            py::object value = fn(t);
            // forcecast turns ints or lists into a contiguous array of doubles, and ensure gives
            // an empty handle when it cannot; with width 2, returning 3.0 yields one element and
            // fails the size check.
            auto row = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(value);
            if (!row || row.size() != width)
                throw py::value_error("Block '" + path + "' must return " + std::to_string(width) +
                                      " number(s) at each step.");
            std::copy_n(row.data(), width, out);
        } catch (py::error_already_set& e) {
            // The Python exception is saved for run to raise as it is, while the engine only sees
            // a HostError.
            failure_.emplace(std::move(e));
            throw qlx::HostError("lumora:blockfunction", "Error in block '" + path + "'.");
        } catch (const py::value_error& e) {
            // The width error is passed to the engine as a HostError carrying the same message.
            throw qlx::HostError("lumora:blockfunction", e.what());
        }
    };
    return add(std::make_unique<qlx::engine::FunctionBlock>(name, width, std::move(call), sampleTime));
}

std::size_t BlockModel::addTable(const std::string& name, const std::vector<double>& times,
                                 const std::vector<double>& rowMajor, int width) {
    // Errors from building the table are reported to Python through the call scope.
    try {
        return add(std::make_unique<qlx::engine::TableBlock>(name, times, rowMajor, width));
    } catch (const qlx::HostError& e) {
        CallScope scope;
        scope.raiseHostError(e);
    }
}

std::size_t BlockModel::addScope(const std::string& name, double sampleTime) {
    return add(std::make_unique<qlx::engine::ScopeBlock>(name, sampleTime));
}

std::size_t BlockModel::addModule(const std::string& name, ModuleHandle& module, const std::string& functionName,
                                  const py::list& parameters, py::object userData, py::object portDescription) {
    std::vector<qlx::ArrayPtr> params;
    // Parameters are converted one by one with a Location numbered from 1; None for the user data
    // or port description passes a null array.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        params.push_back(ToHost::convert(parameters[i], Location("Block parameter", i + 1)));
    qlx::ArrayPtr data = userData.is_none() ? nullptr : ToHost::convert(userData, Location("UserData", 1));
    qlx::ArrayPtr ports =
        portDescription.is_none() ? nullptr : ToHost::convert(portDescription, Location("Port description", 1));
    return add(std::make_unique<qlx::engine::ModuleBlock>(name, module.shared(), functionName, std::move(params),
                                                          std::move(data), std::move(ports)));
}

void BlockModel::connect(std::size_t source, int from, std::size_t target, int to) {
    try {
        model_->connect(block(source), from, block(target), to);
    } catch (const qlx::HostError& e) {
        CallScope scope;
        scope.raiseHostError(e);
    }
}

// Clearing failure_ keeps an exception saved by an earlier run from being raised again; report
// captures progress by reference, so it is only valid during this call.
void BlockModel::run(py::object progress) {
    HostThread::require("Running a model");
    CallScope scope;
    CallInterrupts interrupts;
    failure_.reset();
    qlx::engine::Progress report;
    if (!progress.is_none())
        report = [&progress](std::size_t done, std::size_t total) { progress(done, total); };
    try {
        model_->run(report);
    } catch (const qlx::HostError& e) {
        interrupts.raisePending();
        if (failure_) {
            py::error_already_set raised = std::move(*failure_);
            failure_.reset();
            throw raised;
        }
        scope.raiseHostError(e);
    }
    interrupts.raisePending();
    scope.finish();
}

// Non-scope blocks raise TypeError; a scope with 3 samples of width 2 gives times of shape (3,)
// and values of shape (3, 2), copied row by row, and a negative width counts as 0.
py::tuple BlockModel::scopeData(std::size_t index) const {
    const auto* scope = dynamic_cast<const qlx::engine::ScopeBlock*>(&block(index));
    if (scope == nullptr) throw py::type_error("Block " + std::to_string(index) + " is no scope.");
    const auto rows = static_cast<py::ssize_t>(scope->times().size());
    const auto width = static_cast<py::ssize_t>(std::max(scope->width(), 0));
    py::array_t<double> times(rows);
    std::copy(scope->times().begin(), scope->times().end(), times.mutable_data());
    py::array_t<double> values({rows, width});
    std::copy(scope->values().begin(), scope->values().end(), values.mutable_data());
    return py::make_tuple(times, values);
}

py::dict BlockModel::blockInfo(std::size_t index) const {
    auto& b = block(index);
    py::list inputs, outputs;
    // Inputs are listed as (width, dataType, directFeedthrough) tuples, outputs as (width,
    // dataType, dims).
    for (const auto& in : b.inputs()) inputs.append(py::make_tuple(in.width, in.dataType, in.directFeedthrough));
    for (const auto& out : b.outputs()) outputs.append(py::make_tuple(out.width, out.dataType, out.dims));
    py::dict info;
    info["path"] = b.path();
    info["inputs"] = inputs;
    info["outputs"] = outputs;
    info["sample_time"] = b.sampleTime();
    return info;
}

// Only run names a keyword argument with a default: progress, which is None unless a callback is
// given.
void bindBlockModel(py::module_& m) {
    py::class_<BlockModel>(m, "BlockModel")
        .def(py::init<const std::string&, double, double>(), py::arg("name"), py::arg("step"), py::arg("stop"))
        .def("add_constant", &BlockModel::addConstant)
        .def("add_function", &BlockModel::addFunction)
        .def("add_table", &BlockModel::addTable)
        .def("add_scope", &BlockModel::addScope)
        .def("add_module", &BlockModel::addModule)
        .def("connect", &BlockModel::connect)
        .def("run", &BlockModel::run, py::arg("progress") = py::none())
        .def("scope_data", &BlockModel::scopeData)
        .def("block_info", &BlockModel::blockInfo);
}

}  // namespace lumora
