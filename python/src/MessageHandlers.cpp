#include "MessageHandlers.hpp"

#include "CallScope.hpp"
#include "PythonBridge.hpp"
#include "qlxhost.hpp"

#include <cstdio>

namespace lumora {

namespace {

void showWarning(const std::string& identifier, const std::string& message) {
    py::gil_scoped_acquire gil;
    try {
        PythonBridge::instance().warn(identifier, message);
    } catch (py::error_already_set& e) {
        // A filter turned the warning into an error: the command still goes on, the error follows.
        CallScope::noteDeferred(e);
    }
}

void print(const std::string& text) {
    py::gil_scoped_acquire gil;
    try {
        py::handle out = PySys_GetObject("stdout");  // borrowed; sys.stdout as it is now (maybe redirected)
        if (!out || out.is_none()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return;
        }
        out.attr("write")(decodeHostText(text));
    } catch (py::error_already_set& e) {
        CallScope::noteDeferred(e);
    }
}

}  // namespace

void MessageHandlers::install() {
    qlx::setWarningHandler(showWarning);
    qlx::setPrintHandler(print);
}

void MessageHandlers::uninstall() {
    qlx::setWarningHandler({});
    qlx::setPrintHandler({});
}

}  // namespace lumora
