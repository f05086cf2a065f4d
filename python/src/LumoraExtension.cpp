// The _lumora extension: the bindings of the front end's C++ parts. The public API is the lumora
// package, which wraps these.
#define LUMORA_IMPORT_NUMPY
#include "NumpyApi.hpp"

#include "BlockModel.hpp"
#include "CallScope.hpp"
#include "EventPump.hpp"
#include "FromHost.hpp"
#include "HostFunctionBridge.hpp"
#include "HostThread.hpp"
#include "InputHook.hpp"
#include "Location.hpp"
#include "MessageHandlers.hpp"
#include "ModuleHandle.hpp"
#include "Timers.hpp"
#include "PythonBridge.hpp"
#include "ToHost.hpp"
#include "qlxhost.hpp"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace {

// One host array owned from Python: converts a value in and back out. Lets tests see the host side of
// a conversion and lets the benchmarks time each direction alone.
class HostArray {
public:
    // Conversion errors name the position "Value #1". If the conversion throws, no HostArray is
    // built.
    explicit HostArray(py::handle value) : array_(lumora::ToHost::convert(value, lumora::Location("Value", 1))) {}
    // Converts anew on each call, while this object keeps owning the host array.
    py::object value() const { return lumora::FromHost::convert(array_.get()); }
    std::string className() const { return qlx::className(qaGetClassID(array_.get())); }
    // Copies the host's dimensions into a list. For example, a 2x3 host array gives [2, 3].
    std::vector<std::size_t> dims() const {
        const qaSize* d = qaGetDimensions(array_.get());
        return {d, d + qaGetNumberOfDimensions(array_.get())};
    }
    bool complex() const { return qaIsComplex(array_.get()); }
    bool sparse() const { return qaIsSparse(array_.get()); }

private:
    // Owns the converted host array for as long as the Python object lives.
    qlx::ArrayPtr array_;
};

// The bridge is cleared last, after the hook and the handlers that call into it are gone. After
// that, its lookups raise RuntimeError and bound() is false.
void shutdown() {
    lumora::InputHook::uninstall();
    lumora::HostFunctionBridge::removeAll();
    lumora::MessageHandlers::uninstall();
    lumora::PythonBridge::instance().clear();
}

}  // namespace

PYBIND11_MODULE(_lumora, m) {
    // Fills the NumPy C API table under the unique symbol set in NumpyApi.hpp, before any
    // conversion touches NumPy. A negative result leaves a Python error set, which
    // error_already_set carries out of the import.
    if (_import_array() < 0) throw py::error_already_set();
    // The importing thread becomes the host thread that every later require and the input hook
    // compare against.
    lumora::HostThread::claimCurrent();

    // A host error that reaches Python outside a module call (array creation refused) is still a
    // lumora.HostError.
    py::register_exception_translator([](std::exception_ptr p) {
        // Rethrowing lets the catch below pick out HostError; any other exception leaves this
        // translator and goes on to pybind11's others.
        try {
            if (p) std::rethrow_exception(p);
        } catch (const qlx::HostError& e) {
            // Before _bind there is no HostError class to build, so the exception is passed on
            // unchanged.
            if (!lumora::PythonBridge::instance().bound()) throw;
            lumora::CallScope scope;
            try {
                // raiseHostError reports by throwing error_already_set. restore() sets that
                // exception as the pending Python error, which is what a translator must leave
                // behind.
                scope.raiseHostError(e);
            } catch (py::error_already_set& raised) {
                raised.restore();
            }
        }
    });

    // __call__ returns one result or None; call(nlhs, ...) returns a tuple of exactly nlhs
    // entries.
    py::class_<lumora::ModuleHandle, std::shared_ptr<lumora::ModuleHandle>>(m, "Module")
        .def(py::init<const std::string&>(), py::arg("path"))
        .def("__call__", &lumora::ModuleHandle::callOne)
        .def("call", &lumora::ModuleHandle::call, py::arg("nlhs"))
        .def("unload", &lumora::ModuleHandle::unload)
        .def_property_readonly("loaded", &lumora::ModuleHandle::loaded)
        .def_property_readonly("path", &lumora::ModuleHandle::path)
        .def("__repr__", &lumora::ModuleHandle::repr);

    // Lets tests and benchmarks run one direction alone: HostArray(value) converts in, and
    // .value() converts back out.
    py::class_<HostArray>(m, "HostArray")
        .def(py::init<py::handle>())
        .def("value", &HostArray::value)
        .def_property_readonly("class_name", &HostArray::className)
        .def_property_readonly("dims", &HostArray::dims)
        .def_property_readonly("complex", &HostArray::complex)
        .def_property_readonly("sparse", &HostArray::sparse);

    lumora::bindBlockModel(m);

    // The package calls this once its errors and conversions modules exist. The message handlers
    // go in only after the bridge is bound, because they warn and decode through it.
    m.def("_bind", [](py::module_ errors, py::module_ conversions) {
        lumora::PythonBridge::instance().bind(errors, conversions);
        lumora::MessageHandlers::install();
    });
    m.def("shutdown", &shutdown);

    // With pass_nout left false, fn gets only the converted arguments.
    m.def("register_host_function", &lumora::HostFunctionBridge::add, py::arg("name"), py::arg("fn"),
          py::arg("pass_nout") = false);
    m.def("unregister_host_function", &lumora::HostFunctionBridge::remove, py::arg("name"));
    m.def("host_function_names", &lumora::HostFunctionBridge::names);

    // These drive the event loop from Python; the input hook keeps it running while an interactive
    // prompt waits.
    m.def("pump", &lumora::EventPump::pump);
    m.def("pause", &lumora::EventPump::pause, py::arg("seconds"));
    m.def("call_later", &lumora::Timers::callLater, py::arg("seconds"), py::arg("fn"));
    m.def("install_input_hook", &lumora::InputHook::install);
    m.def("uninstall_input_hook", &lumora::InputHook::uninstall);
    m.def("input_hook_installed", &lumora::InputHook::installed);

    // Counts of host arrays and blocks currently alive, as the host runtime tracks them.
    m.def("live_array_count", &qlx::liveArrayCount);
    m.def("live_block_count", &qlx::liveBlockCount);

    // Paths fixed at build time by preprocessor definitions.
    m.attr("default_module_dir") = LUMORA_DEFAULT_MODULE_DIR;
    m.attr("source_dir") = LUMORA_SOURCE_DIR;
    m.attr("build_dir") = LUMORA_BUILD_DIR;
}
