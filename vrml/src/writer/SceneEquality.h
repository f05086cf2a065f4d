// Comparing two worlds node by node: types, names, field values, USE sharing, ROUTEs, PROTO and
// EXTERNPROTO declarations. Used to check that written worlds read back to the same scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

class VrmlNode;
class VrmlNamespace;
class VrmlScene;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

namespace vrml::detail {

// "" when the worlds are equal, else a sentence naming the first difference and where it is.
// A node without a name equals one whose name the writer invented (starting with '_').
std::string compareWorlds(const VrmlNamespace* scopeA, const std::vector<VrmlNodePtr>& rootsA,
                          const VrmlNamespace* scopeB, const std::vector<VrmlNodePtr>& rootsB);
std::string compareScenes(VrmlScene& a, VrmlScene& b);

}  // namespace vrml::detail
