// Finding a command by its name: case-insensitive prefix with exact matches winning.
#pragma once

#include "state/Command.h"
#include "qlx.h"

#include <span>
#include <string_view>

namespace tarnview {

struct CommandMatch {
    enum class Kind { found, ambiguous, none };
    Kind kind;
    const Command* command;  // set when found
};

// A row is a candidate when name is a prefix of its name (case ignored). The first candidate of
// exactly name's length wins at once; otherwise a single candidate wins, several are ambiguous.
CommandMatch matchCommand(std::span<const Command> table, std::string_view name) noexcept;

// The row the call names (prhs[0]), from the command table. Raises "VR:invalidinarg" without
// arguments and "VR:invalidfn" for a name that is not text, is empty, is ambiguous or begins no
// command name.
const Command& lookupCommand(int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
