// Diagnostic exports: the module-wide state and the command lookup, read without changing anything.
#include "gateway/TarnviewDiagnostics.h"

#include "gateway/CommandLookup.h"
#include "gateway/CommandTable.h"
#include "state/ModuleState.h"
#include "qlx.h"

#include <cstring>
#include <string>

namespace {

// Copies at most N-1 characters and always terminates: a 2000-character directory copied into
// char[1024] keeps its first 1023 characters.
template <std::size_t N>
void copyText(char (&out)[N], const std::string& text) {
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace

// ModuleState::instance() makes the state when none exists, so a snapshot taken before any
// command, or after an unload discarded the state, reports the defaults.
extern "C" QLX_API void tarnviewStateSnapshot(TarnviewStateSnapshot* snapshot) {
    if (snapshot == nullptr) return;
    const tarnview::ModuleState& state = tarnview::ModuleState::instance();
    *snapshot = TarnviewStateSnapshot{};
    snapshot->logicalAsChar = state.dataTypes.logicalAsChar;
    snapshot->int32AsDouble = state.dataTypes.int32AsDouble;
    snapshot->singleAsDouble = state.dataTypes.singleAsDouble;
    snapshot->deployed = state.deployed;
    snapshot->verbose = state.verbose;
    snapshot->httpPort = state.httpPort;
    snapshot->vrPort = state.vrPort;
    snapshot->transportTimeoutSeconds = state.transportTimeoutSeconds;
    copyText(snapshot->mainPageDirectory, state.mainPageDirectory);
    copyText(snapshot->resourceDirectory, state.resourceDirectory);
    snapshot->callbackFigure = state.callbackFigure;
    snapshot->worldCount = state.worlds.count();
    snapshot->figureCount = state.figures.count();
    snapshot->watchCount = state.watches.size();
    snapshot->httpServerRunning = state.httpServer != nullptr;
    snapshot->vrpServerRunning = state.vrpServer != nullptr;
    snapshot->windowingLibraryStarted = state.windowingLibraryStarted;
    snapshot->updateTimerArmed = state.updateTimer.armed();
    snapshot->timerPassesRun = state.updateTimer.passesRun();
}

// Returns 0 when found, 1 when ambiguous and 2 when no command matches. A null name also returns
// 2. A null command pointer still returns 0 on a match, but no name is written.
extern "C" QLX_API int tarnviewMatchCommand(const char* name, const char** command) {
    if (name == nullptr) return 2;
    const tarnview::CommandMatch match = tarnview::matchCommand(tarnview::commandTable(), name);
    switch (match.kind) {
        case tarnview::CommandMatch::Kind::found:
            // Table names are literals, so their text is terminated.
            if (command != nullptr) *command = match.command->name.data();
            return 0;
        case tarnview::CommandMatch::Kind::ambiguous: return 1;
        case tarnview::CommandMatch::Kind::none: break;
    }
    // Reached from the none case's break, and by any kind the switch does not name.
    return 2;
}

// An index past the table gives nullptr, so a caller can list every name by counting up from 0
// until it gets nullptr.
extern "C" QLX_API const char* tarnviewCommandName(uint64_t index) {
    const auto table = tarnview::commandTable();
    // Table names are literals, so their text is terminated.
    return index < table.size() ? table[index].name.data() : nullptr;
}
