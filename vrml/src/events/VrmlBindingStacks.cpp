// Binding stacks: which Viewpoint, NavigationInfo, Background and Fog is bound, and who is next.
#include "vrml/VrmlBindingStacks.h"

#include "vrml/VrmlNodeBindable.h"
#include "vrml/VrmlSField.h"

#include <algorithm>

namespace {

// A null node or a node that is not bindable gives null, so bind and takeOff ignore it.
VrmlNodeBindable* bindableOf(VrmlNode* node) { return node ? node->toBindable() : nullptr; }

}  // namespace

void VrmlBindingStacks::prune(Kind kind) const {
    // Drops entries whose node has been destroyed.
    std::erase_if(stacks_[static_cast<int>(kind)], [](const std::weak_ptr<VrmlNode>& w) { return w.expired(); });
}

VrmlNode* VrmlBindingStacks::top(Kind kind) const {
    const auto& s = stackOf(kind);
    // The top is the last live entry. Dead entries are skipped here but not removed.
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (VrmlNodePtr n = it->lock()) return n.get();
    return nullptr;
}

std::vector<VrmlNode*> VrmlBindingStacks::stack(Kind kind) const {
    std::vector<VrmlNode*> out;
    for (const auto& w : stackOf(kind))
        if (VrmlNodePtr n = w.lock()) out.push_back(n.get());
    return out;
}

void VrmlBindingStacks::bindInitial(VrmlNode* viewpoint, VrmlNode* navigationInfo, VrmlNode* background, VrmlNode* fog,
                                    double t) {
    for (VrmlNode* n : {viewpoint, navigationInfo, background, fog})
        if (n) bind(n, t);
}

void VrmlBindingStacks::bind(VrmlNode* node, double t) {
    VrmlNodeBindable* b = bindableOf(node);
    if (!b) return;
    const Kind kind = b->bindableKind();
    prune(kind);
    auto& s = stackOf(kind);
    VrmlNode* oldTop = top(kind);
    // Binding the current top sends no events.
    if (oldTop == node) return;
    // The node is moved rather than duplicated, so it appears once. Example: with [A, B], bind(A)
    // gives [B, A], B becomes unbound, then A becomes bound.
    std::erase_if(s, [node](const std::weak_ptr<VrmlNode>& w) { return w.lock().get() == node; });
    s.push_back(node->weak_from_this());
    if (VrmlNodeBindable* old = bindableOf(oldTop)) old->setBound(false, t);
    b->setBound(true, t);
    if (kind == Kind::Viewpoint && viewpointsChanged_) viewpointsChanged_(false);
}

void VrmlBindingStacks::unbind(VrmlNode* node, double t) {
    takeOff(node, t, false);
}

void VrmlBindingStacks::remove(VrmlNode* node, double t) {
    takeOff(node, t, true);
}

// Only the top's leaving is an event: the node below it becomes bound in its place.
void VrmlBindingStacks::takeOff(VrmlNode* node, double t, bool boundGone) {
    VrmlNodeBindable* b = bindableOf(node);
    if (!b) return;
    const Kind kind = b->bindableKind();
    prune(kind);
    // Example: in [A, B, C], taking off C unbinds C and binds B. Taking off B only erases it.
    const bool wasTop = top(kind) == node;
    std::erase_if(stackOf(kind), [node](const std::weak_ptr<VrmlNode>& w) { return w.lock().get() == node; });
    if (!wasTop) return;
    b->setBound(false, t);
    if (VrmlNodeBindable* next = bindableOf(top(kind))) next->setBound(true, t);
    if (kind == Kind::Viewpoint && viewpointsChanged_) viewpointsChanged_(boundGone);
}

void VrmlBindingStacks::clear() {
    for (auto& s : stacks_) s.clear();
}

bool VrmlBindingStacks::headlightOn() const {
    VrmlNode* nav = top(Kind::NavigationInfo);
    // With no NavigationInfo bound, or a headlight field that is missing or not SFBool, the
    // headlight is on.
    if (!nav) return true;
    const VrmlField* f = nav->getField("headlight");
    return !f || f->fieldType() != VrmlField::SFBOOL || static_cast<const VrmlSFBool*>(f)->get();
}
