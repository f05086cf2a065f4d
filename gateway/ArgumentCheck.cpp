// Argument check: one way of reporting argument problems for every command.
#include "gateway/ArgumentCheck.h"

#include <cstddef>

namespace tarnview {

namespace {

// Each entry pairs a specification letter with its type test and with the type name shown in the
// error.
struct ArgumentKind {
    char letter;
    bool (*test)(const qaArray*);
    const char* typeName;
};

// 'S' and '}' use the same cell test and differ only in the name that the error shows.
constexpr ArgumentKind argumentKinds[] = {
    {'d', &qaIsDouble, "double"},
    {'l', &qaIsLogical, "logical"},
    {'s', &qaIsChar, "string"},
    {'S', &qaIsCell, "cell array of strings"},
    {'}', &qaIsCell, "cell array"},
};

// Returns nullptr for a letter that is not in the table; checkArguments then accepts any argument
// in that place.
const ArgumentKind* kindOf(char letter) {
    for (const auto& kind : argumentKinds)
        if (kind.letter == letter) return &kind;
    return nullptr;
}

}  // namespace

void checkArguments(int nlhs, int nrhs, const qaArray* prhs[], int maxResults, std::string_view specification) {
    if (nlhs > maxResults) qlxErrMsgIdAndTxt("VR:invalidoutarg", "Too many output arguments.");
    // The +1 counts the command name in prhs[0]. For example, the specification "ds" requires 3
    // arguments.
    const int required = static_cast<int>(specification.size()) + 1;
    if (nrhs != required) qlxErrMsgIdAndTxt("VR:invalidinarg", "Invalid number of arguments (%d required).\n", required);
    // Letter i checks prhs[i + 1], and the message numbers it i + 2 because the name counts as #1.
    // A failing second letter therefore reports "Argument #3".
    for (std::size_t i = 0; i < specification.size(); ++i) {
        const ArgumentKind* kind = kindOf(specification[i]);
        if (kind != nullptr && !kind->test(prhs[i + 1]))
            qlxErrMsgIdAndTxt("VR:invalidinarg", "Argument #%d must be a %s.", static_cast<int>(i) + 2, kind->typeName);
    }
}

}  // namespace tarnview
