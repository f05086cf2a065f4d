// VrmlNodeTimeSensor: a TimeSensor — a clock that runs between startTime and stopTime (or for one
// or more cycles) and sends cycleTime, fraction_changed, isActive and time as world time passes.
#pragma once

#include "VrmlNodeSensor.h"

class VrmlNodeTimeSensor : public VrmlNodeSensor {
public:
    VrmlNodeTimeSensor(const VrmlNodeType& type, VrmlScene* scene);

    bool isActive() const { return active_; }

    // Registers with the scene's engine as a time-dependent node.
    void onJoinScene() override;
    void removeFromScene() override;
    // One step of the clock: activation, fraction and cycle events, and the end of the run.
    void updateTime(double now) override;

protected:
    void exposedFieldIn(int index, double timeStamp, const VrmlField& value) override;

private:
    double cycleInterval() const;
    bool loop() const;
    double startTime() const;
    double stopTime() const;
    // The fraction sent at time t: the fractional part of the cycles run, 1 at a cycle's end.
    double fractionAt(double t) const;
    void activate(double now);
    void deactivate(double now, double endTime);

    int cycleInterval_, loop_, startTime_, stopTime_;
    int cycleTime_, fractionChanged_, isActive_, time_;
    bool active_ = false;
    double cycleStart_ = 0.0;   // start of the cycle under way
    double loopEnd_ = -1.0;     // end of the last cycle after loop turned FALSE while active
    // startTime, cycleInterval and stopTime as the active run knows them.
    double runStart_ = 0.0, runInterval_ = 1.0, runStop_ = 0.0;
    // The time of the last update that spoke; an update at the same time has nothing new to say.
    double lastUpdate_ = -1.0e300;
};
