// VrmlBindingStacks: the world's four binding stacks (Viewpoint, NavigationInfo, Background, Fog).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VrmlNode;

// Owned by VrmlScene. The node at the top of a stack is the bound one; binding a node pushes it (or
// moves it to the top), unbinding pops it and binds the one below. Bound/unbound nodes are told
// (isBound, bindTime eventOuts) through VrmlNodeBindable. Nodes are held weakly.
class VrmlBindingStacks {
public:
    enum class Kind { Viewpoint = 0, NavigationInfo = 1, Background = 2, Fog = 3 };
    static constexpr int kindCount = 4;

    VrmlBindingStacks() = default;
    VrmlBindingStacks(const VrmlBindingStacks&) = delete;
    VrmlBindingStacks& operator=(const VrmlBindingStacks&) = delete;

    // The bound node of a kind, or nullptr.
    VrmlNode* top(Kind kind) const;
    // The stack from bottom to top (live nodes only).
    std::vector<VrmlNode*> stack(Kind kind) const;

    // After a load: binds each given node (the first of its kind in file order; null ones are
    // skipped) at time t, as if it had received set_bind TRUE.
    void bindInitial(VrmlNode* viewpoint, VrmlNode* navigationInfo, VrmlNode* background, VrmlNode* fog,
                     double t);
    // set_bind TRUE / FALSE of a bindable node (its kind comes from the node).
    void bind(VrmlNode* node, double t);
    void unbind(VrmlNode* node, double t);
    // The node leaves the world: taken off its stack; when it was bound, the next one is bound.
    void remove(VrmlNode* node, double t);
    // Empties every stack (reload, close) without telling the nodes.
    void clear();

    // From the bound NavigationInfo's headlight field; TRUE when none is bound.
    bool headlightOn() const;

    // Heard when the bound viewpoint changes; boundGone is true when it left without a successor.
    void setViewpointsChangedCallback(std::function<void(bool boundGone)> callback) { viewpointsChanged_ = std::move(callback); }

private:
    // Takes node off its stack; boundGone tells the viewers whether it left the world.
    void takeOff(VrmlNode* node, double t, bool boundGone);
    std::vector<std::weak_ptr<VrmlNode>>& stackOf(Kind kind) { return stacks_[static_cast<int>(kind)]; }
    const std::vector<std::weak_ptr<VrmlNode>>& stackOf(Kind kind) const { return stacks_[static_cast<int>(kind)]; }
    void prune(Kind kind) const;

    mutable std::array<std::vector<std::weak_ptr<VrmlNode>>, kindCount> stacks_;
    std::function<void(bool)> viewpointsChanged_;
};
