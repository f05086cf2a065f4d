// The world's clock and event dispatch: time-dependent nodes, queued events and cascades.
#include "vrml/VrmlEventEngine.h"

#include "vrml/VrmlNode.h"

#include <algorithm>

namespace {
// Caps the rounds of cascade-end handlers per cascade.
constexpr int kCascadeEndRounds = 64;
}

VrmlEventEngine::VrmlEventEngine() = default;
VrmlEventEngine::~VrmlEventEngine() = default;

void VrmlEventEngine::addTimeDependent(VrmlNode* node) {
    if (!node) return;
    for (const TimeDependent& t : timeDependent_)
        if (t.node == node && !t.alive.expired()) return;
    timeDependent_.push_back(TimeDependent{node, node->weak_from_this()});
}

void VrmlEventEngine::removeTimeDependent(VrmlNode* node) {
    // Also purges every entry whose node has died.
    std::erase_if(timeDependent_, [node](const TimeDependent& t) { return t.alive.expired() || t.node == node; });
}

void VrmlEventEngine::queueEvent(double t, VrmlNodePtr toNode, std::string eventIn, std::unique_ptr<VrmlField> value) {
    // Held for a later tick. A null target or value is dropped.
    if (!toNode || !value) return;
    queued_.push_back(Pending{t, toNode, std::move(eventIn), std::move(value)});
}

bool VrmlEventEngine::beginCascade() {
    // A nested call returns false, so only the outermost caller ends the cascade. Each cascade
    // gets a new cascadeId_.
    if (dispatching_) return false;
    dispatching_ = true;
    ++cascadeId_;
    return true;
}

void VrmlEventEngine::endCascade() {
    drain();
    // Handlers of the cascade's end may send events (and ask to be called again): repeat until quiet.
    // Bounded: scripts that keep answering each other's eventsProcessed would never stop.
    for (int round = 0; round < kCascadeEndRounds && !atCascadeEnd_.empty(); ++round) {
        std::vector<std::weak_ptr<VrmlNode>> nodes;
        nodes.swap(atCascadeEnd_);
        for (const auto& weak : nodes)
            if (VrmlNodePtr node = weak.lock()) node->cascadeEnded();
        drain();
    }
    // Requests left after the cap are discarded so they do not leak into the next cascade.
    atCascadeEnd_.clear();
    dispatching_ = false;
}

void VrmlEventEngine::notifyAtCascadeEnd(const VrmlNodePtr& node) {
    if (node) atCascadeEnd_.push_back(node);
}

void VrmlEventEngine::drain() {
    // Events run in FIFO order. Handlers may append to cascade_, and this loop runs those too.
    // Events whose target has died are dropped.
    while (!cascade_.empty()) {
        Pending event = std::move(cascade_.front());
        cascade_.pop_front();
        if (VrmlNodePtr target = event.toNode.lock()) target->eventIn(event.time, event.eventIn, *event.value);
    }
}

void VrmlEventEngine::deliver(double t, const VrmlNodePtr& toNode, const std::string& eventIn, const VrmlField& value) {
    if (!toNode) return;
    // Inside a running cascade the event is only enqueued and the outer end drains it. Otherwise
    // the whole cascade runs now. The value is cloned because the queue outlives the caller's
    // reference.
    const bool started = beginCascade();
    cascade_.push_back(Pending{t, toNode, eventIn, value.clone()});
    if (started) endCascade();
}

bool VrmlEventEngine::tick(double now) {
    time_ = now;
    const bool started = beginCascade();

    // Queued events that are due, oldest first, before the time-dependent nodes speak for "now".
    if (!queued_.empty()) {
        // The stable sort keeps send order among events with equal times.
        std::stable_sort(queued_.begin(), queued_.end(),
                         [](const Pending& a, const Pending& b) { return a.time < b.time; });
        // Events with time up to and including now are due. Example: queued at 1.0, 2.5 and 2.0
        // with now = 2.0 sort to 1.0, 2.0, 2.5. due points at 2.5, so the first two are moved.
        auto due = std::find_if(queued_.begin(), queued_.end(), [now](const Pending& p) { return p.time > now; });
        std::vector<Pending> ready(std::make_move_iterator(queued_.begin()), std::make_move_iterator(due));
        queued_.erase(queued_.begin(), due);
        for (Pending& p : ready) cascade_.push_back(std::move(p));
    }

    // Index-based: a node may register another one while it acts.
    bool expired = false;
    // The size is reread on each pass, so nodes added during this tick are also updated now.
    for (std::size_t i = 0; i < timeDependent_.size(); ++i) {
        if (!timeDependent_[i].alive.expired())
            timeDependent_[i].node->updateTime(now);
        else
            expired = true;
    }
    if (expired) std::erase_if(timeDependent_, [](const TimeDependent& t) { return t.alive.expired(); });

    // The due events and whatever the time-dependent nodes sent are drained here.
    if (started) endCascade();
    const bool changed = drawnChanged_;
    // The flag reports a change since the last tick and is reset for the next one.
    drawnChanged_ = false;
    return changed;
}

void VrmlEventEngine::drawnChanged() {
    drawnChanged_ = true;
    if (drawnHook_) drawnHook_();
}

void VrmlEventEngine::viewpointsChanged(bool boundGone) {
    if (viewpointsHook_) viewpointsHook_(boundGone);
}
