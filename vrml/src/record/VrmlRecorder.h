// VrmlRecorder: one world's recording — its settings, the field changes logged while it runs with
// their world times, and the world as it was when it started.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VrmlField;

class VrmlRecorder {
public:
    struct Change {
        double time;
        std::string node;
        std::string field;
        std::unique_ptr<VrmlField> value;
    };

    VrmlRecorder();
    ~VrmlRecorder();

    bool isRecording() const { return recording_; }
    // Starts a new recording at world time t of the world written as worldText (earlier changes
    // are forgotten).
    void start(double t, std::string worldText);
    void stop(double t);
    // Kept only while recording.
    void log(double t, const std::string& node, const std::string& field, const VrmlField& value);

    const std::vector<Change>& changes() const { return changes_; }
    bool hasRecording() const { return started_; }
    double startTime() const { return startTime_; }
    // The end of the recording: its stop time, or `now` while it still runs.
    double endTime(double now) const { return recording_ ? now : stopTime_; }
    const std::string& worldText() const { return worldText_; }

    // Settings (world properties).
    bool record3D = false;
    bool scheduled = false;
    double intervalStart = 0.0;
    double intervalStop = 0.0;
    // The record file name as set ("" until set: the default pattern is used).
    std::string fileName;

    // The default pattern for a world file: "<directory of the world>%f_anim_%n.wrl".
    static std::string defaultFileName(const std::string& worldLocalName);
    // pattern with "%f" replaced by worldBase, "%%" by "%", and "%n" by the lowest number from 1
    // for which exists() is false.
    static std::string expandFileName(const std::string& pattern, const std::string& worldBase,
                                      const std::function<bool(const std::string&)>& exists);

private:
    bool recording_ = false;
    bool started_ = false;
    double startTime_ = 0.0;
    double stopTime_ = 0.0;
    std::string worldText_;
    std::vector<Change> changes_;
};
