// Grouping behaviour: children, addChildren and removeChildren.
#include "vrml/VrmlNodeGroup.h"

#include "vrml/VrmlEventEngine.h"

#include <algorithm>

#include "../../core/InterfaceTable.h"
#include "../../core/NodeGraph.h"

// children must exist in the type (requireEntry), but addChildren and removeChildren are only
// looked up. Grouping types without those events still construct.
VrmlNodeGroup::VrmlNodeGroup(const VrmlNodeType& type, VrmlScene* scene)
    : VrmlNode(type, scene),
      childrenIndex_(vrml::detail::requireEntry(type, "children")),
      addChildrenIndex_(type.fieldIndex("addChildren")),
      removeChildrenIndex_(type.fieldIndex("removeChildren")) {}

// Works on a copy of children and stores it once at the end. It skips null nodes, nodes already
// present, nodes whose subtree holds this group, and nodes too deep for the free levels. Repeats
// within nodes are also skipped, because accepted nodes join now before the next check.
void VrmlNodeGroup::addChildren(const std::vector<VrmlNodePtr>& nodes) {
    std::vector<VrmlNodePtr> now = children().get();
    bool added = false;
    int levelsFree = -1;   // found when first needed: it walks the whole scene
    for (const VrmlNodePtr& n : nodes) {
        if (!n || std::find(now.begin(), now.end(), n) != now.end()) continue;
        if (vrml::detail::subtreeContains(*n, this)) continue;   // would become its own ancestor
        if (levelsFree < 0) levelsFree = vrml::detail::levelsFreeBelow(*this);
        if (!vrml::detail::fitsBelow(*n, levelsFree)) continue;  // would nest deeper than a world may
        now.push_back(n);
        added = true;
    }
    // When every node was rejected, nothing is stored, so the field and its attachments stay
    // untouched.
    if (!added) return;
    storeValue(childrenIndex_, VrmlMFNode(std::move(now)));   // attaches the new children
}

// std::erase drops every equal pointer, so a child listed several times goes entirely. The field
// is stored only if the size changed.
void VrmlNodeGroup::removeChildren(const std::vector<VrmlNodePtr>& nodes) {
    std::vector<VrmlNodePtr> now = children().get();
    const std::size_t before = now.size();
    for (const VrmlNodePtr& n : nodes) std::erase(now, n);
    if (now.size() != before) storeValue(childrenIndex_, VrmlMFNode(std::move(now)));
}

// Matches by raw address and removes every entry pointing at node. It reports whether any entry
// went.
bool VrmlNodeGroup::removeChild(const VrmlNode* node) {
    std::vector<VrmlNodePtr> now = children().get();
    const std::size_t removed = std::erase_if(now, [node](const VrmlNodePtr& n) { return n.get() == node; });
    if (removed == 0) return false;
    storeValue(childrenIndex_, VrmlMFNode(std::move(now)));
    return true;
}

// Only addChildren and removeChildren are handled. Because children are compared before and after,
// an event that changes nothing neither sets the modified flag nor emits children.
void VrmlNodeGroup::pureEventIn(int index, double timeStamp, const VrmlField& value) {
    if (index != addChildrenIndex_ && index != removeChildrenIndex_) return;
    // The cast relies on both events being MFNODE in the type tables.
    const std::vector<VrmlNodePtr> nodes = static_cast<const VrmlMFNode&>(value).get();
    const std::vector<VrmlNodePtr> before = children().get();
    if (index == addChildrenIndex_)
        addChildren(nodes);
    else
        removeChildren(nodes);
    if (children().get() == before) return;
    setModified();
    emit(childrenIndex_, timeStamp, children());
}
