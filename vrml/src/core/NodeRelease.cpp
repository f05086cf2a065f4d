// One queue per thread: the outermost release drains it while inner ones only add to it.
#include "NodeRelease.h"

#include "vrml/VrmlNode.h"

#include <utility>

namespace vrml::detail {

namespace {

// A long chain's queue is given back afterwards; a small one stays for the next release.
constexpr std::size_t kKeptCapacity = 1024;

struct ReleaseQueue {
    std::vector<VrmlNodePtr> pending;
    bool draining = false;
};

ReleaseQueue& releaseQueue() {
    thread_local ReleaseQueue queue;
    return queue;
}

void drain(ReleaseQueue& queue) {
    queue.draining = true;
    while (!queue.pending.empty()) {
        // Moved out first: its destructor may queue more nodes (and grow the vector).
        VrmlNodePtr node = std::move(queue.pending.back());
        queue.pending.pop_back();
        node.reset();
    }
    queue.draining = false;
    if (queue.pending.capacity() > kKeptCapacity) queue.pending = {};
}

}  // namespace

void releaseNodes(std::vector<VrmlNodePtr>& nodes) {
    if (nodes.empty()) return;
    ReleaseQueue& queue = releaseQueue();
    for (VrmlNodePtr& n : nodes)
        if (n) queue.pending.push_back(std::move(n));
    nodes.clear();
    if (!queue.draining) drain(queue);
}

void releaseNode(VrmlNodePtr& node) {
    if (!node) return;
    ReleaseQueue& queue = releaseQueue();
    queue.pending.push_back(std::move(node));
    if (!queue.draining) drain(queue);
}

}  // namespace vrml::detail
