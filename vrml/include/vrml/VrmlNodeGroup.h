// VrmlNodeGroup: the grouping node behaviour (children, addChildren, removeChildren, bounding box)
// shared by Group, Transform, Billboard, Collision and Anchor; the scene's root is a Group.
#pragma once

#include "VrmlNode.h"
#include "VrmlNodeField.h"

#include <vector>

class VrmlNodeGroup : public VrmlNode {
public:
    VrmlNodeGroup(const VrmlNodeType& type, VrmlScene* scene);

    VrmlNodeGroup* toGroup() override { return this; }

    const VrmlMFNode& children() const { return fieldAs<VrmlMFNode>(childrenIndex_); }
    std::size_t size() const { return children().size(); }
    VrmlNode* child(std::size_t i) const { return children()[i].get(); }
    // Appends nodes not already children (as addChildren does), or removes every one given.
    void addChildren(const std::vector<VrmlNodePtr>& nodes);
    void removeChildren(const std::vector<VrmlNodePtr>& nodes);
    // Removes node from children (all occurrences); true when it was a child.
    bool removeChild(const VrmlNode* node);

protected:
    void pureEventIn(int index, double timeStamp, const VrmlField& value) override;

private:
    int childrenIndex_;
    int addChildrenIndex_;
    int removeChildrenIndex_;
};
