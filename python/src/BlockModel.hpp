// BlockModel.hpp - the host's block engine for Python: one model built by lumora.Model for each run.
#pragma once

#include "ModuleHandle.hpp"
#include "qlxengine.hpp"

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

namespace py = pybind11;

class BlockModel {
public:
    BlockModel(const std::string& name, double step, double stop);
    // Each adder answers the block's index.
    std::size_t addConstant(const std::string& name, const std::vector<double>& values);
    std::size_t addFunction(const std::string& name, int width, py::object fn, double sampleTime);
    std::size_t addTable(const std::string& name, const std::vector<double>& times, const std::vector<double>& rowMajor,
                         int width);
    std::size_t addScope(const std::string& name, double sampleTime);
    std::size_t addModule(const std::string& name, ModuleHandle& module, const std::string& functionName,
                          const py::list& parameters, py::object userData, py::object portDescription);
    void connect(std::size_t source, int from, std::size_t target, int to);
    // progress(done, total) now and then, when given.
    void run(py::object progress);
    // (times, values): a vector and a times x width array.
    py::tuple scopeData(std::size_t index) const;
    // Widths, data types and sample time of a block after a run.
    py::dict blockInfo(std::size_t index) const;

private:
    qlx::engine::Block& block(std::size_t index) const;
    std::size_t add(std::unique_ptr<qlx::engine::Block> block);
    std::unique_ptr<qlx::engine::Model> model_;
    std::vector<qlx::engine::Block*> blocks_;
    std::vector<py::object> functions_;  // kept alive as long as the model
    std::optional<py::error_already_set> failure_;  // what a Python function raised during the run
};

void bindBlockModel(py::module_& m);

}  // namespace lumora
