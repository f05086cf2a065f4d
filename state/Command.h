// Command: one row of tarnview's command table.
#pragma once

#include "qlx.h"

#include <string_view>

namespace tarnview {

// A handler gets the call unchanged: prhs[0] is still the command name, and it stores its own
// results into plhs.
using CommandHandler = void (*)(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

struct Command {
    std::string_view name;
    // One letter per argument after the name (see checkArguments); nullptr for a command that
    // takes any arguments and any number of results, and checks nothing.
    const char* arguments;
    int maxResults;
    // nullptr for a command whose subsystem does not offer it in this build: after the argument
    // check the call is refused as not available.
    CommandHandler handler;
};

}  // namespace tarnview
