/*
 * Dispatches one host call to a handler chosen by its first argument, a command name, which may be
 * any case-insensitive prefix of a name in the table. An exact match ends the search at once;
 * otherwise exactly one matching row is needed. For example, "mlr" picks MLRead, while "ML"
 * matches all four rows and is refused as ambiguous. The chosen handler receives every argument,
 * the name included.
 */
#include "CommandLookup.hpp"

#include "PuckCommands.hpp"

#include <array>
#include <cctype>
#include <memory>
#include <string_view>

namespace puck {

namespace {

struct Row {
    std::string_view name;
    CommandHandler handler;
};

constexpr std::array<Row, 4> kCommands{{{"MLOpen", &mlOpen}, {"MLRead", &mlRead}, {"MLClose", &mlClose}, {"MLProperty", &mlProperty}}};

bool beginsWith(std::string_view name, std::string_view given) {
    if (given.size() > name.size()) return false;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(given[i]))) return false;
    return true;
}

struct HostText {
    void operator()(char* text) const noexcept { qaFree(text); }
};

}  // namespace

void runCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    if (nrhs <= 0) qlxErrMsgIdAndTxt("VR:invalidinarg", "Not enough input arguments.");
    if (!qaIsChar(prhs[0]) || qaIsEmpty(prhs[0])) qlxErrMsgIdAndTxt("VR:invalidfn", "Function name must be a string.");
    const Row* chosen = nullptr;
    int candidates = 0;
    {
        const std::unique_ptr<char, HostText> text(qaArrayToString(prhs[0]));
        const std::string_view given = text ? std::string_view(text.get()) : std::string_view();
        for (const Row& row : kCommands) {
            if (!beginsWith(row.name, given)) continue;
            chosen = &row;
            // A full-length match counts as the only candidate, even when earlier rows also
            // matched as prefixes.
            if (row.name.size() == given.size()) {
                candidates = 1;
                break;
            }
            ++candidates;
        }
    }
    if (candidates > 1) qlxErrMsgIdAndTxt("VR:invalidfn", "Ambiguous function name.");
    if (candidates == 0) qlxErrMsgIdAndTxt("VR:invalidfn", "Invalid function.");
    chosen->handler(nlhs, plhs, nrhs, prhs);
}

}  // namespace puck
