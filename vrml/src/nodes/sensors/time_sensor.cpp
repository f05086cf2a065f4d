// TimeSensor: a clock that sends time, cycles and fractions while active.
#include "Sensors.h"
#include "vrml/VrmlNodeTimeSensor.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlEventEngine.h"
#include "vrml/VrmlSField.h"

#include <cmath>

namespace vrml::detail {

VrmlNodeTypePtr timeSensorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("TimeSensor", {
        {ExposedField,  SFTIME,   "cycleInterval", "1"},
        {ExposedField,  SFBOOL,   "enabled", "TRUE"},
        {ExposedField,  SFBOOL,   "loop", "FALSE"},
        {ExposedField,  SFTIME,   "startTime", "0"},
        {ExposedField,  SFTIME,   "stopTime", "0"},
        {EventOut,      SFTIME,   "cycleTime"},
        {EventOut,      SFFLOAT,  "fraction_changed"},
        {EventOut,      SFBOOL,   "isActive"},
        {EventOut,      SFTIME,   "time"},
    }, factoryOf<VrmlNodeTimeSensor>());
}

}  // namespace vrml::detail

// Standard behaviour worth knowing when reading this:
//  - inactive until now >= startTime; a run that would already be over by now (a single cycle
//    that ended, or stopTime > startTime reached) does not start at all;
//  - stopTime <= startTime is ignored: the sensor then runs one cycle, or forever with loop;
//  - while active, set_startTime and set_cycleInterval are ignored, and so is a set_stopTime with
//    stopTime <= startTime; loop FALSE ends the run at the end of the current cycle;
//  - set_enabled FALSE ends an active run at once.
VrmlNodeTimeSensor::VrmlNodeTimeSensor(const VrmlNodeType& type, VrmlScene* scene)
    : VrmlNodeSensor(type, scene),
      cycleInterval_(vrml::detail::requireEntry(type, "cycleInterval")),
      loop_(vrml::detail::requireEntry(type, "loop")),
      startTime_(vrml::detail::requireEntry(type, "startTime")),
      stopTime_(vrml::detail::requireEntry(type, "stopTime")),
      cycleTime_(vrml::detail::requireEntry(type, "cycleTime")),
      fractionChanged_(vrml::detail::requireEntry(type, "fraction_changed")),
      isActive_(vrml::detail::requireEntry(type, "isActive")),
      time_(vrml::detail::requireEntry(type, "time")) {}

double VrmlNodeTimeSensor::cycleInterval() const { return fieldAs<VrmlSFTime>(cycleInterval_).get(); }
bool VrmlNodeTimeSensor::loop() const { return fieldAs<VrmlSFBool>(loop_).get(); }
double VrmlNodeTimeSensor::startTime() const { return fieldAs<VrmlSFTime>(startTime_).get(); }
double VrmlNodeTimeSensor::stopTime() const { return fieldAs<VrmlSFTime>(stopTime_).get(); }

void VrmlNodeTimeSensor::onJoinScene() {
    if (VrmlEventEngine* e = events()) e->addTimeDependent(this);
}

void VrmlNodeTimeSensor::removeFromScene() {
    if (VrmlEventEngine* e = events()) e->removeTimeDependent(this);
    VrmlNode::removeFromScene();
}

double VrmlNodeTimeSensor::fractionAt(double t) const {
    const double interval = runInterval_;
    if (!(interval > 0)) return 0.0;
    const double cycles = (t - runStart_) / interval;
    const double f = cycles - std::floor(cycles);
    return (f == 0.0 && t > runStart_) ? 1.0 : f;
}

void VrmlNodeTimeSensor::activate(double now) {
    active_ = true;
    loopEnd_ = -1.0;
    runStart_ = startTime();
    runInterval_ = cycleInterval();
    runStop_ = stopTime();
    const double interval = runInterval_;
    cycleStart_ = runStart_ + std::floor((now - runStart_) / interval) * interval;
    emit(isActive_, now, VrmlSFBool(true));
    emit(cycleTime_, now, VrmlSFTime(now));
}

void VrmlNodeTimeSensor::deactivate(double now, double endTime) {
    active_ = false;
    emit(fractionChanged_, now, VrmlSFFloat(static_cast<float>(fractionAt(endTime))));
    emit(time_, now, VrmlSFTime(now));
    emit(isActive_, now, VrmlSFBool(false));
}

void VrmlNodeTimeSensor::updateTime(double now) {
    if (!active_) {
        // The cheap checks an idle sensor costs per frame.
        if (!isEnabled() || now < startTime()) return;
        const double interval = cycleInterval();
        if (!(interval > 0)) return;
        const double start = startTime(), stop = stopTime();
        if (stop > start && now >= stop) return;               // the whole run lies in the past
        if (!loop() && now >= start + interval) return;        // its single cycle is over
        activate(now);
    } else if (now == lastUpdate_) {
        return;
    }
    lastUpdate_ = now;
    // While active the run keeps the start and interval it began with.
    const double interval = runInterval_;
    const double start = runStart_, stop = stopTime();
    // The end of the run, if it has come: stopTime, or the end of the cycle when not looping.
    double end = -1.0;
    if (stop > start && now >= stop) end = stop;
    if (!loop()) {
        const double cycleEnd = loopEnd_ >= 0 ? loopEnd_ : cycleStart_ + interval;
        if (now >= cycleEnd && (end < 0 || cycleEnd < end)) end = cycleEnd;
    }
    if (end >= 0) {
        deactivate(now, end);
        return;
    }
    const double cycleNow = start + std::floor((now - start) / interval) * interval;
    if (cycleNow > cycleStart_) {
        cycleStart_ = cycleNow;
        emit(cycleTime_, now, VrmlSFTime(now));
    }
    emit(fractionChanged_, now, VrmlSFFloat(static_cast<float>(fractionAt(now))));
    emit(time_, now, VrmlSFTime(now));
}

void VrmlNodeTimeSensor::exposedFieldIn(int index, double timeStamp, const VrmlField& value) {
    if (active_) {
        const bool ignored = index == startTime_ || index == cycleInterval_ ||
                             (index == stopTime_ && static_cast<const VrmlSFTime&>(value).get() <= runStart_);
        if (ignored) {
            // A host write may have changed the field in place before the event came: undo it.
            if (&value == fieldAt(index)) {
                const double kept = index == startTime_ ? runStart_ : index == cycleInterval_ ? runInterval_ : runStop_;
                storeValue(index, VrmlSFTime(kept));
            }
            return;
        }
        if (index == stopTime_) runStop_ = static_cast<const VrmlSFTime&>(value).get();
    }
    VrmlNode::exposedFieldIn(index, timeStamp, value);
    if (index == loop_ && active_) {
        // Looping stops at the end of the cycle under way at the time of the change.
        const double interval = runInterval_;
        loopEnd_ = loop() ? -1.0 : runStart_ + (std::floor((timeStamp - runStart_) / interval) + 1) * interval;
    }
    if (index == enabledIndex() && active_ && !isEnabled()) {
        active_ = false;
        emit(isActive_, timeStamp, VrmlSFBool(false));
    }
}
