// Command lookup over the command table.
#include "gateway/CommandLookup.h"

#include "gateway/CommandTable.h"
#include "state/TextCompare.h"

#include <cstring>
#include <memory>
#include <new>

namespace tarnview {

// One pass over the table. Given "GetS", both GetSceneProperty and GetSceneSimpleChain are
// candidates, so the match is ambiguous. "lmt3sceneo" matches only LMT3SceneOpen. A candidate of
// equal length returns at once, whatever candidates came before it.
CommandMatch matchCommand(std::span<const Command> table, std::string_view name) noexcept {
    const Command* candidate = nullptr;
    int candidates = 0;
    for (const Command& row : table) {
        if (!startsWithIgnoringCase(row.name, name)) continue;
        if (row.name.size() == name.size()) return {CommandMatch::Kind::found, &row};
        candidate = &row;
        ++candidates;
    }
    if (candidates == 1) return {CommandMatch::Kind::found, candidate};
    // An empty table, or a name that begins no row's name, gives none.
    return {candidates == 0 ? CommandMatch::Kind::none : CommandMatch::Kind::ambiguous, nullptr};
}

namespace {

// The name's copy comes from the host, so it is released with qaFree.
struct HostTextDeleter {
    void operator()(char* text) const noexcept { qaFree(text); }
};

}  // namespace

const Command& lookupCommand(int nrhs, const qaArray* prhs[]) {
    if (nrhs <= 0) qlxErrMsgIdAndTxt("VR:invalidinarg", "Not enough input arguments.");
    if (!qaIsChar(prhs[0]) || qaIsEmpty(prhs[0])) qlxErrMsgIdAndTxt("VR:invalidfn", "Function name must be a string.");

    CommandMatch match{};
    {
        // The copy of the name is released before an error is raised or a handler runs.
        const std::unique_ptr<char, HostTextDeleter> name(qaArrayToString(prhs[0]));
        // A null copy is reported as a failed allocation.
        if (!name) throw std::bad_alloc();
        // The length is measured with strlen, so the match sees the text up to its first null.
        match = matchCommand(commandTable(), std::string_view(name.get(), std::strlen(name.get())));
    }
    switch (match.kind) {
        case CommandMatch::Kind::found: return *match.command;
        // The error is raised here, so control does not go past this case; the none case falls
        // through to the error below.
        case CommandMatch::Kind::ambiguous: qlxErrMsgIdAndTxt("VR:invalidfn", "Ambiguous function name.");
        case CommandMatch::Kind::none: break;
    }
    qlxErrMsgIdAndTxt("VR:invalidfn", "Invalid function.");
}

}  // namespace tarnview
