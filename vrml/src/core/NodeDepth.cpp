// Longest paths through the node graph, walked with an explicit stack (post-order, each node once).
#include "vrml/NodeDepth.h"

#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeProto.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace vrml {

namespace {

// Values are capped here: past the limit only "too deep" matters, and the cap keeps sums small.
constexpr int kCap = kMaxNodeDepth + 2;
constexpr int kUnreached = -1;

// Post-order over the graph below root: combine(node, values of its children) gives a node's value
// once all its children have one. A node met again while its own children are being worked on (a
// cycle, which the graph should never have) counts as `onCycle`.
template <typename Combine>
int postOrder(const VrmlNode& root, int onCycle, Combine&& combine) {
    std::unordered_map<const VrmlNode*, int> done;
    struct Frame {
        const VrmlNode* node;
        std::vector<const VrmlNode*> children;
        std::size_t next = 0;
        int best;
    };
    std::vector<Frame> stack;
    std::unordered_map<const VrmlNode*, bool> open;
    auto children = [](const VrmlNode& node) {
        std::vector<const VrmlNode*> out;
        // Inline files are worlds of their own (their own depth when read and written).
        if (!const_cast<VrmlNode&>(node).toInline())
            node.forEachChild([&](const VrmlNodePtr& child) { if (child) out.push_back(child.get()); });
        if (const VrmlNodeProto* proto = node.toProto())
            for (const VrmlNodePtr& body : proto->bodyRoots())
                if (body) out.push_back(body.get());
        return out;
    };
    stack.push_back(Frame{&root, children(root), 0, combine.start(root)});
    open[&root] = true;
    int result = 0;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.children.size()) {
            const VrmlNode* child = top.children[top.next++];
            if (auto it = done.find(child); it != done.end()) {
                top.best = combine.merge(top.best, it->second);
                continue;
            }
            if (open.count(child)) {
                top.best = combine.merge(top.best, onCycle);
                continue;
            }
            open[child] = true;
            Frame frame{child, children(*child), 0, combine.start(*child)};
            stack.push_back(std::move(frame));
            continue;
        }
        const int value = combine.finish(top.best);
        open.erase(top.node);
        done.emplace(top.node, value);
        stack.pop_back();
        if (stack.empty())
            result = value;
        else
            stack.back().best = combine.merge(stack.back().best, value);
    }
    return result;
}

}  // namespace

int nodeHeight(const VrmlNode& node) {
    struct Height {
        int start(const VrmlNode&) const { return 0; }
        int merge(int best, int child) const { return std::max(best, child); }
        int finish(int best) const { return std::min(best + 1, kCap); }
    };
    return postOrder(node, 0, Height{});
}

int depthBelow(const VrmlNode& root, const VrmlNode& target) {
    // Per node: the longest path (in levels) from it down to target, or kUnreached.
    struct Distance {
        const VrmlNode* target;
        int start(const VrmlNode& n) const { return &n == target ? 0 : kUnreached; }
        int merge(int best, int child) const {
            if (child == kUnreached) return best;
            return std::max(best, std::min(child + 1, kCap));
        }
        int finish(int best) const { return best; }
    };
    return postOrder(root, kUnreached, Distance{&target});
}

}  // namespace vrml
