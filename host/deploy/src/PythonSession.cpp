/*
 * Embeds one CPython interpreter for the whole process and drives it through functions of
 * lumora.deployment. start registers the built-in _qclrt module before initialization, and that
 * module routes Python output to the launcher's handlers kept in a process-wide OutputHandlers.
 * The calls are meant to run in the order activate, runMain, waitForFigures, deactivate between
 * start and stop. Python failures are turned into one prefixed message through reportPythonError
 * instead of propagating.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "PythonSession.hpp"

#include <cstdlib>

namespace qcl {
namespace {

// The handlers of the instance that is running; the interpreter's output functions reach them here.
// One interpreter per process means one set of handlers per process.
OutputHandlers& currentHandlers() {
    // Function-local static: activate fills it and deactivate resets it, so output between those
    // calls reaches that instance's handlers.
    static OutputHandlers handlers;
    return handlers;
}

// The handler takes a NUL-terminated C string, so the parsed text is copied into a std::string to
// get one. The GIL is released around the call, so a blocking handler or write does not stall
// other Python threads. Without a handler, the text goes to fd 1 or 2 through qclWrite.
PyObject* writeThrough(qclOutputHandler handler, int stream, PyObject* args) {
    const char* text = nullptr;
    Py_ssize_t length = 0;
    if (!PyArg_ParseTuple(args, "s#", &text, &length)) return nullptr;
    std::string copy(text, static_cast<std::size_t>(length));
    Py_BEGIN_ALLOW_THREADS
    if (handler) handler(copy.c_str());
    else qclWrite(stream, copy.data(), copy.size());
    Py_END_ALLOW_THREADS
    return PyLong_FromSsize_t(length);
}

PyObject* errorOutput(PyObject*, PyObject* args) { return writeThrough(currentHandlers().error, 2, args); }
PyObject* printOutput(PyObject*, PyObject* args) { return writeThrough(currentHandlers().print, 1, args); }

PyMethodDef runtimeMethods[] = {
    {"error_output", errorOutput, METH_VARARGS, "Writes a text through the launcher's error output."},
    {"print_output", printOutput, METH_VARARGS, "Writes a text through the launcher's print output."},
    {nullptr, nullptr, 0, nullptr}};

// The size is -1 because the module keeps no per-module state and cannot be re-initialized in a
// sub-interpreter.
PyModuleDef runtimeModule = {PyModuleDef_HEAD_INIT, "_qclrt", "The deployment runtime's output handlers.", -1,
                             runtimeMethods, nullptr, nullptr, nullptr, nullptr};

PyObject* initRuntimeModule() { return PyModule_Create(&runtimeModule); }

// Fetches and normalizes any pending exception, appends str(value) after the given text, and then
// clears the error so later calls start clean. A handler gets the line without a line feed; stderr
// gets one added.
void reportPythonError(const char* what) {
    std::string text = std::string("TALMENv1: ") + what;
    if (PyErr_Occurred()) {
        PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        if (value) {
            if (PyObject* str = PyObject_Str(value)) {
                if (const char* utf8 = PyUnicode_AsUTF8(str)) text += std::string(": ") + utf8;
                Py_DECREF(str);
            }
        }
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        PyErr_Clear();
    }
    if (currentHandlers().error) currentHandlers().error(text.c_str());
    else {
        text += "\n";
        qclWrite(2, text.data(), text.size());
    }
}

// PyList_SET_ITEM takes over each item's reference. On a failed decode, releasing the list also
// releases the items already stored, and the still-empty slots are NULL.
PyObject* stringList(const std::vector<std::string>& items) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(items.size()));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item = PyUnicode_DecodeFSDefault(items[i].c_str());
        if (!item) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

// Calls lumora.deployment.<name>(*args) and returns its result (new reference) or nullptr with the
// error reported.
PyObject* callDeployment(const char* name, PyObject* args) {
    // The import runs on every call; after the first one, Python returns the module from
    // sys.modules.
    PyObject* module = PyImport_ImportModule("lumora.deployment");
    if (!module) {
        reportPythonError("the Lumora package cannot be loaded");
        return nullptr;
    }
    PyObject* function = PyObject_GetAttrString(module, name);
    Py_DECREF(module);
    if (!function) {
        reportPythonError("the Lumora package is incomplete");
        return nullptr;
    }
    PyObject* result = PyObject_CallObject(function, args);
    Py_DECREF(function);
    if (!result) reportPythonError("the deployment runtime failed");
    return result;
}

}  // namespace

// An unset or empty LUMORA_DEPLOY_PYTHON falls back to the build's QCL_PYTHON_EXECUTABLE.
std::string PythonSession::interpreter() {
    const char* configured = std::getenv("LUMORA_DEPLOY_PYTHON");
    return configured && *configured ? configured : QCL_PYTHON_EXECUTABLE;
}

bool PythonSession::start(std::string& error) {
    // A second call does nothing and succeeds.
    if (Py_IsInitialized()) return true;
    // Built-in modules must be registered before the interpreter initializes, so this has to stay
    // ahead of Py_InitializeFromConfig.
    if (PyImport_AppendInittab("_qclrt", initRuntimeModule) != 0) {
        error = "the runtime's output module cannot be registered";
        return false;
    }
    PyConfig config;
    // Isolated: a deployed application does not pick up PYTHONPATH or the user's site folder.
    PyConfig_InitIsolatedConfig(&config);
    config.site_import = 1;
    // Isolated config turns signal handlers off; turning them back on lets Python's SIGINT
    // handling raise KeyboardInterrupt in the component.
    config.install_signal_handlers = 1;
    // Components ship compiled modules; the component folder must stay exactly as signed.
    config.write_bytecode = 0;
    PyStatus status = PyConfig_SetBytesString(&config, &config.program_name, interpreter().c_str());
    // Initialization is attempted only if setting program_name worked. The config is cleared on
    // both paths, and the single status then decides the result.
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        error = std::string("the Python interpreter cannot start: ") + (status.err_msg ? status.err_msg : "unknown reason");
        return false;
    }
    return true;
}

void PythonSession::stop() {
    if (Py_IsInitialized()) Py_FinalizeEx();
}

bool PythonSession::running() { return Py_IsInitialized(); }

bool PythonSession::activate(const std::vector<std::string>& modulePaths, const std::vector<std::string>& warningStates,
                             const OutputHandlers& handlers) {
    // Set first, so that errors reported during activation already reach this instance's error
    // handler.
    currentHandlers() = handlers;
    PyObject* sysPath = PySys_GetObject("path");  // borrowed
    if (!sysPath || !PyList_Check(sysPath)) {
        reportPythonError("the interpreter has no module path");
        return false;
    }
    // Inserting at index 0 in reverse keeps the given order at the front. For example, [A, B]
    // inserts B and then A, giving [A, B, ...old path].
    for (auto it = modulePaths.rbegin(); it != modulePaths.rend(); ++it) {
        PyObject* entry = PyUnicode_DecodeFSDefault(it->c_str());
        if (!entry || PyList_Insert(sysPath, 0, entry) != 0) {
            Py_XDECREF(entry);
            reportPythonError("the component's module path cannot be set");
            return false;
        }
        Py_DECREF(entry);
    }
    PyObject* states = stringList(warningStates);
    if (!states) {
        reportPythonError("the warning states cannot be read");
        return false;
    }
    // "N" hands the list's reference to the tuple, so states is not released separately.
    PyObject* args = Py_BuildValue("(N)", states);
    PyObject* result = args ? callDeployment("activate", args) : nullptr;
    Py_XDECREF(args);
    bool ok = result != nullptr;
    Py_XDECREF(result);
    return ok;
}

int PythonSession::runMain(const std::string& entry, const std::string& function, const std::vector<std::string>& argv) {
    PyObject* argList = stringList(argv);
    if (!argList) {
        reportPythonError("the arguments cannot be passed");
        return 1;
    }
    PyObject* args = Py_BuildValue("(ssN)", entry.c_str(), function.c_str(), argList);
    PyObject* result = args ? callDeployment("run_main", args) : nullptr;
    Py_XDECREF(args);
    if (!result) return 1;
    // A non-int result gives 1, and an int that overflows long sets an error, which the check
    // below also turns into 1.
    long status = PyLong_Check(result) ? PyLong_AsLong(result) : 1;
    Py_DECREF(result);
    if (PyErr_Occurred()) {
        PyErr_Clear();
        status = 1;
    }
    return static_cast<int>(status);
}

bool PythonSession::waitForFigures() {
    PyObject* args = PyTuple_New(0);
    PyObject* result = args ? callDeployment("wait_for_figures", args) : nullptr;
    Py_XDECREF(args);
    bool ok = result != nullptr;
    Py_XDECREF(result);
    return ok;
}

void PythonSession::deactivate() {
    PyObject* args = PyTuple_New(0);
    PyObject* result = args ? callDeployment("deactivate", args) : nullptr;
    Py_XDECREF(args);
    Py_XDECREF(result);
    // Reset only after deactivate returns, so output produced while deactivating still reaches the
    // instance's handlers.
    currentHandlers() = {};
}

}  // namespace qcl
