// PluginDetector.hpp - finds the VRML browser plug-in that handles ".wrl" files, and its version, in a registry.
#pragma once

#include "PluginReport.hpp"
#include "WineRegistry.hpp"

namespace plugprobe {

// Reads ".wrl" under HKEY_CLASSES_ROOT, matches its registration name against the browser table
// and applies the matching row's version reader. Registry failures only ever make the answer
// smaller (not registered, "Unknown", no version); nothing is raised.
PluginReport detectPlugin(const winereg::WineRegistry& registry);

}  // namespace plugprobe
