// Figure callbacks through the host.
#include "viewer/FigureCallbacks.h"

#include "state/ModuleState.h"
#include "state/TextCompare.h"
#include "viewer/FigureWindow.h"
#include "qlx.h"

#include <algorithm>
#include <array>

namespace tarnview {

namespace {

std::string lowerCased(std::string text) {
    std::ranges::transform(text, text.begin(), lowerAscii);
    return text;
}

// The trap flag and the argument arrays end with the call, also when the host unwinds through it.
class TrappedCall {
public:
    TrappedCall() { qlxSetTrapFlag(1); }
    ~TrappedCall() {
        for (qaArray* argument : arguments)
            if (argument != nullptr) qaDestroyArray(argument);
        qlxSetTrapFlag(0);
    }
    TrappedCall(const TrappedCall&) = delete;
    TrappedCall& operator=(const TrappedCall&) = delete;

    std::array<qaArray*, 2> arguments{};
};

class CallbackFigureScope {
public:
    explicit CallbackFigureScope(std::uint32_t figure) : saved_(ModuleState::instance().callbackFigure) {
        ModuleState::instance().callbackFigure = figure;
    }
    ~CallbackFigureScope() { ModuleState::instance().callbackFigure = saved_; }
    CallbackFigureScope(const CallbackFigureScope&) = delete;
    CallbackFigureScope& operator=(const CallbackFigureScope&) = delete;

private:
    std::uint32_t saved_;
};

}  // namespace

void FigureSettings::setDefaultCallbacks() {
    callbacks["record2dstartfcn"] = "lumrecordcallback(lumgcbf, 'Start');";
    callbacks["record2dfcn"] = "lumrecordcallback(lumgcbf, 'Frame');";
    callbacks["record2dstopfcn"] = "lumrecordcallback(lumgcbf, 'Stop');";
    callbacks["capturefcn"] = "lumcapturecallback(lumgcbf);";
}

const std::string& FigureSettings::callback(const std::string& lowerCaseName) const {
    static const std::string none;
    const auto found = callbacks.find(lowerCaseName);
    return found == callbacks.end() ? none : found->second;
}

void runFigureCallback(FigureWindow& figure, const std::string& propertyName) {
    // A copy: the callback may replace its own text, or close the figure.
    const std::string text = figure.settings.callback(lowerCased(propertyName));
    if (text.empty()) return;
    const CallbackFigureScope scope(ModuleState::instance().figures.identifierOf(&figure));
    TrappedCall call;
    call.arguments = {qaCreateString("base"), qaCreateString(text.c_str())};
    // The trap flag holds inside a module call; a window event dispatched by the host's own event
    // loop runs outside one, so the error is stopped here too: it must not unwind through GTK.
    try {
        (void)qlxCallQuelix(0, nullptr, 2, call.arguments.data(), "evalin");
    } catch (...) {
    }
}

void evaluateInHost(const std::string& text) {
    TrappedCall call;
    call.arguments = {qaCreateString(text.c_str()), nullptr};
    try {
        (void)qlxCallQuelix(0, nullptr, 1, call.arguments.data(), "eval");
    } catch (...) {
    }
}

}  // namespace tarnview
