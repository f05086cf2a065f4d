// VrmlEventEngine: one world's clock, its pending timestamped events and its time-dependent nodes.
#pragma once

#include "VrmlField.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VrmlNode;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

// Owned by VrmlScene (created with the scene, before any node is added to it). Nodes reach it
// through VrmlNode::scene()->events().
//
// Event model: an event sent out of an eventOut travels every ROUTE leaving it; events caused by
// one initial event (a host write, a time-dependent node's output, a queued event) form a cascade
// that runs to completion before the next initial event is handled. Within one cascade every route
// carries at most one event per timestamp, which breaks routing loops.
class VrmlEventEngine {
public:
    VrmlEventEngine();
    ~VrmlEventEngine();
    VrmlEventEngine(const VrmlEventEngine&) = delete;
    VrmlEventEngine& operator=(const VrmlEventEngine&) = delete;

    // The world's time in seconds. setTime only moves the clock; tick() makes nodes follow it.
    void setTime(double t) { time_ = t; }
    double time() const { return time_; }

    // Nodes that act on the passing of time (TimeSensor, ...). Held weakly: a destroyed node simply
    // drops out. Adding twice registers once.
    void addTimeDependent(VrmlNode* node);
    void removeTimeDependent(VrmlNode* node);
    std::size_t timeDependentCount() const { return timeDependent_.size(); }

    // An event to deliver to toNode's eventIn at time t during a later tick (when t <= now).
    void queueEvent(double t, VrmlNodePtr toNode, std::string eventIn, std::unique_ptr<VrmlField> value);
    std::size_t pendingCount() const { return queued_.size(); }

    // Sets the time to now, lets every time-dependent node act, delivers the queued events that are
    // due and runs every cascade to completion. True when a drawn node became modified since the
    // previous tick (also by host writes between ticks).
    bool tick(double now);

    // --- used by nodes ---
    // Delivers an event along a route within the current cascade, starting (and finishing) a new
    // cascade when none runs.
    void deliver(double t, const VrmlNodePtr& toNode, const std::string& eventIn, const VrmlField& value);
    // Starts a cascade when none runs (returns true then: the caller must call endCascade()).
    bool beginCascade();
    void endCascade();
    // node->cascadeEnded() is called once when the running cascade has delivered all its events
    // (Script nodes run eventsProcessed there); events sent then join the same cascade.
    void notifyAtCascadeEnd(const VrmlNodePtr& node);
    // Identifies the running cascade (or the last one); routes remember it to break loops.
    std::uint64_t cascadeId() const { return cascadeId_; }
    bool inCascade() const { return dispatching_; }

    // A drawn node became modified; the scene's hook (if set) hears it at once.
    void drawnChanged();
    bool hasDrawnChanges() const { return drawnChanged_; }
    // The set of Viewpoint nodes or the bound viewpoint changed; boundGone is true when the bound
    // viewpoint left the world.
    void viewpointsChanged(bool boundGone);

    // Hooks the scene sets to pass these on to its viewers.
    void setDrawnChangedHook(std::function<void()> hook) { drawnHook_ = std::move(hook); }
    void setViewpointsChangedHook(std::function<void(bool boundGone)> hook) { viewpointsHook_ = std::move(hook); }

private:
    struct Pending {
        double time;
        std::weak_ptr<VrmlNode> toNode;
        std::string eventIn;
        std::unique_ptr<VrmlField> value;
    };
    void drain();

    double time_ = 0.0;
    // The raw pointer is used only while the weak one has not expired (checked without locking:
    // the engine and its nodes live on one thread, and a node acting on a tick only queues events).
    struct TimeDependent {
        VrmlNode* node;
        std::weak_ptr<VrmlNode> alive;
    };
    std::vector<TimeDependent> timeDependent_;
    std::vector<Pending> queued_;      // future events, delivered by tick()
    std::deque<Pending> cascade_;      // events of the running cascade, FIFO
    std::vector<std::weak_ptr<VrmlNode>> atCascadeEnd_;
    std::uint64_t cascadeId_ = 0;
    bool dispatching_ = false;
    bool drawnChanged_ = false;
    std::function<void()> drawnHook_;
    std::function<void(bool)> viewpointsHook_;
};
