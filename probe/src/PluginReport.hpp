// PluginReport.hpp - what the plug-in detector answers: whether VRML files are registered, by which plug-in, its version.
#pragma once

#include <string>

namespace plugprobe {

struct PluginReport {
    bool registered = false;
    std::string name;     // "" when nothing is registered
    std::string version;  // "" without a version reader or when nothing is registered
};

}  // namespace plugprobe
